#pragma once
// What a process costs the host: its CPU time and its wake-ups (every time one of its threads
// went to sleep and was switched out, or was switched out while it ran), over all its threads.
#include <sys/types.h>

#include <cstdint>

namespace bench {

struct ProcessFigures {
  double wall = 0;  // seconds on the monotonic clock when the figures were taken
  double cpu = 0;   // seconds of CPU, user and system
  std::uint64_t wake_ups = 0;
};

// The figures of process `pid` so far (0: this process).
ProcessFigures figures_of(pid_t pid = 0);

// What a process spent between two readings, per second of wall time.
struct Rates {
  double cpu_share = 0;  // of one core
  double wake_ups_per_second = 0;
};
Rates rates_between(const ProcessFigures& before, const ProcessFigures& after);

}  // namespace bench
