#pragma once
// Text drawn with a stroked font on the framebuffer: magnified by the character size, placed
// by the justification, every stroke a 1-pixel line.
#include <cstdint>
#include <string_view>

#include "platform/framebuffer.h"
#include "platform/stroke_font.h"

namespace platform::graphics {

// Character sizes 1..10 magnify the font's units by (3 x size + 5) / 20: size 5 draws the
// font at one pixel per unit, size 2 at 0.55 and size 4 at 0.85. Size 0 is the default
// magnification, that of size 4.
double magnification(int size);

enum class Horizontal { left = 0, centre = 1, right = 2 };
// Bottom places the base line on y, top the top of the capitals; centre puts y halfway.
enum class Vertical { bottom = 0, centre = 1, top = 2 };

struct TextPlacement {
  int size = 0;
  Horizontal horizontal = Horizontal::left;
  Vertical vertical = Vertical::top;
};

// How far `text` advances the pen, in pixels (the sum of its glyphs' cells).
double text_width(const StrokeFont& font, std::string_view text, int size);

// Draws `text` at (x, y): the left end, the middle or the right end of the text's advance is
// on x as the horizontal justification asks. Characters without a glyph are left out.
void draw_text(Framebuffer& screen, const StrokeFont& font, std::string_view text, int x, int y,
               const TextPlacement& placement, std::uint8_t colour);

}  // namespace platform::graphics
