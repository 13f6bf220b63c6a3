// The installer's screens on the framebuffer: positions, colours and extents, and each whole
// screen against its golden PNG.
#include "installer_fixture.h"
#include "messages/installazione.h"
#include "platform/stroked_text.h"

using graphics_test::Box;
using graphics_test::box_of;
using graphics_test::count_of;
using installer_test::Framebuffer;

namespace {

constexpr int kCyan = 3, kLightRed = 12, kYellow = 14, kWhite = 15;

class SchermiTest : public installer_test::InstallerTest {
 protected:
  // A run that installs language 3, keeping the screen of the pause after the choice.
  void install() {
    release_disk();
    console_.keys().at(1'000'000, '3').at(20'000'000, 13);
    clock_.at(1'400'000, [&] { chosen_ = *platform::graphics::current_screen(); });
    ASSERT_EQ(run(), 0);
    ASSERT_EQ(shown_.at_keys.size(), 3u);
    ASSERT_TRUE(chosen_);
  }

  static void expect_frame(const Framebuffer& screen) {
    for (auto [x, y] :
         {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}, {319, 0}, {319, 479}, {0, 239}, {639, 239}})
      EXPECT_EQ(screen.pixel(x, y), kYellow) << x << "," << y;
    EXPECT_EQ(screen.pixel(1, 1), 0);
  }

  // A text centred on (x, y): its pixels of `colour` between the rows top and bottom.
  static void expect_centred(const Framebuffer& screen, int colour, int x, int y, int top, int bottom) {
    Box box = box_of(screen, colour, 1, top, 638, bottom);
    ASSERT_FALSE(box.empty()) << "nothing of colour " << colour << " near row " << y;
    EXPECT_NEAR(box.centre_x(), x, 2.0) << "row " << y;
    EXPECT_NEAR(box.centre_y(), y, 1.5) << "row " << y;
  }

  std::optional<Framebuffer> chosen_;
};

TEST_F(SchermiTest, TheLanguageScreen) {
  install();
  const Framebuffer& screen = shown_.at_keys[0];
  expect_frame(screen);
  EXPECT_EQ(screen.palette()[0], (platform::graphics::Rgb{0, 0, 0}));
  expect_centred(screen, kLightRed, 319, 50, 1, 100);

  // The three choices from x = 100, centred on rows 120, 150 and 180, in yellow.
  for (int i = 0; i < 3; ++i) {
    Box line = box_of(screen, kYellow, 1, 120 + 30 * i - 14, 638, 120 + 30 * i + 14);
    ASSERT_FALSE(line.empty()) << i;
    EXPECT_NEAR(line.centre_y(), 120 + 30 * i, 1.0) << i;
    EXPECT_GE(line.left, 100) << i;
    EXPECT_LE(line.left, 104) << i;
  }
  // The cyan bar, and "SELEZIONE = " from x = 143 ending before it.
  Box bar = box_of(screen, kCyan);
  EXPECT_EQ(bar.left, 275);
  EXPECT_EQ(bar.top, 210);
  EXPECT_EQ(bar.right, 307);
  EXPECT_EQ(bar.bottom, 237);
  EXPECT_EQ(count_of(screen, kCyan), 33 * 28);
  Box selection = box_of(screen, kYellow, 1, 205, 638, 235);
  EXPECT_GE(selection.left, 143);
  EXPECT_LE(selection.left, 147);
  EXPECT_LT(selection.right, 275);
  EXPECT_NEAR(selection.centre_y(), 220, 1.0);
  expect_golden(screen, "lingua");
}

TEST_F(SchermiTest, TheChosenDigitInsideTheBar) {
  install();
  Box digit = box_of(*chosen_, kWhite);
  ASSERT_FALSE(digit.empty());
  EXPECT_GE(digit.left, 285);
  EXPECT_GT(digit.top, 210);
  EXPECT_LT(digit.right, 307);
  EXPECT_LT(digit.bottom, 237);
  EXPECT_NEAR(digit.centre_y(), 220, 1.0);
  EXPECT_EQ(count_of(*chosen_, kCyan) + count_of(*chosen_, kWhite), 33 * 28);
  expect_golden(*chosen_, "lingua_scelta");
}

TEST_F(SchermiTest, TheProgressScreen) {
  install();
  const Framebuffer& screen = shown_.at_keys[1];
  expect_frame(screen);
  expect_centred(screen, kYellow, 319, 239, 2, 477);
  Box text = box_of(screen, kYellow, 2, 2, 637, 477);
  double width = platform::graphics::text_width(
      *platform::graphics::StrokeFont::parse(graphics_test::host_file_bytes(ZEL_TEST_FONT)),
      testi_installazione.in_corso, 0);
  EXPECT_NEAR(text.right - text.left, width, 12.0);
  expect_golden(screen, "in_corso");
}

TEST_F(SchermiTest, TheFinalScreenNamesTheInstalledProgram) {
  install();
  const Framebuffer& screen = shown_.at_keys[2];
  expect_frame(screen);
  expect_centred(screen, kWhite, 319, 50, 1, 100);
  expect_centred(screen, kWhite, 319, 219, 200, 240);
  expect_centred(screen, kYellow, 319, 309, 290, 330);
  EXPECT_TRUE(box_of(screen, kYellow, 1, 1, 638, 289).empty());
  expect_golden(screen, "finita");
}

TEST_F(SchermiTest, TheFailureScreen) {
  release_disk();
  write_host(c() / "ZEL", "a file where the install directory goes");
  console_.keys().at(1'000'000, '3').at(20'000'000, 13);
  ASSERT_EQ(run(), 1);
  const Framebuffer& screen = shown_.at_keys.back();
  // Cleared, frame included; the message in the progress screen's yellow, on two lines.
  EXPECT_EQ(screen.pixel(0, 0), 0);
  expect_centred(screen, kYellow, 319, 239, 220, 258);
  expect_centred(screen, kYellow, 319, 279, 260, 298);
  expect_golden(screen, "impossibile");
}

}  // namespace
