/*
 * Passes the DOS timing calls to the active clock and counts each one, so that a loop waiting on
 * the machine alone can be told apart.
 */
#include "platform/timing.h"

#include <atomic>

#include "platform/clock.h"

namespace platform {
namespace {
WaitHook wait_hook = nullptr;
std::atomic<std::uint64_t> other_waits{0};
}  // namespace

void set_wait_hook(WaitHook hook) { wait_hook = hook; }

void at_wait_point() {
  // Relaxed order is enough: the count guards no other data.
  other_waits.fetch_add(1, std::memory_order_relaxed);
  if (wait_hook) wait_hook();
}

std::uint64_t waits_elsewhere() { return other_waits.load(std::memory_order_relaxed); }

std::int64_t time_of_day() {
  other_waits.fetch_add(1, std::memory_order_relaxed);
  Clock& clock = active_clock();
  clock.spend(20);  // a DOS time-of-day call takes some tens of microseconds
  return clock.time_of_day_seconds();
}
}  // namespace platform

void delay(unsigned ms) {
  platform::at_wait_point();
  // delay(2) may end early on news; delay(3) takes its full 3000 microseconds.
  platform::active_clock().pause(platform::Micros{ms} * 1000, ms <= platform::kLongestPollStepMs);
}
