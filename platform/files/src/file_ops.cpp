// Creating, opening, deleting and testing files by DOS path.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "drive_table.h"
#include "new_file.h"
#include "platform/dosfiles.h"
#include "text_stream.h"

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
  int flags = access | O_CLOEXEC;
  if (mode.kind == 'w') flags |= O_CREAT | O_TRUNC;
  if (mode.kind == 'a') flags |= O_CREAT | O_APPEND;
  return flags;
}

// The stdio mode for a descriptor already opened with the right flags.
const char* stream_mode(const OpenMode& mode) {
  if (mode.update) return mode.binary ? "r+b" : "r+";
  if (mode.kind == 'r') return mode.binary ? "rb" : "r";
  if (mode.kind == 'a') return mode.binary ? "ab" : "w";
  return mode.binary ? "wb" : "w";
}

// A program written anew over an existing file is as runnable as a new one: whoever may read
// it may run it.
void make_runnable(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return;
  mode_t readable = info.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
  constexpr int kReadToRun = 2;  // each read bit sits two places above its run bit
  ::fchmod(fd, (info.st_mode & 07777) | (readable >> kReadToRun));
}

bool is_read_only(const struct stat& info) { return (info.st_mode & S_IWUSR) == 0; }

std::FILE* fail(Error* error, Error reason) {
  if (error != nullptr) *error = reason;
  return nullptr;
}

}  // namespace

Error create_new_file(std::string_view path) {
  Location where;
  if (Error e = DriveTable::instance().locate(path, where); e != Error::ok) return e;
  if (Error e = check_new_name(where); e != Error::ok) return e;
  int fd = ::open(where.host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, new_file_permissions(where));
  if (fd < 0) return error_from_errno(errno);
  ::close(fd);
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
  if (where.steps.empty()) return fail(error, Error::access_denied);

  struct stat info;
  if (where.exists) {
    if (::stat(where.host.c_str(), &info) != 0) return fail(error, error_from_errno(errno));
    // Only ordinary files are opened: a directory, device or pipe is never a DOS file.
    if (!S_ISREG(info.st_mode)) return fail(error, Error::access_denied);
    bool writes = mode->kind != 'r' || mode->update;
    if (writes && is_read_only(info)) return fail(error, Error::access_denied);
  }
  int fd = ::open(where.host.c_str(), open_flags(*mode), new_file_permissions(where));
  if (fd < 0) return fail(error, error_from_errno(errno));
  if (where.exists && mode->kind == 'w' && is_program(where)) make_runnable(fd);
  std::FILE* file =
      mode->binary ? ::fdopen(fd, stream_mode(*mode)) : open_text_stream(fd, stream_mode(*mode));
  if (file == nullptr) {
    int err = errno;
    if (mode->binary) ::close(fd);
    return fail(error, error_from_errno(err));
  }
  if (error != nullptr) *error = Error::ok;
  return file;
}

Error delete_file(std::string_view path) {
  Location where;
  if (Error e = DriveTable::instance().locate(path, where); e != Error::ok) return e;
  struct stat info;
  if (!where.exists || ::lstat(where.host.c_str(), &info) != 0) return Error::not_found;
  if (S_ISDIR(info.st_mode) || (S_ISREG(info.st_mode) && is_read_only(info))) return Error::access_denied;
  return ::unlink(where.host.c_str()) == 0 ? Error::ok : error_from_errno(errno);
}

Error truncate_file(std::string_view path, std::uint32_t size) {
  Location where;
  if (Error e = DriveTable::instance().locate(path, where); e != Error::ok) return e;
  struct stat info;
  if (!where.exists || ::stat(where.host.c_str(), &info) != 0) return Error::not_found;
  if (!S_ISREG(info.st_mode) || is_read_only(info)) return Error::access_denied;
  if (info.st_size <= static_cast<off_t>(size)) return Error::ok;
  return ::truncate(where.host.c_str(), static_cast<off_t>(size)) == 0 ? Error::ok : error_from_errno(errno);
}

bool file_exists(std::string_view path) {
  Location where;
  return DriveTable::instance().locate(path, where) == Error::ok && where.exists;
}

}  // namespace platform::dos
