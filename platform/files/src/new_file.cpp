/*
 * Answers, before anything is made, whether a location can take a new file, and tells from the
 * extension of its last step whether that file is a program.
 */
#include "new_file.h"

#include <algorithm>
#include <cctype>

#include "host_file.h"

namespace fs = std::filesystem;

namespace platform::dos {

Error check_new_name(const Location& where) {
  if (where.steps.empty()) return Error::access_denied;
  std::error_code ec;
  if (where.exists) return fs::is_directory(where.host, ec) ? Error::access_denied : Error::file_exists;
  const fs::path dir = where.host.parent_path();
  if (!fs::is_directory(dir, ec)) return Error::not_found;
  if (int err = host_file::may_create_in(dir); err != 0) return error_from_errno(err);
  return Error::ok;
}

bool is_program(const Location& where) {
  // back() needs at least one step, so replace_file and create_file turn away a drive's root
  // before they call this.
  std::string_view name = where.steps.back();
  std::size_t dot = name.rfind('.');
  std::string_view extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  auto is = [&](std::string_view runnable) {
    // The sizes are compared first because std::equal reads as many characters from runnable as
    // extension has.
    return extension.size() == runnable.size() &&
           std::equal(extension.begin(), extension.end(), runnable.begin(),
                      [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
  };
  return is("EXE") || is("COM");
}

}  // namespace platform::dos
