/*
 * Finds the programs the launcher starts by looking in fixed places around its own directory, and
 * lists for the user what is there. Both lookups go through first_present, so the order of the
 * candidates is the order of preference, and an absent program comes back as nothing, not as an
 * error.
 */
#include "launcher/layout.h"

#include <system_error>

#include "launcher/host.h"
#include "launcher/options.h"

namespace launcher {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> first_present(std::initializer_list<fs::path> candidates) {
  for (const fs::path& candidate : candidates) {
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) return fs::weakly_canonical(candidate, error);
  }
  return std::nullopt;
}

std::string line(const std::string& name, const std::optional<fs::path>& found) {
  return name + ": " + (found ? found->string() : "not found") + "\n";
}

}  // namespace

std::optional<fs::path> configurator_build(const fs::path& launcher_directory, const std::string& language) {
  const std::string file = program_file_name("configurator_" + language);
  // With the launcher in /opt/bin, configurator_it is looked for in /opt/lib/zel first, then in
  // /opt/bin itself.
  return first_present({launcher_directory / ".." / "lib" / "zel" / file, launcher_directory / file});
}

std::optional<fs::path> ecu_simulator(const fs::path& launcher_directory) {
  return first_present({launcher_directory / program_file_name("ecu-sim")});
}

std::string installation_text(const fs::path& launcher_directory) {
  std::string text = version_text();
  for (const char* language : {"it", "in", "pl"})
    text += line(std::string("configurator_") + language, configurator_build(launcher_directory, language));
  return text + line("ecu-sim", ecu_simulator(launcher_directory));
}

}  // namespace launcher
