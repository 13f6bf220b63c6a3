// The host file calls on POSIX (Linux).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host_file.h"
#include "text_stream.h"

namespace fs = std::filesystem;

namespace platform::dos::host_file {

int open(const fs::path& path, int flags, bool runnable) {
  return ::open(path.c_str(), flags | O_CLOEXEC, runnable ? 0777 : 0666);
}

int close(int fd) { return ::close(fd); }

std::FILE* stream(int fd, const char* mode, bool text) {
  if (text) return open_text_stream(fd, mode);
  std::FILE* file = ::fdopen(fd, mode);
  if (file == nullptr) {
    int err = errno;
    ::close(fd);
    errno = err;
  }
  return file;
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

bool make_durable(int fd, const std::optional<fs::perms>& like) {
  if (like && ::fchmod(fd, static_cast<mode_t>(*like & fs::perms::mask)) != 0) return false;
  return ::fsync(fd) == 0;
}

// A crash just after a rename must not bring the old name back, or leave none.
void flush_directory(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool rename_replacing(const fs::path& scratch, const fs::path& target) {
  return ::rename(scratch.c_str(), target.c_str()) == 0;
}

// A link refuses a name in use; the scratch name stays a second name of the file until the
// caller removes it.
bool rename_keeping(const fs::path& scratch, const fs::path& target) {
  if (::link(scratch.c_str(), target.c_str()) == 0) return true;
  // A filesystem without hard links (a FAT memory stick as a drive) renames instead, still
  // refusing a name in use.
  if (errno != EPERM && errno != EOPNOTSUPP) return false;
  return ::renameat2(AT_FDCWD, scratch.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
}

// Whoever may read it may run it.
void make_runnable(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return;
  mode_t readable = info.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
  constexpr int kReadToRun = 2;  // each read bit sits two places above its run bit
  ::fchmod(fd, (info.st_mode & 07777) | (readable >> kReadToRun));
}

// The rights of the program itself, as the create will use them.
int may_create_in(const fs::path& dir) {
  return ::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

unsigned long process_id() { return static_cast<unsigned long>(::getpid()); }

namespace {
std::optional<fs::path> environment_path(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return fs::path(value);
}
}  // namespace

// A and C, in folders of the user's own: $XDG_DATA_HOME/zel/a and c, else under
// ~/.local/share/zel, made the first time they are needed.
std::optional<Drive> default_drive(char letter) {
  if (!mappable(letter)) return std::nullopt;
  const char name[] = {static_cast<char>(letter - 'A' + 'a'), '\0'};
  if (auto xdg = environment_path("XDG_DATA_HOME"); xdg && xdg->is_absolute())
    return Drive{*xdg / "zel" / name, true, {}};
  if (auto home = environment_path("HOME")) return Drive{*home / ".local" / "share" / "zel" / name, true, {}};
  return std::nullopt;
}

bool mappable(char letter) { return letter == 'A' || letter == 'C'; }

std::tm local_time(std::time_t when) {
  std::tm local{};
  ::localtime_r(&when, &local);
  return local;
}

}  // namespace platform::dos::host_file
