/*
 * Draws text by scaling the strokes of each glyph from font units to pixels and joining their
 * points with lines on the framebuffer. The justification is settled first, from the width of the
 * whole text and the heights of the capitals. Positions stay fractional until each point is
 * rounded.
 */
#include "platform/stroked_text.h"

#include <cmath>

namespace platform::graphics {
namespace {

constexpr int kDefaultSize = 4;

// Skips characters without a glyph just as draw_text does, so the measured width matches what is
// drawn.
int font_units(const StrokeFont& font, std::string_view text) {
  int units = 0;
  for (char c : text)
    if (const Glyph* glyph = font.glyph(c)) units += glyph->right - glyph->left;
  return units;
}

int to_pixel(double position) { return static_cast<int>(std::lround(position)); }

}  // namespace

double magnification(int size) {
  if (size == 0) size = kDefaultSize;
  return (3.0 * size + 5.0) / 20.0;
}

double text_width(const StrokeFont& font, std::string_view text, int size) {
  return font_units(font, text) * magnification(size);
}

void draw_text(Framebuffer& screen, const StrokeFont& font, std::string_view text, int x, int y,
               const TextPlacement& placement, std::uint8_t colour) {
  double scale = magnification(placement.size);
  double start = x;
  if (placement.horizontal == Horizontal::centre) start -= text_width(font, text, placement.size) / 2;
  if (placement.horizontal == Horizontal::right) start -= text_width(font, text, placement.size);

  // Heights grow downwards, as on the screen, so the base line is the larger number.
  double reference = font.cap_top();  // the font-unit height placed on y
  if (placement.vertical == Vertical::bottom) reference = font.baseline();
  if (placement.vertical == Vertical::centre) reference = (font.cap_top() + font.baseline()) / 2.0;

  int pen = 0;  // font units from the start, so that rounding never accumulates
  for (char c : text) {
    const Glyph* glyph = font.glyph(c);
    if (glyph == nullptr) continue;
    // Measured from the glyph's left edge: with start 100, pen 20, left -8, unit_x -3 and scale
    // 0.85, the point is 25 units along, at 121.25, which is pixel 121.
    auto at_x = [&](int unit_x) { return to_pixel(start + (pen + unit_x - glyph->left) * scale); };
    auto at_y = [&](int unit_y) { return to_pixel(y + (unit_y - reference) * scale); };
    for (const auto& stroke : glyph->strokes) {
      for (std::size_t k = 0; k < stroke.size(); ++k) {
        // The first point is joined to itself, so a stroke of a single point still leaves a dot.
        const FontPoint& from = stroke[k == 0 ? 0 : k - 1];
        screen.line(at_x(from.x), at_y(from.y), at_x(stroke[k].x), at_y(stroke[k].y), colour);
      }
    }
    // Moves on only after the strokes are drawn, because at_x reads pen by reference.
    pen += glyph->right - glyph->left;
  }
}

}  // namespace platform::graphics
