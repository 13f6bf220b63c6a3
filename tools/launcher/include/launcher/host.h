#pragma once
// What the launcher needs from the host system, behind one small interface: where the program
// itself lies, running a program and waiting for it, a program in the background, and whether
// this user may open a device. One implementation per host (host_posix.cpp here).
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace launcher {

// The folder that holds the running program.
std::filesystem::path executable_directory();

enum class Access { may_open, denied, missing };

// Whether this user may open `path` for reading and writing. The device is never opened: a
// serial port opened, even for a moment, may reset what hangs on it.
Access device_access(const std::filesystem::path& path);

struct ProgramRun {
  std::filesystem::path program;
  std::vector<std::string> arguments;  // after the program's name
  // Set on top of this program's environment; an empty value is set empty.
  std::map<std::string, std::string> environment;
  std::filesystem::path working_directory;  // empty: this program's own
};

// Runs the program in this terminal and waits for it. An ending signal sent to the launcher is
// passed on to it, so that it can give the terminal back. Its exit status, or 128 + N when
// signal N ended it; nothing when it could not be started (with the reason in `why`).
std::optional<int> run_and_wait(const ProgramRun& run, std::string& why);

// A program in the background whose first line of output is read back (ecu-sim prints the
// device it serves). It is stopped (SIGTERM, then waited for) when the object goes, and it
// also stops should the launcher die first.
class BackgroundProgram {
 public:
  virtual ~BackgroundProgram() = default;
  // The first line it printed, without the line feed; nothing when it ended or printed no
  // line within `timeout`.
  virtual std::optional<std::string> first_line(std::chrono::milliseconds timeout) = 0;
};

// Throws std::runtime_error when it cannot be started.
std::unique_ptr<BackgroundProgram> start_in_background(const ProgramRun& run);

}  // namespace launcher

namespace launcher {

// The file name of the program `name` on this host ("ecu-sim"; "ecu-sim.exe" elsewhere).
std::string program_file_name(const std::string& name);

}  // namespace launcher
