/*
 * Turns the parsed options into one run of the configurator and waits for it to end. The options
 * travel as ZEL_ variables in the ProgramRun, which the child sets over those it inherits. For
 * --offline the simulator has to be up first, because the first line it prints is the device the
 * configurator is given as its first port. Each failure to start writes one message to err and
 * returns kFailed.
 */
#include "launcher/session.h"

#include <memory>

#include "launcher/host.h"
#include "launcher/layout.h"
#include "launcher/ports.h"

namespace launcher {

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

constexpr int kFailed = 1;

// How long ecu-sim may take to print its device.
constexpr auto kSimulatorStart = 10s;

// A file named relative to where the launcher was started, for a configurator that may run in
// another folder.
std::string from_here(const std::string& file) { return fs::absolute(file).string(); }

// The permission hint for the first port device that exists but may not be opened.
void hint_for_denied_ports(const ProgramRun& run, const Environment& environment, std::ostream& err) {
  for (const char* variable : {"ZEL_COM1", "ZEL_COM2"}) {
    const auto given = run.environment.find(variable);
    // The run's own value wins even when it is empty, as it does in the child: a port emptied by
    // the options must not fall back to the inherited variable.
    const std::optional<std::string> device =
        given != run.environment.end() ? std::optional(given->second) : environment(variable);
    if (device && !device->empty() && device_access(*device) == Access::denied) {
      err << permission_hint(*device) << "\n";
      return;
    }
  }
}

}  // namespace

int run_session(const Options& options, const Environment& environment, const fs::path& launcher_directory,
                std::ostream& err) {
  const std::string language = chosen_language(options, environment);
  const std::optional<fs::path> configurator = configurator_build(launcher_directory, language);
  if (!configurator) {
    err << "zel-configurator: the configurator build configurator_" << language << " is not installed beside "
        << launcher_directory.string() << "\n";
    return kFailed;
  }
  ProgramRun run{*configurator, {}, {}, {}};
  // One named port sets both variables, so an inherited ZEL_COM2 cannot slip in beside --port.
  // With neither option, both are left as inherited.
  if (options.port || options.port2) {
    run.environment["ZEL_COM1"] = options.port.value_or("");
    run.environment["ZEL_COM2"] = options.port2.value_or("");
  }
  if (options.trace) run.environment["ZEL_TRACE"] = from_here(*options.trace);
  if (options.log) run.environment["ZEL_LOG"] = from_here(*options.log);

  // Declared out here to outlive run_and_wait: destroying it stops the simulator, which must serve
  // until the configurator has ended. The early returns below stop it the same way.
  std::unique_ptr<BackgroundProgram> simulator;
  if (options.offline) {
    const std::optional<fs::path> ecu_sim = ecu_simulator(launcher_directory);
    if (!ecu_sim) {
      err << "zel-configurator: ecu-sim, the simulated ECU of --offline, is not installed beside "
          << launcher_directory.string() << "\n";
      return kFailed;
    }
    const fs::path file = fs::absolute(*options.offline);
    try {
      simulator =
          start_in_background({*ecu_sim, {"--zel", file.string(), "--customer", "own", "--paced"}, {}, {}});
    } catch (const std::exception& e) {
      err << "zel-configurator: cannot start the simulated ECU: " << e.what() << "\n";
      return kFailed;
    }
    // Nothing comes back when the time runs out, and also when the simulator ends before
    // completing a line.
    const std::optional<std::string> device = simulator->first_line(kSimulatorStart);
    if (!device) {
      err << "zel-configurator: the simulated ECU for " << file.string() << " did not start\n";
      return kFailed;
    }
    run.environment["ZEL_COM1"] = *device;
    run.environment["ZEL_COM2"] = "";
    run.working_directory = file.parent_path();
  }

  std::string why;
  // Nothing means the program never started; a configurator that ran and failed still gives a
  // status, which is passed on unchanged.
  const std::optional<int> status = run_and_wait(run, why);
  if (!status) {
    err << "zel-configurator: cannot start " << configurator->string() << ": " << why << "\n";
    return kFailed;
  }
  // Comes after the run, whatever its status. Offline, the first port is the simulator's device,
  // so the hint would not apply.
  if (!options.offline) hint_for_denied_ports(run, environment, err);
  return *status;
}

}  // namespace launcher
