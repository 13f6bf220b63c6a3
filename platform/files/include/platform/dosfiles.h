#pragma once
// The DOS file services the programs use, on host folders that stand for DOS drives.
//
// Drives:
// - A: the folder named by ZEL_DRIVE_A; without it $XDG_DATA_HOME/zel/a, or ~/.local/share/zel/a
//   when XDG_DATA_HOME is unset. The default folder is created the first time the drive is used.
// - C: likewise ZEL_DRIVE_C, default $XDG_DATA_HOME/zel/c or ~/.local/share/zel/c.
//   A folder named explicitly is never created: a missing one is a drive whose paths are not found.
// - The program starts in the host directory it was started in. When that directory lies inside
//   the folder of A or C and every step below the drive's folder is a DOS name, the program starts
//   on that drive in that directory ("C:\ZEL"). Otherwise the start directory becomes the root of
//   drive D ("D:\"), so the program works where it was started and never above it.
// - Every other letter is an invalid drive.
//
// Names: DOS paths take an optional drive letter ("c:"), '\' or '/' between steps, "." and "..".
// Repeated separators count as one. A path can never climb above its drive's root ("..", or a
// host symbolic link that leads outside the drive's folder): such a path is not found. Lookups
// ignore case, as DOS does; a new file or directory gets the name as typed. Where host names
// differ only in case ("A.ZEL" and "a.zel"), the first in byte order is the file, for every
// service and whatever the spelling of the path; the others are not reached. Host names that are
// not 8.3 names (too long, a leading '.', characters DOS does not allow) do not exist for these
// services: find skips them and no DOS path reaches them. Host dotfiles are therefore never listed,
// whatever the attribute mask; no entry ever carries the hidden, system or volume-label attribute.
//
// Attributes: directories carry kDirectory; regular files carry kArchive, plus kReadOnly when the
// host file has no owner write permission. A read-only file cannot be opened for writing or
// deleted, whoever runs the program. A file named .EXE or .COM that is made new or written anew
// (create_new_file, open_file with "w") gets the host's run permission, so that a program a DOS
// program copies runs where it was copied to, also over an older file of the same name.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform::dos {

// The outcomes the screens tell apart; every host failure falls into one of them.
enum class Error {
  ok = 0,
  not_found,      // no such file, directory or drive path (also a path that leaves its drive)
  access_denied,  // refused: read-only, a directory where a file is meant, an existing directory
  file_exists,    // a new file was asked for and the name is taken
  no_more_files,  // find_next has returned every matching entry
  invalid_drive,  // a drive letter with no folder behind it
  other,          // any other host failure (a full disk, an I/O error)
};

// The error class of a host errno value, and of a host error code (std::filesystem's).
Error error_from_errno(int err);
Error error_from_code(const std::error_code& code);

namespace attribute {
constexpr std::uint8_t kReadOnly = 0x01;
constexpr std::uint8_t kHidden = 0x02;
constexpr std::uint8_t kSystem = 0x04;
constexpr std::uint8_t kVolumeLabel = 0x08;
constexpr std::uint8_t kDirectory = 0x10;
constexpr std::uint8_t kArchive = 0x20;
}  // namespace attribute

// One directory entry as DOS reports it.
struct DirEntry {
  std::string name;  // 8.3, upper case, as DOS shows it ("CONFIG.ZEL", "..")
  std::uint8_t attributes = 0;
  std::uint32_t size = 0;  // bytes; 0 for directories
  std::uint16_t date = 0;  // DOS packed date of the last change: (year-1980)<<9 | month<<5 | day
  std::uint16_t time = 0;  // DOS packed time: hour<<11 | minute<<5 | second/2
};

// The entry a search has reached, and the matches it has still to return.
struct FindData : DirEntry {
 private:
  std::vector<DirEntry> pending_;
  std::size_t next_ = 0;
  friend Error find_first(std::string_view, std::uint8_t, FindData&);
  friend Error find_next(FindData&);
};

// Lists the entries that match `pattern` ("*.ZEL", "*.*", "C:\ZEL\*.*"; '*' and '?' in the last
// step, matched as DOS matches 8.3 names, ignoring case). An entry is returned when its directory
// attribute is in `mask` or it is not a directory; read-only and archive never hold an entry back,
// so mask 0 lists the ordinary files. Subdirectories list "." and ".." first, as DOS does; the
// rest follow in name order. Fills `found` with the first match; not_found when nothing matches.
Error find_first(std::string_view pattern, std::uint8_t mask, FindData& found);
// The next match of the same search, or no_more_files.
Error find_next(FindData& found);

// The current drive letter ('A', 'C' or 'D') and the current directory of that drive, in DOS
// form: "C:\" for a root, "C:\ZEL\DATI" below it.
char current_drive();
std::string current_directory();
// Makes `letter` (either case) the current drive; invalid_drive when it has no folder.
Error set_current_drive(char letter);
// Changes the current directory of the drive the path names (the current drive when it names
// none), as DOS does: "a:\file" changes drive A's directory but leaves the current drive alone.
// A path that is not an existing directory is not found and changes nothing.
Error change_directory(std::string_view path);
// Makes a directory; access_denied when the name already exists, as DOS reports it.
Error make_directory(std::string_view path);

// Creates an empty file that must not exist yet (file_exists when it does, access_denied when
// the name is a directory) and closes it.
Error create_new_file(std::string_view path);
// What create_new_file would answer for `path`, without making anything: ok when the name is
// free in a directory the program may write in.
Error check_new_file(std::string_view path);
// Makes a new file `path` holding `bytes`, with create-new semantics, and takes the name only
// once the content is whole: the bytes go to a new host file in the same directory (under a
// name no DOS path reaches), are flushed to the disk, and only then is that file linked under
// the name. A program killed on the way (a power cut included) leaves no file under the name.
// file_exists when the name is taken, also by a file that took it while the bytes were written
// (that file is left alone); on any failure nothing is left behind.
Error create_file(std::string_view path, std::span<const std::uint8_t> bytes);
// Opens a file with a C mode ("rb", "r+b", "w+b", "at", ...). Binary modes pass bytes unchanged;
// text modes (no 'b') write each "\n" as "\r\n" and read "\r\n" as "\n" up to a Ctrl-Z, as DOS
// text files are, and cannot seek. Null on failure, with the reason in `error` when given.
std::FILE* open_file(std::string_view path, std::string_view mode, Error* error = nullptr);
// Makes `bytes` the whole content of the file `path`, never leaving a half-written file under
// that name: the bytes go to a new host file in the same directory (under a name no DOS path
// reaches), are flushed to the disk, and only then does it take the place of the old file, in
// one step, keeping the old file's permissions. On any failure the old file (or the absence of
// one) is left exactly as it was and the new file is removed. Refused like an open for writing:
// access_denied for a read-only file or a directory, not_found when the directory is missing.
Error replace_file(std::string_view path, std::span<const std::uint8_t> bytes);
// Deletes a file: not_found when missing, access_denied for a directory or a read-only file.
Error delete_file(std::string_view path);
// Cuts a file back to its first `size` bytes, as DOS does for a write of no bytes at that
// position (a file already that short is left as it is): not_found when missing, access_denied
// for a directory or a read-only file.
Error truncate_file(std::string_view path, std::uint32_t size);
// True when the path names an existing file or directory.
bool file_exists(std::string_view path);
// True when `a` and `b` spell the same name: DOS names ignore the case of their letters
// ("CARICA.ZEL", "carica.zel"), and so do their extensions.
bool same_name(std::string_view a, std::string_view b);

// The host path a DOS path stands for (existing entries under their host spelling), or the error
// that any service given this path would report.
Error host_path(std::string_view path, std::filesystem::path& out);
// The host folder behind a drive letter, when it has one.
std::optional<std::filesystem::path> drive_folder(char letter);

// For the programs, once at start: takes the drive folders and the start directory now. Drive D
// is the start directory by its path, so a folder removed and made again under the same path
// before the first file operation is still drive D. Installs the fatal signals
// (platform/fatal_signals.h), so that a scratch file never outlives the program and a write past
// the host's file-size limit is a failed write.
void start_drives();
// Reads the drive folders from the environment and the start directory from the host again,
// forgetting every current directory (tests that set the environment call it).
void reload_drives();

}  // namespace platform::dos
