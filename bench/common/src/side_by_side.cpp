/*
 * Forks a child for each run, with a pipe of its own, then collects the children in the order they
 * were started. A child sends its text and exits, and the end of its pipe tells the parent that
 * the text is complete. Forking is finished before the first pipe is read, so the runs overlap.
 */
#include "bench/side_by_side.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <utility>

namespace bench {

// hardware_concurrency may return 0 when the count is unknown; the clamp makes that one job.
std::size_t default_jobs() { return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8); }

std::vector<std::uint64_t> split(std::uint64_t total, std::size_t jobs) {
  const std::size_t runs = std::min<std::size_t>(jobs, std::max<std::uint64_t>(total, 1));
  std::vector<std::uint64_t> shares;
  // 10 units in 4 runs give 3, 3, 2, 2.
  for (std::size_t i = 0; i < runs; ++i) shares.push_back(total / runs + (i < total % runs ? 1 : 0));
  return shares;
}

bool Finished::ended_normally() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

std::vector<Finished> run_side_by_side(std::size_t runs, const std::function<std::string(std::size_t)>& run) {
  struct Child {
    pid_t pid;
    int from;
  };
  std::vector<Child> children;
  // What is buffered would otherwise be written again by every child.
  std::fflush(nullptr);
  for (std::size_t i = 0; i < runs; ++i) {
    int ends[2];
    if (::pipe(ends) != 0) break;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ends[0]);
      const std::string text = run(i);
      for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(ends[1], text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      ::_exit(0);
    }
    ::close(ends[1]);
    if (pid > 0) {
      children.push_back({pid, ends[0]});
    } else {
      ::close(ends[0]);
    }
  }
  std::vector<Finished> finished;
  for (const Child& child : children) {
    Finished f;
    char buffer[4096];
    // Read to the end before waitpid: a child with more text than the pipe holds blocks in write
    // until it is read, so waiting first could hang.
    for (ssize_t n; (n = ::read(child.from, buffer, sizeof buffer)) > 0;)
      f.text.append(buffer, static_cast<std::size_t>(n));
    ::close(child.from);
    ::waitpid(child.pid, &f.status, 0);
    finished.push_back(std::move(f));
  }
  return finished;
}

}  // namespace bench
