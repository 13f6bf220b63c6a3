#pragma once
// A program started on a fresh pseudo-terminal: the child is the session leader with the pty
// slave as its controlling terminal and its standard input, output and error.
#include <sys/types.h>
#include <termios.h>

#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace e2e {

struct ChildSpec {
  std::filesystem::path program;
  std::vector<std::string> arguments;              // after argv[0]
  std::map<std::string, std::string> environment;  // set on top of the test's own environment
  std::filesystem::path working_directory;         // empty: the test's own
  unsigned short rows = 25;
  unsigned short columns = 80;
};

// How the child ended.
struct ChildEnd {
  bool by_signal = false;
  int code = 0;  // exit status, or the signal number when by_signal
  static ChildEnd exit_status(int status) { return {false, status}; }
  static ChildEnd killed(int signal) { return {true, signal}; }
  bool exited_with(int status) const { return !by_signal && code == status; }
  bool killed_by(int signal) const { return by_signal && code == signal; }
  bool operator==(const ChildEnd&) const = default;
};
// "exit status 3" or "signal 9 (Killed)", for failure messages.
std::ostream& operator<<(std::ostream& out, const ChildEnd& end);

class PtyChild {
 public:
  // Starts the program; throws std::runtime_error when the pty cannot be made or the child
  // cannot be forked. A program that cannot be executed ends with status 127.
  explicit PtyChild(const ChildSpec& spec);
  // Kills a child that is still running and reaps it.
  ~PtyChild();
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  int master() const { return master_; }
  pid_t pid() const { return pid_; }
  const std::string& slave_name() const { return slave_name_; }

  void send_signal(int signal) const;
  // Reaps the child if it has ended; the end once known.
  std::optional<ChildEnd> poll_end();
  // The terminal settings of the pty as they stand now (read through the slave).
  std::optional<termios> slave_settings() const;

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  std::string slave_name_;
  std::optional<ChildEnd> end_;
};

}  // namespace e2e
