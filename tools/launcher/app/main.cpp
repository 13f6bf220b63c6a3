// zel-configurator: runs a configurator build in the language asked for, on the ports named,
// or on a settings file with a simulated ECU.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "launcher/host.h"
#include "launcher/layout.h"
#include "launcher/options.h"
#include "launcher/ports.h"
#include "launcher/session.h"

namespace {

constexpr int kDone = 0, kFailed = 1, kBadUsage = 2;

// Keeps a variable that is unset apart from one set to an empty string. run_session() gets this
// function as an argument.
std::optional<std::string> environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace launcher;
  Options options;
  // The command line has its own try block, so that a usage mistake exits with 2 and a later
  // failure with 1.
  try {
    // Skips the program's own name.
    options = parse_options(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const BadCommandLine& e) {
    std::cerr << "zel-configurator: " << e.what() << "\nTry 'zel-configurator --help'.\n";
    return kBadUsage;
  }
  try {
    switch (options.command) {
      case Command::help:
        std::cout << help_text();
        return kDone;
      case Command::version:
        std::cout << installation_text(executable_directory());
        return kDone;
      case Command::list_ports:
        std::cout << port_list_text(serial_devices(DeviceRoots{}, device_access));
        return kDone;
      case Command::run:
        // The session's result becomes the launcher's exit status.
        return run_session(options, environment, executable_directory(), std::cerr);
    }
  } catch (const std::exception& e) {
    std::cerr << "zel-configurator: " << e.what() << "\n";
  }
  // Reached once an exception from a command has been printed.
  return kFailed;
}
