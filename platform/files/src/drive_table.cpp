/*
 * Maps drive letters to host folders and turns DOS paths into host paths inside those folders.
 * load fills the table from the environment or the host's defaults and picks the start drive;
 * instance does this once and then hands out the same table, so the current drive and directories
 * are shared by its callers. locate first settles the steps as DOS text, then finds the host
 * spelling of each, and last checks that no link led outside. drive returns a pointer into the
 * table, which must not be kept across load.
 */
#include "drive_table.h"

#include <algorithm>
#include <cstdlib>

#include "dos_name.h"
#include "host_file.h"

namespace fs = std::filesystem;

namespace platform::dos {
namespace {

// The first letter the start directory may get when no drive holds it.
constexpr char kStartDrive = 'D';

// The folder ZEL_DRIVE_<letter> names, or the host's default for the letter.
std::optional<Drive> configured_drive(char letter) {
  if (!host_file::mappable(letter)) return std::nullopt;
  const std::string variable = std::string("ZEL_DRIVE_") + letter;
  const char* value = std::getenv(variable.c_str());
  std::error_code ec;
  // Made absolute now, so that a later change of the process's own directory does not move the
  // drive. A variable that is set but empty counts as unset.
  if (value != nullptr && *value != '\0') return Drive{fs::absolute(fs::path(value), ec), false, {}};
  return host_file::default_drive(letter);
}

// The host spelling of `step` in `dir`, by the one rule of host_names_by_dos_name.
std::optional<std::string> host_spelling(const fs::path& dir, const std::string& step) {
  std::map<std::string, std::string> names = host_names_by_dos_name(dir);
  auto found = names.find(fold_case(step));
  if (found == names.end()) return std::nullopt;
  return found->second;
}

// The steps from `root` down to `dir` in DOS spelling, when every one is a DOS name.
std::optional<std::vector<std::string>> dos_steps_below(const fs::path& root, const fs::path& dir) {
  if (!DriveTable::inside(root, dir)) return std::nullopt;
  std::vector<std::string> steps;
  for (const fs::path& step : dir.lexically_relative(root)) {
    if (step == ".") continue;
    if (!is_dos_name(step.string())) return std::nullopt;
    steps.push_back(fold_case(step.string()));
  }
  return steps;
}

}  // namespace

std::map<std::string, std::string> host_names_by_dos_name(const fs::path& dir) {
  std::map<std::string, std::string> names;
  std::error_code ec;
  // A directory that cannot be opened gives an empty map, so its names look missing and no error
  // is reported.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
    std::string name = entry.path().filename().string();
    if (!is_dos_name(name)) continue;
    auto [it, added] = names.emplace(fold_case(name), name);
    if (!added && name < it->second) it->second = name;
  }
  return names;
}

DriveTable& DriveTable::instance() {
  static DriveTable table = [] {
    DriveTable loaded;
    loaded.load();
    return loaded;
  }();
  return table;
}

void DriveTable::load() {
  drives_ = {};
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    drives_[static_cast<std::size_t>(letter - 'A')] = configured_drive(letter);

  std::error_code ec;
  fs::path start = fs::weakly_canonical(fs::current_path(ec), ec);
  // The deepest drive folder that holds the start directory under DOS names is the start drive.
  std::size_t best_depth = 0;
  current_ = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    Drive* candidate = drive(letter);
    if (candidate == nullptr) continue;
    fs::path root = fs::canonical(candidate->folder, ec);
    if (ec) continue;
    auto steps = dos_steps_below(root, start);
    std::size_t depth = static_cast<std::size_t>(std::distance(root.begin(), root.end()));
    // With A on /home/u (depth 3) and C on /home/u/zel (depth 4), a start in /home/u/zel/dati
    // makes C current, in DATI. On equal depth the earlier letter stays.
    if (steps && depth > best_depth) {
      best_depth = depth;
      candidate->directory = *steps;
      current_ = letter;
    }
  }
  // Runs only while no drive has been chosen. The start directory becomes the root of the first
  // free letter from D on; if none is free, current_ stays 0 and a path without a letter gets
  // invalid_drive.
  for (char letter = kStartDrive; current_ == 0 && letter <= 'Z'; ++letter) {
    if (drive(letter) != nullptr) continue;
    drives_[static_cast<std::size_t>(letter - 'A')] = Drive{start, false, {}};
    current_ = letter;
  }
}

Drive* DriveTable::drive(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return nullptr;
  auto& slot = drives_[static_cast<std::size_t>(letter - 'A')];
  return slot ? &*slot : nullptr;
}

Error DriveTable::set_current(char letter) {
  if (drive(letter) == nullptr) return Error::invalid_drive;
  // Clearing bit 0x20 turns 'c' (0x63) into 'C' (0x43). This holds for letters only, which the
  // check above has ensured.
  current_ = static_cast<char>(letter & ~0x20);
  return Error::ok;
}

std::string DriveTable::dos_form(char letter) {
  std::string text{static_cast<char>(letter & ~0x20), ':', '\\'};
  if (Drive* d = drive(letter)) {
    for (std::size_t i = 0; i < d->directory.size(); ++i) {
      if (i > 0) text += '\\';
      text += d->directory[i];
    }
  }
  return text;
}

std::optional<fs::path> DriveTable::root_of(Drive& d) {
  std::error_code ec;
  if (d.create_on_demand) fs::create_directories(d.folder, ec);
  fs::path root = fs::canonical(d.folder, ec);
  if (ec || !fs::is_directory(root, ec)) return std::nullopt;
  return root;
}

bool DriveTable::inside(const fs::path& root, const fs::path& host) {
  std::error_code ec;
  // A link that leads nowhere could only make a file wherever it points.
  if (fs::is_symlink(fs::symlink_status(host, ec)) && !fs::exists(host, ec)) return false;
  fs::path resolved = fs::weakly_canonical(host, ec);
  if (ec) return false;
  // Whole path steps are compared, not characters, so /dos/cd is not inside /dos/c. root must
  // already be canonical, as root_of returns it.
  auto [root_end, host_end] = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
  return root_end == root.end();
}

Error DriveTable::locate(std::string_view path, Location& out) {
  if (path.empty()) return Error::not_found;
  return locate(split_path(path), out);
}

Error DriveTable::locate(const PathText& path, Location& out) {
  out = Location{};
  out.drive = path.drive != 0 ? path.drive : current_;
  Drive* d = drive(out.drive);
  if (d == nullptr) return Error::invalid_drive;
  auto root = root_of(*d);
  if (!root) return Error::not_found;
  out.root = *root;

  if (!path.from_root) out.steps = d->directory;
  for (std::string_view step : path.steps) {
    if (step == ".") continue;
    if (step == "..") {
      if (out.steps.empty()) return Error::not_found;  // nothing lies above a drive's root
      // Steps cancel as text before the host is looked at, so "nosuch\..\a.zel" reaches a.zel even
      // when nosuch does not exist.
      out.steps.pop_back();
      continue;
    }
    if (!is_dos_name(step)) return Error::not_found;
    out.steps.emplace_back(step);
  }

  out.host = out.root;
  out.exists = true;
  for (std::string& step : out.steps) {
    std::optional<std::string> spelling;
    if (out.exists) spelling = host_spelling(out.host, step);
    if (spelling) {
      out.host /= *spelling;
      step = fold_case(*spelling);
    } else {
      // From the first missing step on, nothing more is looked up; the typed spelling goes into
      // the host path, where a new file can then be made.
      out.exists = false;
      out.host /= step;
    }
  }
  // Even without ".." a symbolic link among the steps can lead out of the drive, so the finished
  // path is checked as a whole.
  return inside(out.root, out.host) ? Error::ok : Error::not_found;
}

}  // namespace platform::dos
