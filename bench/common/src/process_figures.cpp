/*
 * Takes readings of a process's running totals and turns two of them into rates. The CPU time
 * comes from the process's CPU clock, the switches from its threads' status files under /proc.
 * Both are counted from the start, so a cost shows only in the difference of two readings.
 */
#include "bench/process_figures.h"

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

namespace {

double cpu_seconds(pid_t pid) {
  clockid_t clock = CLOCK_PROCESS_CPUTIME_ID;
  if (pid != 0 && clock_getcpuclockid(pid, &clock) != 0) return 0;
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Context switches of every thread of the process: the voluntary ones are its sleeps, the
// others the times it was put aside while it ran.
std::uint64_t context_switches(pid_t pid) {
  const std::filesystem::path tasks =
      std::filesystem::path("/proc") / (pid == 0 ? std::string("self") : std::to_string(pid)) / "task";
  std::uint64_t total = 0;
  std::error_code error;
  // The error code makes a task directory that cannot be opened an empty loop, so the total is 0
  // and nothing is thrown.
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:")) {
        total += std::stoull(line.substr(line.find(':') + 1));
      }
    }
  }
  return total;
}

}  // namespace

ProcessFigures figures_of(pid_t pid) {
  ProcessFigures f;
  f.wall = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  f.cpu = cpu_seconds(pid);
  f.wake_ups = context_switches(pid);
  return f;
}

Rates rates_between(const ProcessFigures& before, const ProcessFigures& after) {
  double seconds = after.wall - before.wall;
  // No time between the readings gives zero rates rather than a division by zero.
  if (seconds <= 0) return {};
  return {(after.cpu - before.cpu) / seconds,
          static_cast<double>(after.wake_ups - before.wake_ups) / seconds};
}

}  // namespace bench
