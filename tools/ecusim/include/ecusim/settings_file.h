#pragma once
// A configurator's settings file as the ECU's memory: 61 bytes, the data bytes at addresses
// 162 to 220 in address order followed by two line feeds. The file carries nothing else, so
// the settings and the rest of the data memory are the factory defaults.
#include <filesystem>
#include <stdexcept>

#include "ecusim/memory.h"

namespace ecusim {

inline constexpr std::size_t kSettingsFileFirst = 162;
inline constexpr std::size_t kSettingsFileLast = 220;

struct SettingsFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws SettingsFileError naming the file when it cannot be read or is not a settings file
// (not a regular file, another size, or without the two line feeds at its end).
MemoryImage memory_from_settings_file(const std::filesystem::path& path);

}  // namespace ecusim
