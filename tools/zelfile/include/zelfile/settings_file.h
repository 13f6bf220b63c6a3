#pragma once
// A settings file as the configurator's file management saves it: the ECU's data bytes at
// addresses 162 to 220, one byte each in address order, then two line feeds; 61 bytes in
// every language build.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "zelfile/address_map.h"

namespace zelfile {

inline constexpr std::size_t kDataBytes = kLastAddress - kFirstAddress + 1;
inline constexpr std::size_t kFileBytes = kDataBytes + 2;
inline constexpr std::uint8_t kTerminator = 0x0A;

struct SettingsFile {
  std::array<std::uint8_t, kDataBytes> data{};
  std::uint8_t at(std::uint8_t address) const { return data[address - kFirstAddress]; }
  bool operator==(const SettingsFile&) const = default;
};

// A file that is not a settings file, or cannot be read; what() says what is wrong, without
// the file's name.
class BadFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The settings of the file's content; throws BadFile when it is too short, too long or does
// not end with the two line feeds.
SettingsFile parse_settings_file(std::string_view content);

// Reads the host file at `path` (a real path, not a DOS name); throws BadFile.
SettingsFile read_settings_file(const std::filesystem::path& path);

}  // namespace zelfile
