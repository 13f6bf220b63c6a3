#include "platform/termios_line.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/line_trace.h"

namespace platform {

namespace {

struct Rate {
  unsigned baud;
  speed_t code;
};
constexpr Rate kRates[] = {{50, B50},       {75, B75},        {110, B110},   {134, B134},     {150, B150},
                           {200, B200},     {300, B300},      {600, B600},   {1200, B1200},   {1800, B1800},
                           {2400, B2400},   {4800, B4800},    {9600, B9600}, {19200, B19200}, {38400, B38400},
                           {57600, B57600}, {115200, B115200}};

// The fastest standard rate not above `baud` (a tty knows only the standard rates).
speed_t speed_code(unsigned baud) {
  speed_t code = kRates[0].code;
  for (const Rate& r : kRates) {
    if (r.baud <= baud) code = r.code;
  }
  return code;
}

tcflag_t size_code(int data_bits) {
  switch (data_bits) {
    case 5:
      return CS5;
    case 6:
      return CS6;
    case 7:
      return CS7;
    default:
      return CS8;
  }
}

tcflag_t parity_code(char parity) {
  switch (parity) {
    case 'E':
      return PARENB;
    case 'O':
      return PARENB | PARODD;
    case 'M':
      return PARENB | CMSPAR | PARODD;
    case 'S':
      return PARENB | CMSPAR;
    default:
      return 0;
  }
}

// While this many received bytes wait for the UART, the line leaves the rest in the
// device's own buffer.
constexpr std::size_t kBacklogLimit = 4096;

bool is_would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// The device numbers of the slave sides of pseudo-terminals.
bool is_pty_slave(dev_t device) { return major(device) >= 136 && major(device) <= 143; }

// How often a line whose device has gone looks for it again.
constexpr std::chrono::milliseconds kLookAgainAfter{250};

}  // namespace

TermiosLine::TermiosLine(std::string path, MachineLoop* loop)
    : path_(std::move(path)), trace_(LineTrace::from_environment()) {
  // A pseudo-terminal named by its own slave path does not come back once its far end has
  // gone: the number passes to the next pseudo-terminal opened, likely another program's. A
  // device under a name of its own (an adapter's node, a link) is looked for again.
  if (struct stat named{}; ::lstat(path_.c_str(), &named) == 0)
    may_reopen_ = !(S_ISCHR(named.st_mode) && is_pty_slave(named.st_rdev));
  std::lock_guard lock(mutex_);
  open_device_locked();
  if (!loop) own_loop_ = std::make_unique<MachineLoop>();
  loop_ = loop ? loop : own_loop_.get();
  watch_opened_device_locked();
}

void TermiosLine::open_device_locked() {
  // A file, a folder, a FIFO or a socket is no port: it is not even opened.
  if (struct stat info{}; ::stat(path_.c_str(), &info) == 0 && !S_ISCHR(info.st_mode))
    throw std::system_error(ENOTTY, std::generic_category(), path_);
  int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), path_);
  termios original{};
  if (::tcgetattr(fd, &original) != 0) {
    int error = errno;
    ::close(fd);
    throw std::system_error(error, std::generic_category(), path_);
  }
  fd_ = fd;
  original_ = original;
  ::ioctl(fd_, TIOCEXCL);  // nobody else may read the port while it is ours
  configure_locked();
  // A port opened fresh holds nothing from before: a reply that an earlier user of the device
  // left unread, or bytes it never got to send, would be taken for this session's traffic.
  ::tcflush(fd_, TCIOFLUSH);
  // A program killed by a signal puts the device back as it found it too.
  restore_slot_ = fatal_signals::restore_on_signal(fd_, original_, true);
}

void TermiosLine::watch_opened_device_locked() {
  watched_ = EPOLLIN;
  source_ = loop_->watch(fd_, watched_, [this](std::uint32_t events) { on_device(events); });
}

void TermiosLine::close_device_locked() {
  if (fd_ < 0) return;
  fatal_signals::release(restore_slot_);
  restore_slot_ = fatal_signals::kNoSlot;
  ::ioctl(fd_, TIOCNXCL);
  // TCSANOW: waiting for output to drain could hang on a far end that stopped reading.
  ::tcsetattr(fd_, TCSANOW, &original_);
  ::close(fd_);
  fd_ = -1;
}

TermiosLine::~TermiosLine() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;  // from here on nothing arms a timer or watches the device again
  }
  // Waits for a handler or timer of the line that is running now. One that ran just before
  // may have opened the device again under a new source: that one goes too.
  auto source = [this] {
    std::lock_guard lock(mutex_);
    return source_;
  };
  loop_->unwatch(source());
  loop_->unwatch(source());
  {
    std::lock_guard lock(mutex_);
    if (delivery_) loop_->cancel(delivery_);
    if (reopening_) loop_->cancel(reopening_);
  }
  own_loop_.reset();
  std::lock_guard lock(mutex_);
  close_device_locked();
}

void TermiosLine::set_receiver(Receiver receiver) {
  std::lock_guard lock(mutex_);
  receiver_ = std::move(receiver);
  if (!received_.empty()) deliver_soon(Steady::now());
}

void TermiosLine::set_ready_check(ReadyCheck ready) {
  std::lock_guard lock(mutex_);
  ready_ = std::move(ready);
  if (!received_.empty()) deliver_soon(Steady::now());
}

void TermiosLine::apply(const LineSettings& settings) {
  std::lock_guard lock(mutex_);
  settings_ = settings;
  configure_locked();
}

void TermiosLine::configure_locked() {
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return;  // the device is gone; reading it will tell
  ::cfmakeraw(&t);
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  t.c_cflag |= size_code(settings_.data_bits) | parity_code(settings_.parity) | CREAD | CLOCAL;
  if (settings_.stop_bits == 2) t.c_cflag |= CSTOPB;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, speed_code(settings_.baud));
  ::cfsetospeed(&t, speed_code(settings_.baud));
  ::tcsetattr(fd_, TCSANOW, &t);
}

void TermiosLine::set_modem_lines(bool dtr, bool rts) {
  std::lock_guard lock(mutex_);
  modem_wanted_ = {dtr, rts};
  drive_modem_lines_locked();
}

void TermiosLine::drive_modem_lines_locked() {
  if (!modem_wanted_ || !modem_lines_ || silent_) return;
  auto [dtr, rts] = *modem_wanted_;
  int raised = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
  int lowered = (TIOCM_DTR | TIOCM_RTS) & ~raised;
  for (auto [request, bits] : {std::pair{TIOCMBIS, raised}, std::pair{TIOCMBIC, lowered}}) {
    if (bits && ::ioctl(fd_, request, &bits) != 0 && (errno == ENOTTY || errno == EINVAL)) {
      modem_lines_ = false;  // a pty has no modem lines: nothing to drive
      return;
    }
  }
}

void TermiosLine::write(std::uint8_t byte) {
  std::lock_guard lock(mutex_);
  if (silent_) return;
  to_send_.push_back(byte);
  // The byte goes to the device at once, from the caller: a hop through the loop would add a
  // wake-up to every character. Only what the device cannot take now is left for the loop,
  // which writes it when the device has room.
  if (to_send_.size() == 1) write_device();
  watch_device();
}

void TermiosLine::byte_taken() {
  if (!waiting_for_uart_.exchange(false)) return;
  std::lock_guard lock(mutex_);
  deliver_soon(Steady::now());
}

Micros TermiosLine::quiet_for() const {
  std::lock_guard lock(mutex_);
  auto next = last_due_ + std::chrono::microseconds(character_time(settings_));
  auto left = std::chrono::duration_cast<std::chrono::microseconds>(next - Steady::now()).count();
  return left > 0 ? left : 0;
}

Micros TermiosLine::expected_in() const {
  std::lock_guard lock(mutex_);
  const auto character = std::chrono::microseconds(character_time(settings_));
  auto left = std::chrono::duration_cast<std::chrono::microseconds>(last_alone_ + character - Steady::now());
  // A byte not there a quarter character time after it was expected is not expected any more.
  if (left < -character / 4) return -1;
  return std::max<Micros>(0, left.count());
}

bool TermiosLine::silent() const {
  std::lock_guard lock(mutex_);
  return silent_;
}

bool TermiosLine::has_modem_lines() const {
  std::lock_guard lock(mutex_);
  return modem_lines_;
}

void TermiosLine::on_device(std::uint32_t events) {
  std::unique_lock lock(mutex_);
  if (!silent_ && !stopping_) {
    if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) read_device();
    if (!silent_ && (events & EPOLLOUT)) write_device();
    if (events & (EPOLLHUP | EPOLLERR)) fall_silent();
  }
  if (silent_) {
    // Let go of it now: a hung-up device would be reported ready again and again.
    if (reopening_) loop_->cancel(reopening_);
    reopening_ = 0;
    look_for_device_locked();
    return;
  }
  watch_device();
  deliver_due(lock);
}

void TermiosLine::watch_device() {
  if (stopping_ || silent_) return;
  std::uint32_t wanted = 0;
  if (received_.size() < kBacklogLimit) wanted |= EPOLLIN;
  if (!to_send_.empty()) wanted |= EPOLLOUT;
  if (wanted == watched_) return;
  watched_ = wanted;
  loop_->change(source_, wanted);
}

void TermiosLine::read_device() {
  std::uint8_t buffer[256];
  bool got_any = false;
  while (!silent_ && received_.size() < kBacklogLimit) {
    std::size_t room = std::min(sizeof buffer, kBacklogLimit - received_.size());
    ssize_t n = ::read(fd_, buffer, room);
    if (n > 0) {
      got_any = true;
      const Steady::time_point read = Steady::now();
      const auto slack = std::chrono::microseconds(character_time(settings_)) / 4;
      const Steady::time_point arrived = n == 1 ? read - slack : read;
      if (n == 1) last_alone_ = read;
      for (ssize_t i = 0; i < n; ++i) {
        received_.push_back({buffer[i], arrived, read});
        if (trace_) trace_->record(path_, LineTrace::Direction::in, buffer[i]);
      }
      // Less than there was room for: the device has no more now, and need not be asked.
      if (static_cast<std::size_t>(n) < room) return;
      continue;
    }
    // With VMIN = VTIME = 0 an empty read returns 0, so 0 is the end of the far end only
    // when the device had just been reported readable.
    if (n == 0 && !got_any) fall_silent();
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && !is_would_block(errno)) fall_silent();
    return;
  }
}

void TermiosLine::write_device() {
  while (!to_send_.empty()) {
    std::uint8_t buffer[256];
    std::size_t count = std::min(sizeof buffer, to_send_.size());
    std::copy_n(to_send_.begin(), count, buffer);
    ssize_t n = ::write(fd_, buffer, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (!is_would_block(errno)) fall_silent();
      return;
    }
    for (ssize_t i = 0; i < n; ++i) {
      if (trace_) trace_->record(path_, LineTrace::Direction::out, buffer[i]);
      to_send_.pop_front();
    }
  }
}

void TermiosLine::fall_silent() {
  silent_ = true;
  to_send_.clear();
  // Let go of the device on the loop, whichever thread found it gone: an adapter's node or a
  // pseudo-terminal's number is not freed while it is held open.
  look_for_device_at(Steady::now());
}

void TermiosLine::look_for_device_at(Steady::time_point when) {
  if (stopping_ || reopening_) return;
  reopening_ = loop_->at(when, [this] {
    std::lock_guard lock(mutex_);
    reopening_ = 0;
    if (silent_ && !stopping_) look_for_device_locked();
  });
}

void TermiosLine::look_for_device_locked() {
  if (fd_ >= 0) {
    // On the loop, so the handler of the old source cannot be running.
    loop_->unwatch(source_);
    source_ = 0;
    close_device_locked();
  }
  if (!may_reopen_) return;
  try {
    open_device_locked();
  } catch (const std::system_error&) {
    look_for_device_at(Steady::now() + kLookAgainAfter);
    return;
  }
  silent_ = false;
  modem_lines_ = true;
  drive_modem_lines_locked();
  watch_opened_device_locked();
}

void TermiosLine::deliver_soon(Steady::time_point when) {
  if (stopping_) return;
  if (delivery_ && delivery_at_ <= when) return;
  if (delivery_) loop_->cancel(delivery_);
  delivery_at_ = when;
  delivery_ = loop_->at(when, [this] {
    std::unique_lock lock(mutex_);
    delivery_ = 0;
    deliver_due(lock);
  });
}

void TermiosLine::deliver_due(std::unique_lock<std::mutex>& lock) {
  while (!received_.empty() && receiver_ && !stopping_) {
    const auto character = std::chrono::microseconds(character_time(settings_));
    const Received& next = received_.front();
    const Steady::time_point due = std::max(next.arrived, last_due_ + character);
    const Steady::time_point handed = std::max(next.read, due);
    if (Steady::now() < handed) {
      deliver_soon(handed);
      return;
    }
    if (ready_) {
      // Looked at without the line's lock: the UART's lock is taken inside. The flag is up
      // before the look, so a byte taken after the look brings the line back.
      waiting_for_uart_.store(true);
      ReadyCheck ready = ready_;
      lock.unlock();
      bool taken = ready();
      lock.lock();
      if (!taken) return;
      waiting_for_uart_.store(false);
      if (received_.empty() || !receiver_ || stopping_) break;
    }
    std::uint8_t byte = received_.front().byte;
    received_.pop_front();
    last_due_ = due;
    Receiver receiver = receiver_;
    lock.unlock();
    receiver(byte, 0);
    lock.lock();
  }
  watch_device();
}

}  // namespace platform
