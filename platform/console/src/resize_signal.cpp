#include "resize_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>

namespace platform::resize_signal {
namespace {

std::atomic<bool> pending = false;
int wake = -1;
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// The flag first, then the wake-up: whoever is woken finds the flag set.
extern "C" void note_resize(int) {
  pending.store(true, std::memory_order_release);
  std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(wake, &one, sizeof one);
}

}  // namespace

void install() {
  if (wake < 0) wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  struct sigaction action {};
  action.sa_handler = note_resize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // the descriptor wakes the waits that matter; others go on
  sigaction(SIGWINCH, &action, nullptr);
}

void remove() { std::signal(SIGWINCH, SIG_DFL); }

bool take() { return pending.exchange(false, std::memory_order_acquire); }

int wake_fd() { return wake; }

void clear_wake() {
  std::uint64_t count = 0;
  [[maybe_unused]] auto got = ::read(wake, &count, sizeof count);
}

}  // namespace platform::resize_signal
