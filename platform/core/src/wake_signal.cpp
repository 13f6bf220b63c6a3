/*
 * Wake-ups on an eventfd: each raise adds one to its counter, and a single drain takes them all.
 */
#include "platform/wake_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace platform::wake_signal {

int make() { return ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

void close(int signal) {
  if (signal >= 0) ::close(signal);
}

void raise(int signal) {
  std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(signal, &one, sizeof one);
}

void drain(int signal) {
  std::uint64_t count = 0;
  // Non-blocking: with nothing raised, the read fails at once instead of waiting.
  [[maybe_unused]] auto got = ::read(signal, &count, sizeof count);
}

}  // namespace platform::wake_signal
