// Creating, opening, deleting and testing files by DOS path.
#include <fcntl.h>

#include <cerrno>

#include "drive_table.h"
#include "host_file.h"
#include "new_file.h"
#include "platform/dosfiles.h"

namespace fs = std::filesystem;

namespace platform::dos {
namespace {

// What a C mode string asks for.
struct OpenMode {
  char kind = 0;  // 'r', 'w' or 'a'
  bool update = false;
  bool binary = false;
};

std::optional<OpenMode> parse_mode(std::string_view text) {
  if (text.empty() || (text[0] != 'r' && text[0] != 'w' && text[0] != 'a')) return std::nullopt;
  OpenMode mode{text[0]};
  // The flags may come in any order, so "r+b" and "rb+" are the same. A 't' changes nothing, since
  // text is what a mode without 'b' means.
  for (char c : text.substr(1)) {
    if (c == '+')
      mode.update = true;
    else if (c == 'b')
      mode.binary = true;
    else if (c != 't')
      return std::nullopt;
  }
  return mode;
}

int open_flags(const OpenMode& mode) {
  int access = mode.update ? O_RDWR : (mode.kind == 'r' ? O_RDONLY : O_WRONLY);
  int flags = access;
  if (mode.kind == 'w') flags |= O_CREAT | O_TRUNC;
  if (mode.kind == 'a') flags |= O_CREAT | O_APPEND;
  return flags;
}

// The stdio mode for a descriptor already opened with the right flags (the stream adds
// binary or text).
const char* stream_mode(const OpenMode& mode) {
  // Creating, truncating and appending were settled by open_flags, so "w+" and "a+" can share this
  // mode; it only has to suit a descriptor open for both reading and writing.
  if (mode.update) return "r+";
  if (mode.kind == 'r') return "r";
  if (mode.kind == 'a') return mode.binary ? "a" : "w";
  return "w";
}

bool is_read_only(const fs::file_status& status) {
  return (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

std::FILE* fail(Error* error, Error reason) {
  if (error != nullptr) *error = reason;
  return nullptr;
}

}  // namespace

Error create_new_file(std::string_view path) {
  Location where;
  if (Error e = DriveTable::instance().locate(path, where); e != Error::ok) return e;
  if (Error e = check_new_name(where); e != Error::ok) return e;
  // O_EXCL makes the host itself refuse a name in use, even one taken since the check above;
  // EEXIST then comes back as file_exists.
  int fd = host_file::open(where.host, O_WRONLY | O_CREAT | O_EXCL, is_program(where));
  if (fd < 0) return error_from_errno(errno);
  host_file::close(fd);
  return Error::ok;
}

Error check_new_file(std::string_view path) {
  Location where;
  if (Error e = DriveTable::instance().locate(path, where); e != Error::ok) return e;
  return check_new_name(where);
}

std::FILE* open_file(std::string_view path, std::string_view mode_text, Error* error) {
  std::optional<OpenMode> mode = parse_mode(mode_text);
  if (!mode) return fail(error, Error::other);
  Location where;
  if (Error e = DriveTable::instance().locate(path, where); e != Error::ok) return fail(error, e);
  // A path such as "C:\" leaves no steps: it names the drive's root, which cannot be opened as a
  // file.
  if (where.steps.empty()) return fail(error, Error::access_denied);

  if (where.exists) {
    std::error_code ec;
    fs::file_status status = fs::status(where.host, ec);
    if (ec) return fail(error, error_from_code(ec));
    // Only ordinary files are opened: a directory, device or pipe is never a DOS file.
    if (!fs::is_regular_file(status)) return fail(error, Error::access_denied);
    bool writes = mode->kind != 'r' || mode->update;
    // The host's open alone would not do: on POSIX a superuser may write to a file whose
    // permissions forbid it.
    if (writes && is_read_only(status)) return fail(error, Error::access_denied);
  }
  int fd = host_file::open(where.host, open_flags(*mode), is_program(where));
  if (fd < 0) return fail(error, error_from_errno(errno));
  // The runnable flag given to open matters only when the file is created; one that was there
  // keeps its old permissions through the truncation.
  if (where.exists && mode->kind == 'w' && is_program(where)) host_file::make_runnable(fd);
  // stream owns fd from here on and closes it on failure, so the error path below must not.
  std::FILE* file = host_file::stream(fd, stream_mode(*mode), !mode->binary);
  if (file == nullptr) return fail(error, error_from_errno(errno));
  if (error != nullptr) *error = Error::ok;
  return file;
}

Error delete_file(std::string_view path) {
  Location where;
  if (Error e = DriveTable::instance().locate(path, where); e != Error::ok) return e;
  std::error_code ec;
  // The link itself is examined, not what it points to, because remove below deletes the link and
  // leaves its target alone.
  fs::file_status status = fs::symlink_status(where.host, ec);
  if (!where.exists || ec) return Error::not_found;
  if (fs::is_directory(status) || (fs::is_regular_file(status) && is_read_only(status)))
    return Error::access_denied;
  fs::remove(where.host, ec);
  return error_from_code(ec);
}

Error truncate_file(std::string_view path, std::uint32_t size) {
  Location where;
  if (Error e = DriveTable::instance().locate(path, where); e != Error::ok) return e;
  std::error_code ec;
  fs::file_status status = fs::status(where.host, ec);
  if (!where.exists || ec) return Error::not_found;
  if (!fs::is_regular_file(status) || is_read_only(status)) return Error::access_denied;
  // Files are only ever shortened: asking for 200 bytes of a 100-byte file returns ok and changes
  // nothing. A failing file_size returns the largest value, which passes the comparison, so ec has
  // to be tested after it.
  if (fs::file_size(where.host, ec) <= size || ec) return error_from_code(ec);
  fs::resize_file(where.host, size, ec);
  return error_from_code(ec);
}

bool file_exists(std::string_view path) {
  Location where;
  // Directories count too, and so does a drive's root, since locate starts with exists set.
  return DriveTable::instance().locate(path, where) == Error::ok && where.exists;
}

}  // namespace platform::dos
