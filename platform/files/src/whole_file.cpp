// Writing a file's whole content so that no failure leaves it half written, and no name is
// taken before its content is complete: the bytes go to a scratch file in the same directory,
// under a name no DOS path reaches, and only a whole, flushed scratch file takes the name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "drive_table.h"
#include "new_file.h"
#include "platform/dosfiles.h"
#include "platform/fatal_signals.h"

namespace fs = std::filesystem;

namespace platform::dos {
namespace {

constexpr int kNameAttempts = 100;

// A name in `dir` that no DOS path reaches (DOS names never start with '.'), unique to this
// process and call.
fs::path scratch_name(const fs::path& dir) {
  static std::atomic<unsigned> counter{0};
  return dir / (".zel-new-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
}

// Creates the scratch file; -1 with errno set when none could be made.
int create_scratch(const fs::path& dir, mode_t permissions, fs::path& made) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    made = scratch_name(dir);
    int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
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

// The new name is on the disk only once the directory itself is: a crash just after it must
// not bring the old name back, or leave none. Best effort: the file's own content is already
// safe.
void flush_directory(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// How the whole scratch file takes its name: 0, or -1 with errno set.
using PutInPlace = int (*)(const char* scratch, const char* target);

// Writes `bytes` to a scratch file in the directory of `target`, flushes it, and lets `put`
// give it the name `target`. `replaced`: the file replaced, whose permissions the new content
// keeps; null for a new file, which gets `permissions`.
// Whatever fails, the scratch file goes, also when a fatal signal ends the program meanwhile.
Error write_whole(const fs::path& target, std::span<const std::uint8_t> bytes, mode_t permissions,
                  const struct stat* replaced, PutInPlace put) {
  const fs::path dir = target.parent_path();
  fs::path scratch;
  int fd = create_scratch(dir, permissions, scratch);
  if (fd < 0) return error_from_errno(errno);
  fatal_signals::Slot scratch_slot = fatal_signals::remove_on_signal(scratch.native());
  Error result = Error::ok;
  if (!write_all(fd, bytes) || (replaced != nullptr && ::fchmod(fd, replaced->st_mode & 07777) != 0) ||
      ::fsync(fd) != 0)
    result = error_from_errno(errno);
  if (::close(fd) != 0 && result == Error::ok) result = error_from_errno(errno);
  if (result == Error::ok && put(scratch.c_str(), target.c_str()) != 0) result = error_from_errno(errno);
  // After a link the scratch name is a second name of the new file; after a rename it is gone.
  ::unlink(scratch.c_str());
  fatal_signals::release(scratch_slot);
  if (result != Error::ok) return result;
  flush_directory(dir);
  return Error::ok;
}

// Gives the scratch file the name `target` unless something holds that name already.
int link_without_replacing(const char* scratch, const char* target) {
  if (::link(scratch, target) == 0) return 0;
  // A filesystem without hard links (a FAT memory stick as a drive) renames instead, still
  // refusing a name in use.
  if (errno != EPERM && errno != EOPNOTSUPP) return -1;
  return ::renameat2(AT_FDCWD, scratch, AT_FDCWD, target, RENAME_NOREPLACE);
}

}  // namespace

Error replace_file(std::string_view path, std::span<const std::uint8_t> bytes) {
  Location where;
  if (Error e = DriveTable::instance().locate(path, where); e != Error::ok) return e;
  if (where.steps.empty()) return Error::access_denied;
  if (!where.exists) return write_whole(where.host, bytes, new_file_permissions(where), nullptr, ::rename);

  // The file that is replaced: the host file itself, also when a link inside the drive leads
  // to it, so the link stays a link.
  std::error_code ec;
  const fs::path target = fs::canonical(where.host, ec);
  struct stat old_info {};
  if (ec || ::stat(target.c_str(), &old_info) != 0) return Error::not_found;
  if (!S_ISREG(old_info.st_mode) || (old_info.st_mode & S_IWUSR) == 0) return Error::access_denied;
  return write_whole(target, bytes, new_file_permissions(where), &old_info, ::rename);
}

Error create_file(std::string_view path, std::span<const std::uint8_t> bytes) {
  Location where;
  if (Error e = DriveTable::instance().locate(path, where); e != Error::ok) return e;
  if (Error e = check_new_name(where); e != Error::ok) return e;
  // A file that took the name meanwhile keeps it (file_exists).
  Error result = write_whole(where.host, bytes, new_file_permissions(where), nullptr, link_without_replacing);
  if (result != Error::ok) return result;
  // A file whose name differs from ours only in case, made meanwhile, would hide ours from
  // every service; the name was taken first.
  Location now;
  if (DriveTable::instance().locate(path, now) == Error::ok && now.host != where.host) {
    ::unlink(where.host.c_str());
    return Error::file_exists;
  }
  return Error::ok;
}

}  // namespace platform::dos
