#pragma once
// The DOS timing calls the programs use, on the active clock.
#include <cstdint>

// Waits `ms` milliseconds. Drawing done so far reaches the terminal first. A short pause, the
// step of a loop that polls for bytes or keys, ends early when news comes (platform/news.h):
// a silent line and an idle keyboard still take the full time, and a pause that ends early
// ends no earlier than the news. Longer pauses are timed on purpose (a tone, the settling time
// after a failed exchange) and always take their full time.
void delay(unsigned ms);

namespace platform {
// The longest pause that is a poll step and ends early on news.
constexpr unsigned kLongestPollStepMs = 2;

// Calendar time of day in whole seconds.
std::int64_t time_of_day();

// Called at every point where the program waits (delay, getch, kbhit), so that the console
// can show what was drawn since the last wait. The console installs it.
using WaitHook = void (*)();
void set_wait_hook(WaitHook hook);
void at_wait_point();

// How many times the program has waited on something other than the machine: a wait point, or
// a look at the clock. A loop that does neither between its takes of the interrupt flag waits
// for the machine alone.
std::uint64_t waits_elsewhere();
}  // namespace platform
