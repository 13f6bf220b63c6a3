#include "platform/png_file.h"

#include <png.h>

#include <cstring>

namespace platform::graphics {

bool write_png(const Framebuffer& screen, const std::filesystem::path& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  // With at most 16 entries libpng writes a palette image of 4 bits a pixel.
  image.colormap_entries = 16;
  png_byte colours[16 * 3];
  for (std::size_t k = 0; k < 16; ++k) {
    colours[3 * k] = screen.palette()[k].r;
    colours[3 * k + 1] = screen.palette()[k].g;
    colours[3 * k + 2] = screen.palette()[k].b;
  }
  return png_image_write_to_file(&image, path.c_str(), 0, screen.pixels().data(), kWidth, colours) != 0;
}

}  // namespace platform::graphics
