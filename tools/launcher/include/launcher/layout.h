#pragma once
// Where the programs the launcher starts lie, found from the launcher's own folder: installed,
// the configurator builds are private programs under ../lib/zel and ecu-sim lies beside the
// launcher; in a build tree all of them lie in one folder. No path of the build is kept.
#include <filesystem>
#include <optional>
#include <string>

namespace launcher {

// The configurator build of `language` (it, in or pl), or nothing when neither place has it.
std::optional<std::filesystem::path> configurator_build(const std::filesystem::path& launcher_directory,
                                                        const std::string& language);
std::optional<std::filesystem::path> ecu_simulator(const std::filesystem::path& launcher_directory);

// The version and, one a line, each program found or "not found".
std::string installation_text(const std::filesystem::path& launcher_directory);

}  // namespace launcher
