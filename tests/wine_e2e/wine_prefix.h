#pragma once
// The Windows build's programs under Wine, for the tests that drive them from Linux: the
// Windows tree registers these tests and tells them, in the environment, where its programs
// are (ZEL_WINDOWS_BIN), how to run one (ZEL_WINE_RUN, cmake/wine-run) and in which prefix
// (ZEL_WINE_PEER_PREFIX). That prefix maps COM1 to a link beside it, which a test points at
// the pseudo-terminal of the port's far end, and COM2 to a path that does not exist.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/pty_child.h"

namespace wine_e2e {

class WinePrefix {
 public:
  // Nothing when the environment does not name the Windows build (the test is then skipped).
  static std::optional<WinePrefix> from_environment();

  // Another prefix beside this one, `name` added to its folder's name, made as this one is:
  // for a program with a window, whose Wine server must be started with the X display (one
  // started by a console program has no display to give it).
  WinePrefix beside(const std::string& name) const;
  // The link COM1 is mapped to.
  std::filesystem::path com1_link() const;
  // Points COM1 at `device` (a pty's slave), in place of whatever it pointed at.
  void plug_com1(const std::filesystem::path& device) const;
  // The Windows program `exe` (a name in the Windows build's bin folder) with `arguments`,
  // under Wine in the prefix: ZEL_COM1=COM1 and ZEL_COM2=COM2 unless `environment` says
  // otherwise.
  e2e::ChildSpec program(const std::string& exe, const std::vector<std::string>& arguments = {},
                         std::map<std::string, std::string> environment = {}) const;
  // The same for a Windows program elsewhere (a copy of the installation disk).
  e2e::ChildSpec program_at(const std::filesystem::path& exe, const std::vector<std::string>& arguments = {},
                            std::map<std::string, std::string> environment = {}) const;
  std::filesystem::path windows_bin() const { return bin_; }
  std::filesystem::path prefix() const { return prefix_; }

 private:
  std::filesystem::path bin_;
  std::filesystem::path wine_run_;
  std::filesystem::path prefix_;
};

}  // namespace wine_e2e
