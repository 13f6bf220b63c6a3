// Replacing a file's whole content so that no failure leaves it half written.
#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "drive_table.h"
#include "host_file.h"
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
int create_scratch(const fs::path& dir, fs::path& made) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    made = scratch_name(dir);
    int fd = host_file::open(made, O_WRONLY | O_CREAT | O_EXCL, false);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

Error replace_file(std::string_view path, std::span<const std::uint8_t> bytes) {
  Location where;
  if (Error e = DriveTable::instance().locate(path, where); e != Error::ok) return e;
  if (where.steps.empty()) return Error::access_denied;

  // The file that is replaced: the host file itself, also when a link inside the drive leads
  // to it, so the link stays a link.
  fs::path target = where.host;
  std::optional<fs::perms> old_permissions;
  if (where.exists) {
    std::error_code ec;
    target = fs::canonical(where.host, ec);
    fs::file_status old = ec ? fs::file_status{} : fs::status(target, ec);
    if (ec) return Error::not_found;
    if (!fs::is_regular_file(old) || (old.permissions() & fs::perms::owner_write) == fs::perms::none)
      return Error::access_denied;
    old_permissions = old.permissions();
  }
  fs::path dir = target.parent_path();
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return Error::not_found;

  fs::path scratch;
  int fd = create_scratch(dir, scratch);
  if (fd < 0) return error_from_errno(errno);
  // A program killed before the rename takes its scratch file with it.
  std::u8string scratch_text = scratch.u8string();
  fatal_signals::Slot scratch_slot = fatal_signals::remove_on_signal(
      {reinterpret_cast<const char*>(scratch_text.data()), scratch_text.size()});
  Error result = Error::ok;
  if (!host_file::write_all(fd, bytes) || !host_file::make_durable(fd, old_permissions))
    result = error_from_errno(errno);
  if (host_file::close(fd) != 0 && result == Error::ok) result = error_from_errno(errno);
  if (result == Error::ok && !host_file::put_in_place(scratch, target)) result = error_from_errno(errno);
  if (result != Error::ok) fs::remove(scratch, ec);
  fatal_signals::release(scratch_slot);
  return result;
}

}  // namespace platform::dos
