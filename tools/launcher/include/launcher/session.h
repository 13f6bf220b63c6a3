#pragma once
// One run of the configurator as the command line asks: the build of the language, its ports,
// trace and log, or an offline session on a simulated ECU of its own.
#include <filesystem>
#include <ostream>

#include "launcher/options.h"

namespace launcher {

// Runs it and returns the exit status to end with: the configurator's own, or 1 after a message
// on `err` when it (or the simulator of --offline) cannot be started.
int run_session(const Options& options, const Environment& environment,
                const std::filesystem::path& launcher_directory, std::ostream& err);

}  // namespace launcher
