#include "input_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/news.h"

namespace platform {

InputWatch::InputWatch(int fd) : fd_(fd) {
  wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // Without an eventfd there is no watcher: news stays set and every look reads the terminal.
  if (wake_fd_ >= 0) thread_ = std::thread([this] { watch(); });
}

InputWatch::~InputWatch() { stop(); }

void InputWatch::stop() {
  stopping_.store(true);
  if (thread_.joinable()) {
    wake();
    thread_.join();
  }
  if (wake_fd_ >= 0) ::close(wake_fd_);
  wake_fd_ = -1;
}

void InputWatch::tell() {
  news_.store(true, std::memory_order_release);
  announce(News::keyboard);
}

void InputWatch::rearm() {
  if (stopping_.load()) {
    tell();
    return;
  }
  wake();
}

void InputWatch::wake() {
  std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(wake_fd_, &one, sizeof one);
}

void InputWatch::watch() {
  bool armed = true;
  while (!stopping_.load()) {
    pollfd fds[2] = {{wake_fd_, POLLIN, 0}, {fd_, POLLIN, 0}};
    if (::poll(fds, armed ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      tell();  // the watch cannot go on: let the reader look every time
      return;
    }
    if (fds[0].revents) {
      std::uint64_t drained;
      [[maybe_unused]] auto got = ::read(wake_fd_, &drained, sizeof drained);
      armed = true;
      continue;
    }
    // Input, a hang-up or an error: all of it is the reader's to find out.
    if (armed && fds[1].revents) {
      armed = false;
      tell();
    }
  }
}

}  // namespace platform
