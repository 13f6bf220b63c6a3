/*
 * Parses fonts given as text, first small made-up ones and then the shipped one, and checks the
 * cells, the strokes and the measure of the capitals. A record is five characters, a count in
 * three columns and that many pairs of characters. The first pair is the cell's left and right
 * edge, the others are points or the pen lift " R". A coordinate is the character's distance from
 * 'R', so 'F' is -12 and '[' is 9.
 */
#include "platform/stroke_font.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics_fixture.h"

using platform::graphics::FontPoint;
using platform::graphics::StrokeFont;

namespace {

// The glyphs from the blank to 'G', each with the cell -5..5 and no strokes, then an 'H'
// (by default the cell -12..12, two uprights from -12 to 9 and the bar at -2).
std::string small_font(const std::string& glyph_h = "12345  9F^KFK[ RYFY[ RKPYP") {
  std::string text;
  // Every record has the same number 12345, so a glyph is known by its place alone: 40 records
  // from the blank to 'G' make the next one 'H'.
  for (char c = ' '; c < 'H'; ++c) text += "12345  1MW\n";
  return text + glyph_h + "\n";
}

TEST(StrokeFont, ReadsCellsStrokesAndTheCapitalsMeasure) {
  std::optional<StrokeFont> font = StrokeFont::parse(small_font());
  ASSERT_TRUE(font);
  const platform::graphics::Glyph* h = font->glyph('H');
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->left, -12);
  EXPECT_EQ(h->right, 12);
  ASSERT_EQ(h->strokes.size(), 3u);  // " R" lifts the pen twice
  EXPECT_EQ(h->strokes[0], (std::vector<FontPoint>{{-7, -12}, {-7, 9}}));
  EXPECT_EQ(h->strokes[2], (std::vector<FontPoint>{{-7, -2}, {7, -2}}));
  EXPECT_EQ(font->cap_top(), -12);
  EXPECT_EQ(font->baseline(), 9);
  EXPECT_EQ(font->glyph(' ')->right - font->glyph(' ')->left, 10);
  EXPECT_EQ(font->glyph('I'), nullptr);  // past the last record
  EXPECT_EQ(font->glyph('\x1F'), nullptr);
}

TEST(StrokeFont, ARecordRunsOnOverFurtherLines) {
  // Line breaks are skipped between pairs, with or without a carriage return, and do not count
  // towards the 9.
  std::optional<StrokeFont> font = StrokeFont::parse(small_font("12345  9F^KFK[ R\r\nYFY[\n RKPYP"));
  ASSERT_TRUE(font);
  EXPECT_EQ(font->glyph('H')->strokes.size(), 3u);
  EXPECT_EQ(font->glyph('H')->strokes[1], (std::vector<FontPoint>{{7, -12}, {7, 9}}));
}

TEST(StrokeFont, RefusesWhatIsNotSuchAFont) {
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"cut short", small_font("12345  9F^KFK[ RYF")},
      {"a pair split over a line break", small_font("12345  9F^KFK[ RY\nFY[ RKPYP")},
      {"a count that is no number", small_font("12345 9xF^KFK[ RYFY[ RKPYP")},
      {"a zero count", small_font("12345  0")},
      {"a coordinate outside the printable characters", small_font("12345  9F^KFK[ RYFY\x01 RKPYP")},
      {"no 'H'", "12345  1MW\n"},
      {"an 'H' without strokes", small_font("12345  1MW")},
      {"empty", ""},
  };
  // The count includes the cell's pair, so zero is refused even for a blank. An 'H' with strokes
  // is required because the top and baseline of the capitals are measured on it.
  for (const Case& c : cases) EXPECT_FALSE(StrokeFont::parse(c.text)) << c.what;
}

TEST(StrokeFont, TheShippedSansSerifFontHasEveryPrintableCharacter) {
  std::optional<StrokeFont> font = StrokeFont::parse(graphics_test::host_file_bytes(ZEL_TEST_FONT));
  ASSERT_TRUE(font);
  for (char c = ' '; c <= '~'; ++c) EXPECT_NE(font->glyph(c), nullptr) << c;
  EXPECT_EQ(font->cap_top(), -12);
  EXPECT_EQ(font->baseline(), 9);
  EXPECT_TRUE(font->glyph(' ')->strokes.empty());
  EXPECT_FALSE(font->glyph('\'')->strokes.empty());
}

}  // namespace
