// Current drive and directory, making and changing directories.
#include "drive_table.h"
#include "platform/dosfiles.h"
#include "platform/fatal_signals.h"

namespace platform::dos {

char current_drive() { return DriveTable::instance().current(); }

std::string current_directory() {
  DriveTable& table = DriveTable::instance();
  return table.dos_form(table.current());
}

Error set_current_drive(char letter) { return DriveTable::instance().set_current(letter); }

Error change_directory(std::string_view path) {
  DriveTable& table = DriveTable::instance();
  Location where;
  if (Error e = table.locate(path, where); e != Error::ok) return e;
  std::error_code ec;
  // locate can succeed for a name that does not exist, so existence is tested here. The error_code
  // form keeps a failing host lookup from throwing; it then counts as not a directory.
  if (!where.exists || !std::filesystem::is_directory(where.host, ec)) return Error::not_found;
  // The located drive may differ from the current one, which stays as it is.
  table.drive(where.drive)->directory = where.steps;
  return Error::ok;
}

Error make_directory(std::string_view path) {
  Location where;
  if (Error e = DriveTable::instance().locate(path, where); e != Error::ok) return e;
  std::error_code ec;
  if (std::filesystem::create_directory(where.host, ec)) return Error::ok;
  // A name in use, by a folder or a file: DOS's answer is access denied.
  Error e = error_from_code(ec);
  return e == Error::ok || e == Error::file_exists ? Error::access_denied : e;
}

void start_drives() {
  // The programs' files rely on the fatal signals: a scratch file is removed when one comes,
  // and a write past the host's file-size limit is a failed write, not the end of the program.
  fatal_signals::install();
  DriveTable::instance();
}

void reload_drives() { DriveTable::instance().load(); }

std::optional<std::filesystem::path> drive_folder(char letter) {
  Drive* d = DriveTable::instance().drive(letter);
  if (d == nullptr) return std::nullopt;
  return d->folder;
}

Error host_path(std::string_view path, std::filesystem::path& out) {
  Location where;
  Error e = DriveTable::instance().locate(path, where);
  // On failure the caller's path is left untouched.
  if (e == Error::ok) out = where.host;
  return e;
}

}  // namespace platform::dos
