// Find first / find next over a directory of a DOS drive.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>
#include <map>

#include "dos_name.h"
#include "drive_table.h"
#include "host_file.h"
#include "platform/dosfiles.h"

namespace fs = std::filesystem;

namespace platform::dos {
namespace {

constexpr int kFirstDosYear = 1980;
constexpr int kLastDosYear = 2107;

void set_timestamp(DirEntry& entry, std::time_t when) {
  std::tm local = host_file::local_time(when);
  int year = local.tm_year + 1900;
  if (year < kFirstDosYear) {
    entry.date = (1 << 5) | 1;  // 1 January 1980, the earliest date DOS can hold
    entry.time = 0;
    return;
  }
  year = std::min(year, kLastDosYear);
  // 15 March 2024 gives 44 << 9 | 3 << 5 | 15 = 22639. Seven bits hold the year, so 127, for 2107,
  // is the largest that fits; hence the clamp above.
  entry.date =
      static_cast<std::uint16_t>((year - kFirstDosYear) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  // Seconds are halved to fit five bits: 13:45:31 becomes 13 << 11 | 45 << 5 | 15 = 28079, which
  // reads back as 13:45:30.
  entry.time = static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
}

// An empty result means "leave it out": an entry that vanishes between the listing and this call
// is skipped and does not end the search.
std::optional<DirEntry> describe(const std::string& name, const fs::path& host) {
  std::error_code ec;
  fs::file_status status = fs::status(host, ec);
  if (ec) return std::nullopt;
  DirEntry entry;
  entry.name = name;
  if (fs::is_directory(status)) {
    entry.attributes = attribute::kDirectory;
  } else if (fs::is_regular_file(status)) {
    entry.attributes = attribute::kArchive;
    if ((status.permissions() & fs::perms::owner_write) == fs::perms::none)
      entry.attributes |= attribute::kReadOnly;
    constexpr auto kLargest = std::numeric_limits<std::uint32_t>::max();
    std::uintmax_t size = fs::file_size(host, ec);
    if (ec) return std::nullopt;
    // Larger files are reported as 4294967295 bytes; a bare cast would wrap and show a file of
    // exactly 4 GiB as empty.
    entry.size = static_cast<std::uint32_t>(std::min<std::uintmax_t>(size, kLargest));
  } else {
    return std::nullopt;  // devices, pipes and sockets are not DOS files
  }
  fs::file_time_type modified = fs::last_write_time(host, ec);
  if (ec) return std::nullopt;
  set_timestamp(entry, std::chrono::system_clock::to_time_t(
                           std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                               std::chrono::file_clock::to_sys(modified))));
  return entry;
}

bool admitted(const DirEntry& entry, std::uint8_t mask) {
  constexpr std::uint8_t kNeedsMask = attribute::kHidden | attribute::kSystem | attribute::kDirectory;
  // Hidden, system and directory entries need their bit in mask; read-only and archive never keep
  // an entry out. With mask 0 a directory is dropped.
  return (entry.attributes & kNeedsMask & ~mask) == 0;
}

// The DOS entries of a host directory, one per DOS name, in name order.
std::vector<DirEntry> read_directory(const Location& dir) {
  const std::map<std::string, std::string> by_dos_name = host_names_by_dos_name(dir.host);
  std::vector<DirEntry> entries;
  for (const auto& [dos_name, host_name] : by_dos_name) {
    fs::path host = dir.host / host_name;
    // locate refuses paths that leave the drive, so a link leading outside is not listed either.
    if (!DriveTable::inside(dir.root, host)) continue;
    if (auto entry = describe(dos_name, host)) entries.push_back(std::move(*entry));
  }
  return entries;
}

}  // namespace

Error find_first(std::string_view pattern, std::uint8_t mask, FindData& found) {
  // Cleared before anything can fail, so that find_next after a failed search finds no entries of
  // an earlier one.
  found.pending_.clear();
  found.next_ = 0;
  PathText path = split_path(pattern);
  if (path.steps.empty()) return Error::not_found;
  // Wildcards work in the last step only. The steps before it go through locate, where is_dos_name
  // refuses '*' and '?'.
  std::optional<NamePattern> names = NamePattern::parse(path.steps.back());
  path.steps.pop_back();
  if (!names) return Error::not_found;

  Location dir;
  if (Error e = DriveTable::instance().locate(path, dir); e != Error::ok) return e;
  std::error_code ec;
  if (!dir.exists || !fs::is_directory(dir.host, ec)) return Error::not_found;

  std::vector<DirEntry> candidates;
  if (!dir.steps.empty()) {
    // A subdirectory lists itself and its parent first.
    for (const char* name : {".", ".."}) {
      auto host = name == std::string_view(".") ? dir.host : dir.host.parent_path();
      if (auto entry = describe(name, host)) candidates.push_back(std::move(*entry));
    }
  }
  for (DirEntry& entry : read_directory(dir)) candidates.push_back(std::move(entry));
  // "." and ".." pass the same test as the rest, so they too appear only when mask includes
  // directories.
  for (DirEntry& entry : candidates)
    if (admitted(entry, mask) && names->matches(entry.name)) found.pending_.push_back(std::move(entry));
  if (found.pending_.empty()) return Error::not_found;
  return find_next(found);
}

Error find_next(FindData& found) {
  if (found.next_ >= found.pending_.size()) return Error::no_more_files;
  // Only the DirEntry part of found is overwritten; the list and the position stay. The list was
  // taken by find_first, so files made since then do not appear.
  static_cast<DirEntry&>(found) = found.pending_[found.next_++];
  return Error::ok;
}

}  // namespace platform::dos
