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

// How delay spends its time once the console on the user's terminal has installed one, so that
// the console can react within a pause (a resize is repainted at once). It runs on the system
// clock. Without one, the active clock sleeps.
using PauseHook = void (*)(unsigned ms);
void set_pause_hook(PauseHook hook);
}  // namespace platform
