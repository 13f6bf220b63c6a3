// The host file calls on Windows. The C runtime's text mode is DOS's own: "\r\n" lines, and a
// Ctrl-Z that ends the text.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "host_file.h"

namespace fs = std::filesystem;

namespace platform::dos::host_file {

namespace {
// The errno of what Windows said last, for the DOS error classes.
void set_errno_from_last_error() {
  switch (::GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      errno = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      errno = EACCES;
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      errno = EEXIST;
      break;
    default:
      errno = EIO;
      break;
  }
}
}  // namespace

// Windows runs a file by its name, whatever its permissions: `runnable` changes nothing.
int open(const fs::path& path, int flags, bool) {
  return ::_wopen(path.c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

int close(int fd) { return ::_close(fd); }

std::FILE* stream(int fd, const char* mode, bool text) {
  if (text) ::_setmode(fd, _O_TEXT);
  std::string with_kind = std::string(mode) + (text ? "t" : "b");
  std::FILE* file = ::_fdopen(fd, with_kind.c_str());
  if (file == nullptr) {
    int err = errno;
    ::_close(fd);
    errno = err;
  }
  return file;
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    int written =
        ::_write(fd, bytes.data(), static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30)));
    if (written < 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// A file Windows lets the program replace is writable; read-only is its only permission, so
// the new file keeps what the old one had.
bool make_durable(int fd, const std::optional<fs::perms>&) { return ::_commit(fd) == 0; }

bool rename_replacing(const fs::path& scratch, const fs::path& target) {
  if (::MoveFileExW(scratch.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  set_errno_from_last_error();
  return false;
}

// Without MOVEFILE_REPLACE_EXISTING a name in use is refused.
bool rename_keeping(const fs::path& scratch, const fs::path& target) {
  if (::MoveFileExW(scratch.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  set_errno_from_last_error();
  return false;
}

// MOVEFILE_WRITE_THROUGH has put the new name on the disk.
void flush_directory(const fs::path&) {}

// Windows runs a file by its name.
void make_runnable(int) {}

// Windows checks the rights when the file is made.
int may_create_in(const fs::path&) { return 0; }

unsigned long process_id() { return ::GetCurrentProcessId(); }

// The real drive of that letter, when Windows has one.
namespace {
// The folder that holds the running program.
std::optional<fs::path> program_folder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return std::nullopt;
    if (length < name.size()) return fs::path(name.substr(0, length)).parent_path();
    name.resize(name.size() * 2);
  }
}
}  // namespace

std::optional<Drive> default_drive(char letter) {
  // A: is the installation floppy the programs were written for. Here the disk is a folder (the
  // unzipped download), and INSTALL.EXE, the program that reads it, runs from it.
  if (letter == 'A') {
    if (std::optional<fs::path> folder = program_folder()) return Drive{*folder, false, {}};
    return std::nullopt;
  }
  if (letter < 'A' || letter > 'Z' || (::GetLogicalDrives() & (1u << (letter - 'A'))) == 0)
    return std::nullopt;
  return Drive{fs::path(std::string{letter, ':', '\\'}), false, {}};
}

bool mappable(char letter) { return letter >= 'A' && letter <= 'Z'; }

std::tm local_time(std::time_t when) {
  std::tm local{};
  ::localtime_s(&local, &when);
  return local;
}

}  // namespace platform::dos::host_file
