#include "platform/timing.h"

#include "platform/clock.h"

namespace platform {
namespace {
WaitHook wait_hook = nullptr;
PauseHook pause_hook = nullptr;
}  // namespace

void set_wait_hook(WaitHook hook) { wait_hook = hook; }
void set_pause_hook(PauseHook hook) { pause_hook = hook; }

void at_wait_point() {
  if (wait_hook) wait_hook();
}

std::int64_t time_of_day() {
  Clock& clock = active_clock();
  clock.spend(20);  // a DOS time-of-day call takes some tens of microseconds
  return clock.time_of_day_seconds();
}
}  // namespace platform

void delay(unsigned ms) {
  platform::at_wait_point();
  if (platform::pause_hook != nullptr) {
    platform::pause_hook(ms);
  } else {
    platform::active_clock().sleep_ms(ms);
  }
}
