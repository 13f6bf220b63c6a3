/*
 * Runs the BGI calls end to end against a display held in memory, a virtual clock and a memory
 * console. The fixture puts a font file on drive a:, initgraph looks for it under the given path
 * and opens the recording display, and the tests read back graphresult, the pixels of
 * current_screen, or what the display and the console recorded. Graphics mode is state shared by
 * the whole process, so the fixture closes it after each test. graphresult clears the code it
 * reports, so it has to be read right after the call being checked.
 */
#include <gtest/gtest.h>

#include "drive_fixture.h"
#include "graphics_fixture.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/memory_console.h"
#include "platform/program.h"
#include "platform/speaker.h"
#include "platform/timing.h"

using graphics_test::box_of;
using graphics_test::count_of;
using platform::graphics::current_screen;

namespace {

class Bgi : public DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    write_host(a() / "FUTURAL.JHF", graphics_test::host_file_bytes(ZEL_TEST_FONT));
  }
  void TearDown() override {
    // The mode is closed while the display and console members still exist, and the extra
    // graphresult drops a pending error, so that the next test starts from grOk.
    closegraph();
    graphresult();
    DriveTest::TearDown();
  }
  // initgraph with the VGA driver in its high mode; the result of graphresult.
  int start(const char* path = "a:\\") {
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, path);
    return graphresult();
  }

  // Declaration order matters: members are destroyed in reverse, so each Scoped object goes before
  // the clock, console or record it refers to.
  platform::VirtualClock clock_;
  platform::ScopedClock use_clock_{clock_};
  platform::MemoryConsole console_;
  platform::ScopedConsole use_console_{console_};
  graphics_test::ShownScreens shown_;
  graphics_test::ScopedRecordingDisplay use_display_{shown_};
};

TEST_F(Bgi, InitgraphReportsWhatIsMissingAndLeavesGraphicsOff) {
  struct Case {
    const char* what;
    int driver, mode;
    const char* path;
    bool display;
    int result;
  } cases[] = {
      {"another driver", 3, 0, "a:\\", true, grInvalidDriver},
      {"another mode", VGA, 1, "a:\\", true, grInvalidMode},
      {"no font in the driver path", VGA, VGAHI, "c:\\", true, grFontNotFound},
      {"no display", VGA, VGAHI, "a:\\", false, grNotDetected},
  };
  for (const Case& c : cases) {
    // The opener stays replaced for the rest of the loop, so the case without a display has to
    // come last.
    if (!c.display) platform::graphics::set_display_opener([] { return nullptr; });
    int driver = c.driver, mode = c.mode;
    initgraph(&driver, &mode, c.path);
    EXPECT_EQ(graphresult(), c.result) << c.what;
    // A failed initgraph also writes the error code into driver, which is why the case's values
    // are copied into locals first.
    EXPECT_EQ(driver, c.result) << c.what;
    EXPECT_EQ(current_screen(), nullptr) << c.what;
    EXPECT_EQ(graphresult(), grOk) << c.what << ": graphresult reports once";
  }
}

TEST_F(Bgi, AFontFileThatIsNotAFontIsRefused) {
  write_host(a() / "FUTURAL.JHF", "not a font\n");
  EXPECT_EQ(start(), grInvalidFont);
}

TEST_F(Bgi, DetectPicksTheVgaHighModeAndTheFontIsFoundWithOrWithoutTheSeparator) {
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "A:");
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_EQ(driver, VGA);
  EXPECT_EQ(mode, VGAHI);
  // initgraph runs again here with no closegraph in between, so starting over from an open mode
  // has to work too.
  EXPECT_EQ(start("a:\\"), grOk);
  EXPECT_EQ(start("A:\\."), grOk);
  ASSERT_NE(current_screen(), nullptr);
  EXPECT_EQ(getmaxx(), 639);
  EXPECT_EQ(getmaxy(), 479);
}

TEST_F(Bgi, CallsOutsideTheGraphicsModeDoNothing) {
  cleardevice();
  EXPECT_EQ(graphresult(), grNoInitGraph);
  outtextxy(1, 1, "X");
  EXPECT_EQ(graphresult(), grNoInitGraph);
  EXPECT_EQ(shown_.shows, 0);
}

TEST_F(Bgi, DrawingUsesTheCurrentColoursAndReachesTheDisplayAtOnce) {
  ASSERT_EQ(start(), grOk);
  setbkcolor(1);
  cleardevice();
  setcolor(14);
  rectangle(0, 0, getmaxx(), getmaxy());
  int shows = shown_.shows;
  setfillstyle(SOLID_FILL, 3);
  bar(275, 210, 307, 237);
  // The count was taken before setfillstyle, so exactly one more means that bar shows the screen
  // once and setting a style shows nothing.
  EXPECT_EQ(shown_.shows, shows + 1);
  EXPECT_TRUE(shown_.last == *current_screen());
  const auto& screen = *current_screen();
  EXPECT_EQ(screen.palette()[0], (platform::graphics::Rgb{0, 0, 0xAA}));
  EXPECT_EQ(screen.pixel(0, 0), 14);
  EXPECT_EQ(screen.pixel(639, 479), 14);
  // Both corners belong to the bar: 307 - 275 + 1 = 33 columns and 237 - 210 + 1 = 28 rows, 924
  // pixels. An outline in colour 14 would lower the count.
  EXPECT_EQ(count_of(screen, 3), 33 * 28);  // the bar has no outline of the drawing colour
  EXPECT_EQ(screen.pixel(274, 210), 0);
  cleardevice();
  // Clearing writes index 0 and not the background's number 1; the blue comes from palette entry 0
  // alone.
  EXPECT_EQ(count_of(*current_screen(), 0), 640 * 480);
}

TEST_F(Bgi, ValuesTheSubsetDoesNotTakeAreRefusedAndChangeNothing) {
  ASSERT_EQ(start(), grOk);
  setcolor(12);
  // 16 is the first value past the sixteen colours. The accepted 12 before it shows that a refused
  // call keeps the earlier setting.
  setcolor(16);
  EXPECT_EQ(graphresult(), grError);
  settextstyle(1, HORIZ_DIR, 2);
  EXPECT_EQ(graphresult(), grInvalidFontNum);
  settextstyle(SANS_SERIF_FONT, 1, 2);
  EXPECT_EQ(graphresult(), grError);
  settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 11);
  EXPECT_EQ(graphresult(), grError);
  settextjustify(3, 1);
  EXPECT_EQ(graphresult(), grError);
  setfillstyle(2, 3);
  EXPECT_EQ(graphresult(), grError);
  // Still red, size 0, left and top justified: the text starts at the point.
  outtextxy(100, 100, "H");
  graphics_test::Box box = box_of(*current_screen(), 12);
  EXPECT_FALSE(box.empty());
  EXPECT_EQ(box.top, 100);
  // The upright of 'H' stands 4 units inside its cell, about 3.4 pixels at size 0, so the ink
  // starts slightly right of 100.
  EXPECT_GE(box.left, 100);
  EXPECT_LE(box.left, 104);
}

TEST_F(Bgi, TextStyleAndJustificationApplyToOuttextxy) {
  ASSERT_EQ(start(), grOk);
  setcolor(15);
  settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 2);
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  outtextxy(319, 239, "SELEZIONE");
  graphics_test::Box box = box_of(*current_screen(), 15);
  EXPECT_NEAR(box.centre_x(), 319, 1.5);
  EXPECT_NEAR(box.centre_y(), 239, 1.0);
  EXPECT_LE(box.bottom - box.top, 13);  // capitals of 21 units at 0.55
}

TEST_F(Bgi, InGraphicsModeKeysComeFromTheWindowAndTheTextConsoleAndTonesFromItsSpeaker) {
  shown_.keyboard = true;
  shown_.window_keys = {{'7', false}, {platform::scan::kUp, true}};
  ASSERT_EQ(start(), grOk);
  EXPECT_EQ(kbhit(), 1);
  // The display's take_key removes the key it returns, so the '7' that kbhit found must be kept
  // for this getch.
  EXPECT_EQ(getch(), '7');
  EXPECT_EQ(getch(), 0);
  EXPECT_EQ(getch(), platform::scan::kUp);
  console_.keys().press('x').extended(platform::scan::kLeft);
  // The window's queue is empty by now, so the keys come from the text console. An extended key
  // again takes two reads, 0 and then its scan code.
  EXPECT_EQ(getch(), 'x');
  EXPECT_EQ(getch(), 0);
  EXPECT_EQ(getch(), platform::scan::kLeft);
  EXPECT_EQ(kbhit(), 0);
  platform::Micros start = clock_.now();
  sound(50);
  delay(100);
  nosound();
  // delay moves the virtual clock and not real time, so the tone lasts exactly 100 ms, or 100'000
  // microseconds, from the recorded start.
  EXPECT_EQ(console_.tones(), (std::vector<platform::Tone>{{50, start, 100'000}}));
  closegraph();
  console_.keys().press('y');
  EXPECT_EQ(&platform::active_console(), &console_);
  EXPECT_EQ(getch(), 'y');
}

TEST_F(Bgi, AProgramEndingInGraphicsModeClosesIt) {
  ASSERT_EQ(start(), grOk);
  // With this ending, end_program throws and the process lives on, so the state it leaves can be
  // checked. It is reset below to keep it from reaching other tests.
  platform::set_ending(platform::throw_program_ended);
  EXPECT_THROW(platform::end_program(1), platform::ProgramEnded);
  platform::set_ending(nullptr);
  EXPECT_EQ(current_screen(), nullptr);
  EXPECT_EQ(&platform::active_console(), &console_);
}

}  // namespace
