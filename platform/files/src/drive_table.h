#pragma once
// The drives of the program: the host folder behind each letter, each drive's current
// directory, the current drive, and where a DOS path leads on the host.
#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dos_path.h"
#include "platform/dosfiles.h"

namespace platform::dos {

// The DOS names of the entries of host directory `dir`, each with the host file it stands for.
// Where several host names differ only in case ("A.ZEL" and "a.zel"), the first in byte order
// is the file: every service follows this one rule, whatever spelling a path uses, so a save,
// the browser's listing, a load and a delete all reach the same host file.
std::map<std::string, std::string> host_names_by_dos_name(const std::filesystem::path& dir);

struct Drive {
  std::filesystem::path folder;        // absolute host folder standing for the root
  bool create_on_demand = false;       // a default folder, made the first time it is needed
  std::vector<std::string> directory;  // current directory below the root, in DOS spelling
};

// Where a DOS path leads.
struct Location {
  char drive = 0;
  std::filesystem::path root;  // the drive's folder, symbolic links resolved
  std::vector<std::string>
      steps;                   // from the root: DOS spelling of existing steps, typed spelling of the rest
  std::filesystem::path host;  // the host path; existing steps under their host spelling
  bool exists = false;
};

class DriveTable {
 public:
  // The program's drives, read from the environment on first use.
  static DriveTable& instance();
  void load();

  char current() const { return current_; }
  Error set_current(char letter);
  Drive* drive(char letter);
  std::string dos_form(char letter);

  Error locate(std::string_view path, Location& out);
  Error locate(const PathText& path, Location& out);
  // True when `host`, with its symbolic links resolved, lies within the drive folder `root`.
  static bool inside(const std::filesystem::path& root, const std::filesystem::path& host);

 private:
  std::optional<std::filesystem::path> root_of(Drive& drive);
  std::array<std::optional<Drive>, 26> drives_;
  char current_ = 0;
};

}  // namespace platform::dos
