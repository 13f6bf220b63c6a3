#pragma once
// A stroked font in the Hershey text format (.jhf): one glyph per record, for the characters
// from the blank (32) upwards in file order. A record is a 5-character glyph number, a
// 3-character count of coordinate pairs, then the pairs, each two characters whose codes less
// 'R' give x and y in font units (y downwards). The first pair is the glyph's left and right
// edge; " R" lifts the pen. A record may run on over further lines.
#include <optional>
#include <string_view>
#include <vector>

namespace platform::graphics {

struct FontPoint {
  int x = 0, y = 0;
  bool operator==(const FontPoint&) const = default;
};

struct Glyph {
  int left = 0, right = 0;                      // the glyph's cell: it advances the pen right - left
  std::vector<std::vector<FontPoint>> strokes;  // each drawn as joined straight lines
};

class StrokeFont {
 public:
  // The font in `text`, or nothing when the text is not such a font (a record cut short, a
  // count that is not a number, a coordinate outside the printable characters, no 'H' to
  // measure the capitals by).
  static std::optional<StrokeFont> parse(std::string_view text);

  // The glyph of `c`, or null for a character the font has none for.
  const Glyph* glyph(char c) const;
  // The top of the capitals and the base line, in font units (from the glyph of 'H').
  int cap_top() const { return cap_top_; }
  int baseline() const { return baseline_; }

 private:
  std::vector<Glyph> glyphs_;  // glyphs_[k] is character 32 + k
  int cap_top_ = 0;
  int baseline_ = 0;
};

}  // namespace platform::graphics
