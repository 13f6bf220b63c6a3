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

bool is_would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// The device numbers of the slave sides of pseudo-terminals.
bool is_pty_slave(dev_t device) { return major(device) >= 136 && major(device) <= 143; }

// How often a line whose device has gone looks for it again.
constexpr std::chrono::milliseconds kLookAgainAfter{250};

}  // namespace

TermiosLine::TermiosLine(std::string path, MachineLoop* loop)
    : PacedLine(loop), path_(std::move(path)), trace_(LineTrace::from_environment()) {
  // A pseudo-terminal named by its own slave path does not come back once its far end has
  // gone: the number passes to the next pseudo-terminal opened, likely another program's. A
  // device under a name of its own (an adapter's node, a link) is looked for again.
  if (struct stat named{}; ::lstat(path_.c_str(), &named) == 0)
    may_reopen_ = !(S_ISCHR(named.st_mode) && is_pty_slave(named.st_rdev));
  std::lock_guard lock(mutex_);
  open_device_locked();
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
  source_ = loop().watch(fd_, watched_, [this](std::uint32_t events) { on_device(events); });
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
  loop().unwatch(source());
  loop().unwatch(source());
  {
    std::lock_guard lock(mutex_);
    if (reopening_) loop().cancel(reopening_);
  }
  stop_delivering();
  std::lock_guard lock(mutex_);
  close_device_locked();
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
    if (reopening_) loop().cancel(reopening_);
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
  if (backlog_room_locked() > 0) wanted |= EPOLLIN;
  if (!to_send_.empty()) wanted |= EPOLLOUT;
  if (wanted == watched_) return;
  watched_ = wanted;
  loop().change(source_, wanted);
}

void TermiosLine::read_device() {
  std::uint8_t buffer[256];
  bool got_any = false;
  while (!silent_ && backlog_room_locked() > 0) {
    std::size_t room = std::min(sizeof buffer, backlog_room_locked());
    ssize_t n = ::read(fd_, buffer, room);
    if (n > 0) {
      got_any = true;
      take_in_locked(buffer, static_cast<std::size_t>(n), Steady::now());
      for (ssize_t i = 0; i < n && trace_; ++i) trace_->record(path_, LineTrace::Direction::in, buffer[i]);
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
  reopening_ = loop().at(when, [this] {
    std::lock_guard lock(mutex_);
    reopening_ = 0;
    if (silent_ && !stopping_) look_for_device_locked();
  });
}

void TermiosLine::look_for_device_locked() {
  if (fd_ >= 0) {
    // On the loop, so the handler of the old source cannot be running.
    loop().unwatch(source_);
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

}  // namespace platform
