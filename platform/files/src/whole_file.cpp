// Writing a file's whole content so that no failure leaves it half written, and no name is
// taken before its content is complete: the bytes go to a scratch file in the same directory,
// under a name no DOS path reaches, and only a whole, flushed scratch file takes the name.
#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "drive_table.h"
#include "host_file.h"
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
  return dir / (".zel-new-" + std::to_string(host_file::process_id()) + "-" + std::to_string(counter++));
}

// Creates the scratch file; -1 with errno set when none could be made.
int create_scratch(const fs::path& dir, bool runnable, fs::path& made) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    made = scratch_name(dir);
    int fd = host_file::open(made, O_WRONLY | O_CREAT | O_EXCL, runnable);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// How the whole scratch file takes its name: true, or false with errno set.
using PutInPlace = bool (*)(const fs::path& scratch, const fs::path& target);

// Writes `bytes` to a scratch file in the directory of `target`, flushes it, and lets `put`
// give it the name `target`. `replaced`: the permissions of the file replaced, which the new
// content keeps; none for a new file, which is runnable when `runnable`.
// Whatever fails, the scratch file goes, also when a fatal signal ends the program meanwhile.
Error write_whole(const fs::path& target, std::span<const std::uint8_t> bytes, bool runnable,
                  const std::optional<fs::perms>& replaced, PutInPlace put) {
  const fs::path dir = target.parent_path();
  fs::path scratch;
  int fd = create_scratch(dir, runnable, scratch);
  if (fd < 0) return error_from_errno(errno);
  const std::u8string scratch_text = scratch.u8string();
  fatal_signals::Slot scratch_slot = fatal_signals::remove_on_signal(
      {reinterpret_cast<const char*>(scratch_text.data()), scratch_text.size()});
  Error result = Error::ok;
  if (!host_file::write_all(fd, bytes) || !host_file::make_durable(fd, replaced))
    result = error_from_errno(errno);
  if (host_file::close(fd) != 0 && result == Error::ok) result = error_from_errno(errno);
  if (result == Error::ok && !put(scratch, target)) result = error_from_errno(errno);
  // After a link the scratch name is a second name of the new file; after a rename it is gone.
  std::error_code ignored;
  fs::remove(scratch, ignored);
  fatal_signals::release(scratch_slot);
  if (result != Error::ok) return result;
  host_file::flush_directory(dir);
  return Error::ok;
}

}  // namespace

Error replace_file(std::string_view path, std::span<const std::uint8_t> bytes) {
  Location where;
  if (Error e = DriveTable::instance().locate(path, where); e != Error::ok) return e;
  if (where.steps.empty()) return Error::access_denied;
  if (!where.exists)
    return write_whole(where.host, bytes, is_program(where), std::nullopt, host_file::rename_replacing);

  // The file that is replaced: the host file itself, also when a link inside the drive leads
  // to it, so the link stays a link.
  std::error_code ec;
  const fs::path target = fs::canonical(where.host, ec);
  const fs::file_status old = ec ? fs::file_status{} : fs::status(target, ec);
  if (ec) return Error::not_found;
  if (!fs::is_regular_file(old) || (old.permissions() & fs::perms::owner_write) == fs::perms::none)
    return Error::access_denied;
  return write_whole(target, bytes, is_program(where), old.permissions(), host_file::rename_replacing);
}

Error create_file(std::string_view path, std::span<const std::uint8_t> bytes) {
  Location where;
  if (Error e = DriveTable::instance().locate(path, where); e != Error::ok) return e;
  if (Error e = check_new_name(where); e != Error::ok) return e;
  // A file that took the name meanwhile keeps it (file_exists).
  Error result = write_whole(where.host, bytes, is_program(where), std::nullopt, host_file::rename_keeping);
  if (result != Error::ok) return result;
  // A file whose name differs from ours only in case, made meanwhile, would hide ours from
  // every service; the name was taken first.
  Location now;
  if (DriveTable::instance().locate(path, now) == Error::ok && now.host != where.host) {
    std::error_code ignored;
    fs::remove(where.host, ignored);
    return Error::file_exists;
  }
  return Error::ok;
}

}  // namespace platform::dos
