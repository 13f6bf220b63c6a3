#pragma once
// A benchmark's work split into runs side by side, each in a process of its own: the
// configurator and the platform hold one program's state, so two runs cannot share a process.
// Each run sends its figures back to the whole as text through a pipe.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// Runs side by side unless asked otherwise: one per processor, at most 8.
std::size_t default_jobs();

// `total` units of work split into `jobs` runs, but never more runs than units (one run at
// least): the share of each run, the first total % runs taking one more.
std::vector<std::uint64_t> split(std::uint64_t total, std::size_t jobs);

// What a run sent back, and its status as waitpid gives it.
struct Finished {
  std::string text;
  int status = 0;
  bool ended_normally() const;  // exited, with status 0
};

// Calls run(i) for each i below `runs`, each in a child process, and waits for them all. A
// run that could not be started is missing from the result, which is then shorter.
std::vector<Finished> run_side_by_side(std::size_t runs, const std::function<std::string(std::size_t)>& run);

}  // namespace bench
