#include "drive_table.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>

#include "dos_name.h"

namespace fs = std::filesystem;

namespace platform::dos {
namespace {

constexpr char kStartDrive = 'D';

std::optional<fs::path> environment_path(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return fs::path(value);
}

// Where the default drive folders live: $XDG_DATA_HOME/zel, else ~/.local/share/zel.
std::optional<fs::path> default_base() {
  if (auto xdg = environment_path("XDG_DATA_HOME"); xdg && xdg->is_absolute()) return *xdg / "zel";
  if (auto home = environment_path("HOME")) return *home / ".local" / "share" / "zel";
  return std::nullopt;
}

std::optional<Drive> configured_drive(const char* variable, const char* default_name) {
  std::error_code ec;
  if (auto folder = environment_path(variable)) return Drive{fs::absolute(*folder, ec), false, {}};
  if (auto base = default_base()) return Drive{*base / default_name, true, {}};
  return std::nullopt;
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
    if (!is_dos_name(step.native())) return std::nullopt;
    steps.push_back(fold_case(step.native()));
  }
  return steps;
}

}  // namespace

std::map<std::string, std::string> host_names_by_dos_name(const fs::path& dir) {
  std::map<std::string, std::string> names;
  DIR* stream = ::opendir(dir.c_str());
  if (stream == nullptr) return names;
  while (const dirent* entry = ::readdir(stream)) {
    std::string name = entry->d_name;
    if (!is_dos_name(name)) continue;
    auto [it, added] = names.emplace(fold_case(name), name);
    if (!added && name < it->second) it->second = name;
  }
  ::closedir(stream);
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
  drives_['A' - 'A'] = configured_drive("ZEL_DRIVE_A", "a");
  drives_['C' - 'A'] = configured_drive("ZEL_DRIVE_C", "c");

  std::error_code ec;
  fs::path start = fs::weakly_canonical(fs::current_path(ec), ec);
  // The deepest drive folder that holds the start directory under DOS names is the start drive.
  std::size_t best_depth = 0;
  current_ = 0;
  for (char letter : {'A', 'C'}) {
    Drive* candidate = drive(letter);
    if (candidate == nullptr) continue;
    fs::path root = fs::canonical(candidate->folder, ec);
    if (ec) continue;
    auto steps = dos_steps_below(root, start);
    std::size_t depth = static_cast<std::size_t>(std::distance(root.begin(), root.end()));
    if (steps && depth > best_depth) {
      best_depth = depth;
      candidate->directory = *steps;
      current_ = letter;
    }
  }
  if (current_ == 0) {
    drives_[kStartDrive - 'A'] = Drive{start, false, {}};
    current_ = kStartDrive;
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
      out.exists = false;
      out.host /= step;
    }
  }
  return inside(out.root, out.host) ? Error::ok : Error::not_found;
}

}  // namespace platform::dos
