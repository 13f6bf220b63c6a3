// Replacing a file's whole content so that no failure leaves it half written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "drive_table.h"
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
int create_scratch(const fs::path& dir, fs::path& made) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    made = scratch_name(dir);
    int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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

// The rename is on the disk only once the directory itself is: a crash just after it must
// not bring the old name back pointing at nothing. Best effort: the file's own content is
// already safe.
void flush_directory(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Error replace_file(std::string_view path, std::span<const std::uint8_t> bytes) {
  Location where;
  if (Error e = DriveTable::instance().locate(path, where); e != Error::ok) return e;
  if (where.steps.empty()) return Error::access_denied;

  // The file that is replaced: the host file itself, also when a link inside the drive leads
  // to it, so the link stays a link.
  fs::path target = where.host;
  struct stat old_info {};
  bool replaces = false;
  if (where.exists) {
    std::error_code ec;
    target = fs::canonical(where.host, ec);
    if (ec || ::stat(target.c_str(), &old_info) != 0) return Error::not_found;
    if (!S_ISREG(old_info.st_mode) || (old_info.st_mode & S_IWUSR) == 0) return Error::access_denied;
    replaces = true;
  }
  fs::path dir = target.parent_path();
  struct stat dir_info;
  if (::stat(dir.c_str(), &dir_info) != 0 || !S_ISDIR(dir_info.st_mode)) return Error::not_found;

  fs::path scratch;
  int fd = create_scratch(dir, scratch);
  if (fd < 0) return error_from_errno(errno);
  // A program killed before the rename takes its scratch file with it.
  fatal_signals::Slot scratch_slot = fatal_signals::remove_on_signal(scratch.native());
  Error result = Error::ok;
  if (!write_all(fd, bytes) || (replaces && ::fchmod(fd, old_info.st_mode & 07777) != 0) || ::fsync(fd) != 0)
    result = error_from_errno(errno);
  if (::close(fd) != 0 && result == Error::ok) result = error_from_errno(errno);
  if (result == Error::ok && ::rename(scratch.c_str(), target.c_str()) != 0) result = error_from_errno(errno);
  if (result != Error::ok) ::unlink(scratch.c_str());
  fatal_signals::release(scratch_slot);
  if (result != Error::ok) return result;
  flush_directory(dir);
  return Error::ok;
}

}  // namespace platform::dos
