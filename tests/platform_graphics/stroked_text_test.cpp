/*
 * Draws text with the shipped font and measures the box of its coloured pixels, so that size,
 * justification and advance are checked on what reaches the framebuffer. Positions follow from the
 * advance width and the height of the capitals, both in font units times the magnification of the
 * size.
 */
#include "platform/stroked_text.h"

#include <gtest/gtest.h>

#include "graphics_fixture.h"

using namespace platform::graphics;
using graphics_test::Box;
using graphics_test::box_of;

namespace {

// The font is parsed on the first call and then shared by all the tests.
const StrokeFont& sans_serif() {
  static const StrokeFont font = *StrokeFont::parse(graphics_test::host_file_bytes(ZEL_TEST_FONT));
  return font;
}

TEST(StrokedText, SizesMagnifyTheFontSizeZeroAsSizeFour) {
  EXPECT_DOUBLE_EQ(magnification(5), 1.0);
  EXPECT_DOUBLE_EQ(magnification(2), 0.55);
  EXPECT_DOUBLE_EQ(magnification(4), 0.85);
  EXPECT_DOUBLE_EQ(magnification(0), magnification(4));
  EXPECT_DOUBLE_EQ(magnification(10), 1.75);
  // 'H' has the cell -11..11: 22 units.
  EXPECT_DOUBLE_EQ(text_width(sans_serif(), "HH", 5), 44.0);
  EXPECT_DOUBLE_EQ(text_width(sans_serif(), "H", 2), 22 * 0.55);
}

// The uprights of 'H' lie 4 units inside its cell of 22, the capitals 21 units tall.
TEST(StrokedText, JustificationPlacesTheAdvanceAndTheCapitals) {
  struct Case {
    const char* what;
    int x, y, size;
    Horizontal horizontal;
    Vertical vertical;
    Box expected;
  } cases[] = {
      {"left, top", 200, 100, 5, Horizontal::left, Vertical::top, {204, 100, 218, 121}},
      {"centre, centre", 320, 240, 5, Horizontal::centre, Vertical::centre, {313, 230, 327, 251}},
      {"right, bottom", 400, 300, 5, Horizontal::right, Vertical::bottom, {382, 279, 396, 300}},
      {"size 2, left, top", 100, 100, 2, Horizontal::left, Vertical::top, {102, 100, 110, 112}},
  };
  // Centred at (320, 240), the cell starts at 320 - 11 = 309 and the upright at 313; the top is
  // 240 - 10.5 = 229.5, drawn at 230.
  for (const Case& c : cases) {
    Framebuffer screen;
    draw_text(screen, sans_serif(), "H", c.x, c.y, {c.size, c.horizontal, c.vertical}, 12);
    Box box = box_of(screen, 12);
    EXPECT_EQ(box.left, c.expected.left) << c.what;
    EXPECT_EQ(box.top, c.expected.top) << c.what;
    EXPECT_EQ(box.right, c.expected.right) << c.what;
    EXPECT_EQ(box.bottom, c.expected.bottom) << c.what;
  }
}

TEST(StrokedText, ACentredLineIsCentredOnXWhateverItsLength) {
  for (const char* text : {"INSTALLATION FINISHED", "TO EXECUTE THE PROGRAM WRITE:", "SOLKA.EXE", "W"}) {
    Framebuffer screen;
    draw_text(screen, sans_serif(), text, 319, 50, {0, Horizontal::centre, Vertical::centre}, 15);
    Box box = box_of(screen, 15);
    EXPECT_NEAR(box.centre_x(), 319, 2.0) << text;
    // The advance includes the blank margins at both ends, which the box of the ink lacks, hence
    // the wide tolerance.
    EXPECT_NEAR(box.right - box.left, text_width(sans_serif(), text, 0), 12.0) << text;
  }
}

TEST(StrokedText, CharactersWithoutAGlyphAreLeftOut) {
  Framebuffer with, without;
  draw_text(with, sans_serif(), "H\xC8H", 10, 10, {}, 7);
  draw_text(without, sans_serif(), "HH", 10, 10, {}, 7);
  // Equal screens mean that the unknown character adds neither ink nor advance: the second 'H'
  // stands in the same place.
  EXPECT_TRUE(with == without);
}

}  // namespace
