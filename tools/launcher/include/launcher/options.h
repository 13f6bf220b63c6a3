#pragma once
// The command line of zel-configurator, and the language it runs the configurator in.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace launcher {

enum class Command { run, help, version, list_ports };

struct Options {
  Command command = Command::run;
  std::optional<std::string> language;  // it, in or pl, as given with --lang
  std::optional<std::string> port;      // --port: the first port's device
  std::optional<std::string> port2;     // --port2: the second port's device
  std::optional<std::string> trace;     // --trace FILE
  std::optional<std::string> log;       // --log FILE.csv
  std::optional<std::string> offline;   // --offline FILE.zel
};

// A command line that cannot be run; its text is the message for the user.
struct BadCommandLine : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// Throws BadCommandLine.
Options parse_options(const std::vector<std::string>& args);

// Reads an environment variable; nothing when it is not set.
using Environment = std::function<std::optional<std::string>(const std::string&)>;

// The language build to run: the one --lang named, else the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty decides: it_* Italian, pl_* Polish, anything else English.
std::string chosen_language(const Options& options, const Environment& environment);

std::string help_text();
std::string version_text();

}  // namespace launcher
