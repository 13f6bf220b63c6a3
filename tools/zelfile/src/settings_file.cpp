/*
 * Loads settings files and refuses those of the wrong shape. read_settings_file deals with the
 * file system and passes the bytes to parse_settings_file, which checks the length, then the
 * terminator, and only then copies the data. Each failure is a BadFile that says what was found.
 */
#include "zelfile/settings_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

namespace zelfile {

namespace {

std::string hex(std::uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

// Built during static initialisation, so static initialisers in other source files cannot count on
// it yet.
const std::string kShape = "a settings file has " + std::to_string(kFileBytes) + " bytes (" +
                           std::to_string(kDataBytes) + " data bytes, then two line feeds)";

}  // namespace

SettingsFile parse_settings_file(std::string_view content) {
  if (content.size() < kFileBytes)
    throw BadFile("too short: " + std::to_string(content.size()) + " bytes, where " + kShape);
  if (content.size() > kFileBytes)
    throw BadFile("too long: " + std::to_string(content.size()) + " bytes, where " + kShape);
  // The length checks above make sure that indexes 59 and 60 exist. The cast matters because char
  // may be signed.
  const auto end1 = static_cast<std::uint8_t>(content[kDataBytes]);
  const auto end2 = static_cast<std::uint8_t>(content[kDataBytes + 1]);
  if (end1 != kTerminator || end2 != kTerminator)
    throw BadFile("missing terminator: the last two bytes are " + hex(end1) + " " + hex(end2) +
                  ", where a settings file ends with two line feeds (0x0A 0x0A)");
  SettingsFile file;
  for (std::size_t i = 0; i < kDataBytes; ++i) file.data[i] = static_cast<std::uint8_t>(content[i]);
  return file;
}

SettingsFile read_settings_file(const std::filesystem::path& path) {
  std::error_code ec;
  // Opening a directory can succeed on some systems and fail only at the read, so it is told apart
  // first. With `ec`, a missing path does not throw here and is left to the open below.
  if (std::filesystem::is_directory(path, ec)) throw BadFile("cannot be read: it is a directory");
  // Cleared so that an error left by an earlier call is not reported; the stream need not set
  // errno, hence the fallbacks.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BadFile(std::string("cannot be read: ") + std::strerror(errno != 0 ? errno : ENOENT));
  // A byte more than a settings file holds is enough to tell that the file is too long;
  // the size it says then comes from the file system.
  std::string content(kFileBytes + 1, '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  // A short file sets the end and fail flags but not bad(), so it passes here and is refused by
  // its length.
  if (in.bad()) throw BadFile(std::string("cannot be read: ") + std::strerror(errno != 0 ? errno : EIO));
  content.resize(static_cast<std::size_t>(in.gcount()));
  if (content.size() > kFileBytes) {
    // When the size cannot be had, the message says "more than 61" instead.
    const auto size = std::filesystem::file_size(path, ec);
    throw BadFile("too long: " + (ec ? "more than " + std::to_string(kFileBytes) : std::to_string(size)) +
                  " bytes, where " + kShape);
  }
  return parse_settings_file(content);
}

}  // namespace zelfile
