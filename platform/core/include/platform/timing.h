#pragma once
// The DOS timing calls the programs use, on the active clock.
#include <cstdint>

// Waits `ms` milliseconds. Drawing done so far reaches the terminal first.
void delay(unsigned ms);

namespace platform {
// Calendar time of day in whole seconds.
std::int64_t time_of_day();

// Called at every point where the program waits (delay, getch, kbhit), so that the console
// can show what was drawn since the last wait. The console installs it.
using WaitHook = void (*)();
void set_wait_hook(WaitHook hook);
void at_wait_point();
}  // namespace platform
