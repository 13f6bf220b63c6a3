#pragma once
// The VGA screen of the graphics mode: 640 x 480 pixels, each a colour index 0..15, with the
// palette that turns an index into the colour shown. Coordinates are pixels, x to the right and
// y downwards from the top-left corner; drawing outside the screen is clipped.
#include <array>
#include <cstdint>
#include <vector>

namespace platform::graphics {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// The 16 standard colours by number: 0 black, 1 blue, ..., 14 yellow, 15 white.
const std::array<Rgb, 16>& standard_colours();

class Framebuffer {
 public:
  Framebuffer();

  std::uint8_t pixel(int x, int y) const { return pixels_[index(x, y)]; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  // What each index shows. Index 0 is the background: it shows the background colour.
  const std::array<Rgb, 16>& palette() const { return palette_; }
  // Shows the standard colour `colour` for index 0.
  void set_background(int colour);

  void fill(std::uint8_t colour);
  void put(int x, int y, std::uint8_t colour);
  // A straight line of 1-pixel width with both ends drawn.
  void line(int x0, int y0, int x1, int y1, std::uint8_t colour);
  // The outline and the filled area of the rectangle with corners (left, top), (right, bottom),
  // both included; the corners may come in either order.
  void frame(int left, int top, int right, int bottom, std::uint8_t colour);
  void fill_rect(int left, int top, int right, int bottom, std::uint8_t colour);

  bool operator==(const Framebuffer&) const = default;

 private:
  static std::size_t index(int x, int y) {
    return static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x);
  }
  std::vector<std::uint8_t> pixels_;
  std::array<Rgb, 16> palette_;
};

}  // namespace platform::graphics
