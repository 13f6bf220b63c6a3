#pragma once
// The framebuffer as a PNG file: 4 bits a pixel, the colour indices kept, the palette the
// framebuffer shows.
#include <filesystem>

#include "platform/framebuffer.h"

namespace platform::graphics {

// Writes `screen` to the host file `path`; false when the file cannot be written.
bool write_png(const Framebuffer& screen, const std::filesystem::path& path);

}  // namespace platform::graphics
