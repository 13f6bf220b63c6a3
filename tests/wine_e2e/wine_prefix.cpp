/*
 * Builds, from three environment variables, the child specification that runs a Windows program
 * through the wine-run command in a chosen prefix. The COM1 link's path is derived from the prefix
 * path, so a test and the program it starts agree on it without passing it around.
 */
#include "wine_prefix.h"

#include <cstdlib>
#include <system_error>

namespace wine_e2e {

namespace fs = std::filesystem;

std::optional<WinePrefix> WinePrefix::from_environment() {
  const char* bin = std::getenv("ZEL_WINDOWS_BIN");
  const char* wine_run = std::getenv("ZEL_WINE_RUN");
  const char* prefix = std::getenv("ZEL_WINE_PEER_PREFIX");
  // A variable set to an empty string counts as unset.
  if (!bin || !wine_run || !prefix || !*bin || !*wine_run || !*prefix) return std::nullopt;
  WinePrefix found;
  found.bin_ = bin;
  found.wine_run_ = wine_run;
  found.prefix_ = prefix;
  return found;
}

WinePrefix WinePrefix::beside(const std::string& name) const {
  WinePrefix other = *this;
  // The COM1 link follows the new name: prefix /t/p with name "x" gives /t/p-x and the link
  // /t/p-x-com1.
  other.prefix_ = prefix_.string() + "-" + name;
  return other;
}

fs::path WinePrefix::com1_link() const { return prefix_.string() + "-com1"; }

void WinePrefix::plug_com1(const fs::path& device) const {
  std::error_code ignored;
  // Removes the link itself, not the device it points at; create_symlink throws if the name is
  // still taken.
  fs::remove(com1_link(), ignored);
  fs::create_symlink(device, com1_link());
}

e2e::ChildSpec WinePrefix::program(const std::string& exe, const std::vector<std::string>& arguments,
                                   std::map<std::string, std::string> environment) const {
  return program_at(bin_ / exe, arguments, std::move(environment));
}

e2e::ChildSpec WinePrefix::program_at(const fs::path& exe, const std::vector<std::string>& arguments,
                                      std::map<std::string, std::string> environment) const {
  e2e::ChildSpec spec;
  spec.program = wine_run_;
  spec.arguments = {"--prefix", prefix_.string(), exe.string()};
  spec.arguments.insert(spec.arguments.end(), arguments.begin(), arguments.end());
  // What the prefix maps the ports to, when wine-run makes it.
  environment.emplace("ZEL_WINE_COM1", com1_link().string());
  // emplace keeps an entry already present, so the caller's values win over these defaults.
  environment.emplace("ZEL_WINE_COM2", "/nonexistent/zel-wine-com2");
  environment.emplace("ZEL_COM1", "COM1");
  environment.emplace("ZEL_COM2", "COM2");
  spec.environment = std::move(environment);
  return spec;
}

}  // namespace wine_e2e
