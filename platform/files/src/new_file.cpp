#include "new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace platform::dos {

Error check_new_name(const Location& where) {
  if (where.steps.empty()) return Error::access_denied;
  struct stat info;
  if (where.exists) {
    if (::stat(where.host.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return Error::access_denied;
    return Error::file_exists;
  }
  const std::filesystem::path dir = where.host.parent_path();
  if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return Error::not_found;
  // The rights of the program itself, as the create will use them.
  if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return error_from_errno(errno);
  return Error::ok;
}

bool is_program(const Location& where) {
  std::string_view name = where.steps.back();
  std::size_t dot = name.rfind('.');
  std::string_view extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  auto is = [&](std::string_view runnable) {
    return extension.size() == runnable.size() &&
           std::equal(extension.begin(), extension.end(), runnable.begin(),
                      [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
  };
  return is("EXE") || is("COM");
}

mode_t new_file_permissions(const Location& where) { return is_program(where) ? 0777 : 0666; }

}  // namespace platform::dos
