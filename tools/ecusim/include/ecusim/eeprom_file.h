#pragma once
// The EEPROM file: the settings and the data memory kept between runs of the simulator.
// A small text file, so that a technician can read it:
//
//   zel-ecu-eeprom 1
//   settings 01 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00
//   data 00: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00
//   ... (16 data lines, 00: to f0:, in order)
//
// It is written atomically: a temporary file in the same folder, flushed to the disk, then
// renamed over the old one, so a crash leaves either the old file or the new one.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ecusim/memory.h"

namespace ecusim {

struct EepromError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string format_eeprom(const MemoryImage& image);
// `origin` names the file in error messages ("eeprom.txt:3: ...").
MemoryImage parse_eeprom(std::string_view text, const std::string& origin);

// A missing file gives the factory defaults; a malformed or unreadable one throws EepromError,
// and so does anything that is not a regular file or is larger than an EEPROM file can be
// (refused before it is read).
MemoryImage load_eeprom(const std::filesystem::path& path);
// Throws EepromError unless a save to `path` would succeed: the file, when it exists, is a
// regular file that is not read-only, and a new file can be made in its folder.
void check_eeprom_savable(const std::filesystem::path& path);
// Throws EepromError when the file cannot be written; a read-only file is never replaced.
void save_eeprom(const std::filesystem::path& path, const MemoryImage& image);

}  // namespace ecusim
