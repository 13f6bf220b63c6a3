/*
 * Checks drawing on the framebuffer by using a colour found nowhere else on it, then counting
 * those pixels or taking their bounding box. Pixels hold palette indexes, so a change of
 * background alters palette entry 0 and leaves the pixels alone. The PNG tests write a screen,
 * read it back through libpng and compare the result with the screen's own pixels taken through
 * its palette.
 */
#include "platform/framebuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "graphics_fixture.h"
#include "platform/png_file.h"

using graphics_test::box_of;
using graphics_test::count_of;
using platform::graphics::Framebuffer;
using platform::graphics::kHeight;
using platform::graphics::kWidth;

namespace {

TEST(Framebuffer, LinesDrawBothEndsAndOnePixelPerStepOfTheLongerAxis) {
  struct Case {
    int x0, y0, x1, y1, pixels;
  } cases[] = {
      {10, 10, 20, 10, 11}, {20, 10, 10, 10, 11}, {5, 5, 5, 9, 5},
      {0, 0, 9, 3, 10},     {9, 3, 0, 0, 10},     {7, 7, 7, 7, 1},
  };
  // The expected count is the larger of the two distances plus one: (0,0) to (9,3) gives 9 + 1 =
  // 10, and a line from a point to itself gives 1.
  for (const Case& c : cases) {
    Framebuffer screen;
    screen.line(c.x0, c.y0, c.x1, c.y1, 9);
    EXPECT_EQ(count_of(screen, 9), c.pixels);
    EXPECT_EQ(screen.pixel(c.x0, c.y0), 9);
    EXPECT_EQ(screen.pixel(c.x1, c.y1), 9);
  }
}

TEST(Framebuffer, FrameIsTheOutlineAndFillRectTheAreaCornersIncluded) {
  Framebuffer screen;
  screen.frame(0, 0, kWidth - 1, kHeight - 1, 14);
  // Each corner belongs to two sides, so 4 is taken off: 1280 + 960 - 4 = 2236.
  EXPECT_EQ(count_of(screen, 14), 2 * kWidth + 2 * kHeight - 4);
  for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {639, 0}, {0, 479}, {319, 0}, {0, 240}})
    EXPECT_EQ(screen.pixel(x, y), 14);
  EXPECT_EQ(screen.pixel(1, 1), 0);

  screen.fill_rect(307, 237, 275, 210, 3);  // corners in either order
  graphics_test::Box bar = box_of(screen, 3);
  EXPECT_EQ(bar.left, 275);
  EXPECT_EQ(bar.right, 307);
  EXPECT_EQ(bar.top, 210);
  EXPECT_EQ(bar.bottom, 237);
  EXPECT_EQ(count_of(screen, 3), 33 * 28);
}

TEST(Framebuffer, DrawingOffTheScreenIsClipped) {
  Framebuffer screen;
  screen.fill_rect(-20, -20, 4, 4, 5);
  screen.fill_rect(700, 10, 800, 20, 5);
  screen.line(-10, 100, 10, 100, 6);
  // Only the parts on the screen remain: columns and rows 0 to 4 of the first rectangle, 25
  // pixels, nothing of the second, and columns 0 to 10 of the line, 11 pixels.
  EXPECT_EQ(count_of(screen, 5), 25);
  EXPECT_EQ(count_of(screen, 6), 11);
}

TEST(Framebuffer, TheBackgroundColourIsWhatIndexZeroShows) {
  Framebuffer screen;
  EXPECT_EQ(screen.palette()[0], (platform::graphics::Rgb{0, 0, 0}));
  screen.set_background(1);
  EXPECT_EQ(screen.palette()[0], (platform::graphics::Rgb{0, 0, 0xAA}));
  EXPECT_EQ(screen.palette()[14], (platform::graphics::Rgb{0xFF, 0xFF, 0x55}));
  EXPECT_EQ(screen.pixel(0, 0), 0);
}

TEST(PngFile, WritesFourBitsAPixelWithThePaletteAndTheColoursShown) {
  Framebuffer screen;
  // Sixteen columns of 40 pixels fill the width of 640, so every palette index appears in the
  // file.
  for (int colour = 0; colour < 16; ++colour)
    screen.fill_rect(colour * 40, 0, colour * 40 + 39, 479, static_cast<std::uint8_t>(colour));
  screen.set_background(4);
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("zel-png-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(platform::graphics::write_png(screen, path));
  std::string bytes = graphics_test::host_file_bytes(path);
  // The header fields are read at fixed offsets up to byte 25, so the file must be longer than
  // that.
  ASSERT_GT(bytes.size(), 26u);
  EXPECT_EQ(bytes.substr(12, 4), "IHDR");
  EXPECT_EQ(bytes[24], 4);  // bit depth
  EXPECT_EQ(bytes[25], 3);  // colour type: palette
  std::optional<graphics_test::Picture> picture = graphics_test::read_png(path);
  std::filesystem::remove(path);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, kWidth);
  EXPECT_EQ(picture->height, kHeight);
  EXPECT_TRUE(picture->rgb == graphics_test::colours_of(screen).rgb);
  EXPECT_EQ(picture->rgb[0], 0xAA);  // index 0 shows the background colour
}

TEST(PngFile, AFileThatCannotBeWrittenIsReported) {
  EXPECT_FALSE(platform::graphics::write_png(Framebuffer{}, "/nonexistent/zel/screen.png"));
}

}  // namespace
