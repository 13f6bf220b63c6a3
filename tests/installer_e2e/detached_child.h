#pragma once
// A program started as a desktop launcher or a file manager starts it: in a session of its
// own with no controlling terminal, standard input from /dev/null, standard output and error
// into files the test reads back.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "e2e/pty_child.h"

namespace installer_e2e {

class DetachedChild {
 public:
  // Starts `program` in `directory` with `environment` on top of the test's own; `output` is a
  // folder for the two files. Throws std::runtime_error when the child cannot be started.
  DetachedChild(const std::filesystem::path& program, const std::filesystem::path& directory,
                const std::map<std::string, std::string>& environment, const std::filesystem::path& output);
  // Kills a child that is still running and reaps it.
  ~DetachedChild();
  DetachedChild(const DetachedChild&) = delete;
  DetachedChild& operator=(const DetachedChild&) = delete;

  // Waits until `condition` holds (true), or the child has ended or the time is up (false),
  // looking again whenever the child ends and at least every 20 ms.
  bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
  // Waits for the child's end and reaps it; nothing when it is still running at the deadline.
  std::optional<e2e::ChildEnd> wait_for_end(std::chrono::milliseconds timeout);

  std::string standard_output() const;
  std::string standard_error() const;

 private:
  std::optional<e2e::ChildEnd> reap(bool wait);
  pid_t pid_ = -1;
  int pidfd_ = -1;
  std::filesystem::path out_, err_;
  std::optional<e2e::ChildEnd> end_;
};

}  // namespace installer_e2e
