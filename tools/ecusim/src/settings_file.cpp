/*
 * Builds a memory image from a settings file, refusing by exception whatever is not a regular file
 * of the exact size and ending.
 */
#include "ecusim/settings_file.h"

#include <fstream>
#include <string>

namespace ecusim {

namespace {

constexpr std::size_t kBlock = kSettingsFileLast - kSettingsFileFirst + 1;
// The settings block is followed by two line feeds.
constexpr std::size_t kFileSize = kBlock + 2;

[[noreturn]] void refuse(const std::filesystem::path& path, const std::string& why) {
  throw SettingsFileError(path.string() + ": " + why);
}

}  // namespace

MemoryImage memory_from_settings_file(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error) refuse(path, error.message());
  // Checked before a byte is read: a FIFO or a device would be waited on, or never end.
  if (!std::filesystem::is_regular_file(status)) refuse(path, "not a regular file");
  // On failure file_size() returns the largest value, so an error is refused here too.
  if (std::filesystem::file_size(path, error) != kFileSize || error)
    refuse(path, "not a settings file (a settings file has " + std::to_string(kFileSize) + " bytes)");
  std::ifstream in(path, std::ios::binary);
  std::string bytes(kFileSize, '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(kFileSize))) refuse(path, "cannot be read");
  // The size alone would let through any file of equal length.
  if (bytes.substr(kBlock) != "\n\n") refuse(path, "not a settings file (no two line feeds at its end)");

  // Memory outside the file's range keeps its factory value, as the file covers only the settings
  // block.
  MemoryImage image = factory_defaults();
  for (std::size_t k = 0; k < kBlock; ++k)
    image.data[kSettingsFileFirst + k] = static_cast<std::uint8_t>(bytes[k]);
  return image;
}

}  // namespace ecusim
