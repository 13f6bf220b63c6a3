// The frame, the centred title, the box and the message screen.
#include "configurator/schermo.h"

#include <gtest/gtest.h>

#include <string>

#include "harness/rig.h"
#include "platform/console.h"

namespace {

using harness::Rig;

// Draws with each screen routine and reads single cells back, column first and counted from 1. The
// codes 218, 191, 192 and 217 are the corners of the DOS line-drawing set, 196 and 179 its
// horizontal and vertical lines. The title and the message screen draw the full frame themselves,
// whereas the box leaves its surroundings alone. The colour left set afterwards is checked too,
// because later output takes it over.
constexpr std::uint8_t kYellow = 0x0E, kWhite = 0x0F, kLightRed = 0x0C;

TEST(Frame, CoversColumnsOneToSeventyNineAndRowsOneToTwentyFive) {
  Rig rig;
  Screen();
  EXPECT_EQ(rig.ch(1, 1), 218);
  EXPECT_EQ(rig.ch(79, 1), 191);
  EXPECT_EQ(rig.ch(1, 25), 192);
  EXPECT_EQ(rig.ch(79, 25), 217);
  for (int x = 2; x <= 78; ++x) {
    EXPECT_EQ(rig.ch(x, 1), 196) << x;
    EXPECT_EQ(rig.ch(x, 25), 196) << x;
  }
  for (int y = 2; y <= 24; ++y) {
    EXPECT_EQ(rig.ch(1, y), 179) << y;
    EXPECT_EQ(rig.ch(79, y), 179) << y;
    EXPECT_EQ(rig.attr(79, y), kYellow) << y;
    EXPECT_EQ(rig.text_at(2, y, 77), std::string(77, ' ')) << y;
  }
  EXPECT_EQ(rig.attr(1, 1), kYellow);
  EXPECT_EQ(rig.attr(40, 25), kYellow);
  // Column 80 is never drawn on, so the bottom-right cell is never written and the screen
  // does not scroll.
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(rig.ch(80, y), ' ') << y;
  EXPECT_EQ(rig.screen().attribute(), kWhite);
}

TEST(Frame, ClearsWhatWasOnTheScreenBefore) {
  Rig rig;
  gotoxy(30, 10);
  cprintf("%s", "left over");
  Screen();
  EXPECT_EQ(rig.text_at(30, 10, 9), std::string(9, ' '));
}

struct Centring {
  const char* text;
  int column;
};

TEST(CentredTitle, StartsAtFortyMinusHalfTheLength) {
  Rig rig;
  // The half is rounded down: 25 characters give 40 - 12 = 28, and a single one gives 40 - 0 = 40.
  const Centring cases[] = {{"VISUALIZZAZIONE PARAMETRI", 28},
                            {"GESTIONE FILE", 34},
                            {"AUTOREGISTRANTE Z.E.L.", 29},
                            {"X", 40},
                            {"XY", 39}};
  for (const Centring& c : cases) {
    CentraStringa(c.text, 3, 12);
    int length = static_cast<int>(std::string(c.text).size());
    EXPECT_EQ(rig.text_at(c.column, 3, length), c.text);
    // Also shows that the previous title was cleared: column 33, left of the second title, held a
    // letter of the first.
    EXPECT_EQ(rig.ch(c.column - 1, 3), 32) << c.text;
    EXPECT_EQ(rig.attr(c.column, 3), kLightRed) << c.text;
    EXPECT_EQ(rig.ch(1, 1), 218) << "framed";
    EXPECT_EQ(rig.screen().attribute(), kWhite) << c.text;
  }
}

TEST(CentredTitle, UsesTheRowAndColourGiven) {
  Rig rig;
  CentraStringa("INSERIRE", 5, 10);
  EXPECT_EQ(rig.text_at(36, 5, 8), "INSERIRE");
  EXPECT_EQ(rig.attr(36, 5), 0x0A);
}

TEST(Box, DrawsItsOutlineOnlyAndLeavesTheColourSet) {
  Rig rig;
  // Twelve characters fill columns 10 to 21, one more than the box covers, so column 21 can show
  // that nothing is drawn past its right edge.
  for (int y = 5; y <= 8; ++y) {
    gotoxy(10, y);
    cprintf("%s", "xxxxxxxxxxxx");
  }
  CreaRettangolo(10, 20, 5, 8, 10);
  EXPECT_EQ(rig.ch(10, 5), 218);
  EXPECT_EQ(rig.ch(20, 5), 191);
  EXPECT_EQ(rig.ch(10, 8), 192);
  EXPECT_EQ(rig.ch(20, 8), 217);
  for (int x = 11; x <= 19; ++x) {
    EXPECT_EQ(rig.ch(x, 5), 196);
    EXPECT_EQ(rig.ch(x, 8), 196);
  }
  for (int y = 6; y <= 7; ++y) {
    EXPECT_EQ(rig.ch(10, y), 179);
    EXPECT_EQ(rig.ch(20, y), 179);
    EXPECT_EQ(rig.text_at(11, y, 9), "xxxxxxxxx") << "interior untouched";
  }
  EXPECT_EQ(rig.ch(21, 5), 'x');
  EXPECT_EQ(rig.attr(15, 5), 0x0A);
  EXPECT_EQ(rig.screen().attribute(), 0x0A);
}

TEST(MessageScreen, ShowsTheMessageAndWaitsForOneKeyItDoesNotInterpret) {
  Rig rig;
  rig.keys().at(2'000'000, 'q').at(3'000'000, '1');
  MessaggioErrore("IMPOSSIBILE");
  EXPECT_EQ(rig.text_at(12, 12, 11), "IMPOSSIBILE");
  EXPECT_EQ(rig.text_at(12, 14, 31), "Premere un tasto per continuare");
  EXPECT_EQ(rig.attr(12, 12), kWhite);
  EXPECT_EQ(rig.attr(12, 14), kWhite);
  EXPECT_EQ(rig.ch(79, 25), 217);
  // The clock stands at the first key's time: the screen waited for that key and for nothing after
  // it.
  EXPECT_EQ(rig.now(), 2'000'000);
  EXPECT_EQ(rig.keys().size(), 1u);
}

TEST(MessageScreen, AnExtendedKeyIsConsumedWhole) {
  Rig rig;
  rig.keys().extended_at(2'000'000, 72).at(3'000'000, '1');
  MessaggioErrore("IMPOSSIBILE");
  EXPECT_EQ(rig.now(), 2'000'000);
  // An extended key is read as two codes. The '1' is not due for another second, so a key waiting
  // now could only be the second code.
  EXPECT_EQ(kbhit(), 0) << "the up arrow's scan code would reach the screen underneath";
}

}  // namespace
