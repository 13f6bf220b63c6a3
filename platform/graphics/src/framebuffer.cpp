/*
 * Keeps the screen as one colour index per pixel plus a palette of 16 colours, and draws lines,
 * frames and filled rectangles into it. Lines and frames end in put, which clips pixel by pixel,
 * while fill_rect clips its corners first and then writes whole rows. Changing the background
 * touches the palette alone.
 */
#include "platform/framebuffer.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace platform::graphics {

const std::array<Rgb, 16>& standard_colours() {
  // The position in the table is the colour index, so the order must stay as it is.
  static const std::array<Rgb, 16> colours = {{
      {0x00, 0x00, 0x00},
      {0x00, 0x00, 0xAA},
      {0x00, 0xAA, 0x00},
      {0x00, 0xAA, 0xAA},
      {0xAA, 0x00, 0x00},
      {0xAA, 0x00, 0xAA},
      {0xAA, 0x55, 0x00},
      {0xAA, 0xAA, 0xAA},
      {0x55, 0x55, 0x55},
      {0x55, 0x55, 0xFF},
      {0x55, 0xFF, 0x55},
      {0x55, 0xFF, 0xFF},
      {0xFF, 0x55, 0x55},
      {0xFF, 0x55, 0xFF},
      {0xFF, 0xFF, 0x55},
      {0xFF, 0xFF, 0xFF},
  }};
  return colours;
}

Framebuffer::Framebuffer()
    : pixels_(static_cast<std::size_t>(kWidth) * kHeight, 0), palette_(standard_colours()) {}

void Framebuffer::set_background(int colour) {
  // The mask keeps the lookup inside the table: 17 picks colour 1.
  palette_[0] = standard_colours()[static_cast<std::size_t>(colour & 15)];
}

void Framebuffer::fill(std::uint8_t colour) { std::fill(pixels_.begin(), pixels_.end(), colour); }

void Framebuffer::put(int x, int y, std::uint8_t colour) {
  // Points off the screen are dropped, so shapes may run over its edges.
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  pixels_[index(x, y)] = colour;
}

void Framebuffer::line(int x0, int y0, int x1, int y1, std::uint8_t colour) {
  // Bresenham: every step moves one pixel along the major axis.
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // The error weighs both axes at once, so one loop serves all directions. From (0,0) to (3,1) it
  // starts at 3 - 1 = 2 and the pixels are (0,0), (1,0), (2,1), (3,1). Both ends are drawn, and
  // equal ends give one pixel.
  int error = dx + dy;
  for (;;) {
    put(x0, y0, colour);
    if (x0 == x1 && y0 == y1) return;
    int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

// Each side is a line with both ends included, so the corners are drawn twice in the same colour.
void Framebuffer::frame(int left, int top, int right, int bottom, std::uint8_t colour) {
  line(left, top, right, top, colour);
  line(right, top, right, bottom, colour);
  line(right, bottom, left, bottom, colour);
  line(left, bottom, left, top, colour);
}

void Framebuffer::fill_rect(int left, int top, int right, int bottom, std::uint8_t colour) {
  // The corners may come in any order; they are sorted before clipping, as the limits below apply
  // to the lower and the upper edge separately. Both edges belong to the rectangle.
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, kWidth - 1);
  bottom = std::min(bottom, kHeight - 1);
  for (int y = top; y <= bottom; ++y)
    std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(index(left, y)), std::max(right - left + 1, 0),
                colour);
}

}  // namespace platform::graphics
