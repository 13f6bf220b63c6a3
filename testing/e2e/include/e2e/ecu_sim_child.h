#pragma once
// ecu-sim as a child process of a test or a benchmark. The simulator prints the slave path of
// its pseudo-terminal as the first line of its standard output; `pty_path()` waits for it.
//
//   e2e::EcuSimChild ecu(ZEL_ECU_SIM, {"--paced", "--trace-file", trace});
//   ASSERT_FALSE(ecu.pty_path().empty()) << ecu.errors();
//   ... the configurator with ZEL_COM1 = ecu.pty_path() ...
//   EXPECT_EQ(ecu.stop(), e2e::ChildEnd::exit_status(0));  // SIGTERM, then its end
//
// ZEL_ECU_SIM is the user's own: its CMakeLists.txt defines it as "$<TARGET_FILE:ecu-sim>"
// and adds ecu-sim to its dependencies.
// Its standard output comes to a pipe that every wait reads on; its standard error goes to a
// memory file, so that a simulator which writes a lot there never blocks. The simulator is
// also ended (SIGTERM) when the thread that started it ends, so that a test that crashes
// leaves none behind.
#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/pty_child.h"

namespace e2e {

class EcuSimChild {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{10'000};

  // Starts `program` (the build's ecu-sim) with `arguments` after argv[0]. Throws
  // std::runtime_error when it cannot be forked; a program that cannot be executed ends with
  // status 127.
  EcuSimChild(const std::filesystem::path& program, const std::vector<std::string>& arguments);
  // A simulator still running is stopped with SIGTERM, and killed if it has not ended within
  // kDefaultTimeout.
  ~EcuSimChild();
  EcuSimChild(const EcuSimChild&) = delete;
  EcuSimChild& operator=(const EcuSimChild&) = delete;

  // The first line of its output, the slave of its pseudo-terminal. The first call waits for
  // it up to `timeout`; empty when the simulator ended or printed no whole line by then.
  const std::string& pty_path(std::chrono::milliseconds timeout = kDefaultTimeout);
  // Its standard output but for the line pty_path() took: all of it once it has ended, else
  // what has arrived so far.
  std::string output();
  // Its standard error so far.
  std::string errors() const;

  pid_t pid() const { return pid_; }
  // Nothing once the simulator has been reaped.
  void send_signal(int signal) const;
  // Waits for its end and reaps it; nothing when it still runs at the deadline.
  std::optional<ChildEnd> wait_for_end(std::chrono::milliseconds timeout = kDefaultTimeout);
  // send_signal(), then wait_for_end().
  std::optional<ChildEnd> stop(int signal = SIGTERM, std::chrono::milliseconds timeout = kDefaultTimeout);

 private:
  using Deadline = std::chrono::steady_clock::time_point;
  // Reads its output and watches for its end until `done` holds or the deadline has passed.
  template <typename Done>
  void wait_until(Done done, Deadline deadline);
  void read_output();
  void reap();

  pid_t pid_ = -1;
  int pidfd_ = -1;   // readable once the simulator has ended
  int out_ = -1;     // its standard output; -1 once it has closed
  int errors_ = -1;  // the memory file of its standard error
  std::string stdout_;
  std::optional<std::string> pty_path_;
  std::size_t pty_line_ = 0;  // the bytes of stdout_ that pty_path() took
  std::optional<ChildEnd> end_;
};

}  // namespace e2e
