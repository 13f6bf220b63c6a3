#include "platform/termios_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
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

// While this many received bytes wait for the UART, the bridge leaves the rest in the
// device's own buffer.
constexpr std::size_t kBacklogLimit = 4096;

bool is_would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

TermiosLine::TermiosLine(std::string path) : path_(std::move(path)), trace_(LineTrace::from_environment()) {
  fd_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), path_);
  if (::tcgetattr(fd_, &original_) != 0 || (wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) < 0) {
    int error = errno;
    ::close(fd_);
    throw std::system_error(error, std::generic_category(), path_);
  }
  ::ioctl(fd_, TIOCEXCL);  // nobody else may read the port while it is ours
  {
    std::lock_guard lock(mutex_);
    configure_locked();
  }
  // A port opened fresh holds nothing from before: a reply that an earlier user of the device
  // left unread, or bytes it never got to send, would be taken for this session's traffic.
  ::tcflush(fd_, TCIOFLUSH);
  thread_ = std::thread([this] { bridge(); });
}

TermiosLine::~TermiosLine() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake();
  thread_.join();
  ::ioctl(fd_, TIOCNXCL);
  // TCSANOW: waiting for output to drain could hang on a far end that stopped reading.
  ::tcsetattr(fd_, TCSANOW, &original_);
  ::close(fd_);
  ::close(wake_fd_);
}

void TermiosLine::set_receiver(Receiver receiver) {
  {
    std::lock_guard lock(mutex_);
    receiver_ = std::move(receiver);
  }
  wake();
}

void TermiosLine::set_ready_check(ReadyCheck ready) {
  {
    std::lock_guard lock(mutex_);
    ready_ = std::move(ready);
  }
  wake();
}

void TermiosLine::apply(const LineSettings& settings) {
  std::lock_guard lock(mutex_);
  settings_ = settings;
  configure_locked();
}

void TermiosLine::configure_locked() {
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return;  // the device is gone; the bridge notices it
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
  if (!modem_lines_ || silent_) return;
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
  {
    std::lock_guard lock(mutex_);
    if (silent_) return;
    to_send_.push_back(byte);
    // The byte goes to the device at once, from the caller: a hop through the bridge
    // thread would add a wake-up to every character. Only what the device cannot take now
    // is left for the bridge, which writes it when the device has room.
    if (to_send_.size() == 1) write_device();
    if (to_send_.empty() && !silent_) return;
  }
  wake();
}

void TermiosLine::byte_taken() {
  if (waiting_for_uart_.exchange(false)) wake();
}

bool TermiosLine::silent() const {
  std::lock_guard lock(mutex_);
  return silent_;
}

bool TermiosLine::has_modem_lines() const {
  std::lock_guard lock(mutex_);
  return modem_lines_;
}

void TermiosLine::wake() {
  std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(wake_fd_, &one, sizeof one);
}

void TermiosLine::bridge() {
  // Deliveries are due one character time apart: the default slack of 50 us on each wait
  // would add up along a reply.
  ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    std::chrono::nanoseconds sleep = deliver_due(lock);
    if (stopping_) break;
    pollfd fds[2] = {{wake_fd_, POLLIN, 0}, {fd_, 0, 0}};
    nfds_t count = 1;
    if (!silent_) {
      if (received_.size() < kBacklogLimit) fds[1].events |= POLLIN;
      if (!to_send_.empty()) fds[1].events |= POLLOUT;
      count = 2;  // hang-up and errors are reported even with no event asked for
    }
    timespec timeout{};
    timeout.tv_sec = static_cast<time_t>(sleep.count() / 1'000'000'000);
    timeout.tv_nsec = static_cast<long>(sleep.count() % 1'000'000'000);
    lock.unlock();
    int ready = ::ppoll(fds, count, sleep.count() < 0 ? nullptr : &timeout, nullptr);
    lock.lock();
    if (ready < 0) {
      if (errno != EINTR) fall_silent();
      continue;
    }
    if (fds[0].revents) {
      std::uint64_t drained;
      [[maybe_unused]] auto got = ::read(wake_fd_, &drained, sizeof drained);
    }
    if (count < 2 || !fds[1].revents) continue;
    short events = fds[1].revents;
    if (events & (POLLIN | POLLHUP | POLLERR)) read_device();
    if (!silent_ && (events & POLLOUT)) write_device();
    if (events & (POLLHUP | POLLERR | POLLNVAL)) fall_silent();
  }
}

void TermiosLine::read_device() {
  std::uint8_t buffer[256];
  bool got_any = false;
  while (!silent_ && received_.size() < kBacklogLimit) {
    std::size_t room = std::min(sizeof buffer, kBacklogLimit - received_.size());
    ssize_t n = ::read(fd_, buffer, room);
    if (n > 0) {
      got_any = true;
      Steady::time_point arrived = Steady::now();
      for (ssize_t i = 0; i < n; ++i) {
        received_.push_back({buffer[i], arrived});
        if (trace_) trace_->record(path_, LineTrace::Direction::in, buffer[i]);
      }
      continue;
    }
    // With VMIN = VTIME = 0 an empty read returns 0, so 0 is the end of the far end only
    // when poll had just reported input.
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
}

std::chrono::nanoseconds TermiosLine::deliver_due(std::unique_lock<std::mutex>& lock) {
  while (!received_.empty() && receiver_) {
    const auto character = std::chrono::microseconds(character_time(settings_));
    const Steady::time_point due = std::max(received_.front().arrived, last_due_ + character);
    const Steady::time_point now = Steady::now();
    if (now < due) return due - now;
    if (ready_) {
      // Looked at without the line's lock: the UART's lock is taken inside. The flag is up
      // before the look, so a byte taken after the look wakes the bridge.
      waiting_for_uart_.store(true);
      ReadyCheck ready = ready_;
      lock.unlock();
      bool taken = ready();
      lock.lock();
      if (!taken) return std::chrono::nanoseconds(-1);
      waiting_for_uart_.store(false);
      if (received_.empty() || !receiver_) break;
    }
    std::uint8_t byte = received_.front().byte;
    received_.pop_front();
    last_due_ = due;
    Receiver receiver = receiver_;
    lock.unlock();
    receiver(byte, 0);
    lock.lock();
  }
  return std::chrono::nanoseconds(-1);
}

}  // namespace platform
