/*
 * Checks where StampaStringa breaks a text by comparing framebuffers: its drawing must equal the
 * expected pieces drawn with outtextxy. Both drawing helpers start from a cleared screen and clear
 * it again, so the two pictures share only the text settings in force. SetUp chooses those once
 * graphics are on, and a test may change them before it draws.
 */
#include "installer_fixture.h"
#include "messages/installazione.h"

using graphics_test::Box;
using graphics_test::box_of;
using installer_test::Framebuffer;

namespace {

class StampaStringaTest : public installer_test::InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    graphics_on();
    setcolor(14);
    settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 0);
    settextjustify(CENTER_TEXT, CENTER_TEXT);
  }
  // What StampaStringa drew, the screen then cleared.
  Framebuffer drawn_by_stampa(const char* s, int x, int y) {
    cleardevice();
    StampaStringa(s, x, y);
    // A copy, because the next line wipes the live screen.
    Framebuffer drawn = *platform::graphics::current_screen();
    cleardevice();
    return drawn;
  }
  // Pieces drawn with outtextxy at (x, y) and (x, y + 40).
  Framebuffer drawn_as(const char* first, const char* second, int x, int y) {
    cleardevice();
    outtextxy(x, y, first);
    if (second) outtextxy(x, y + 40, second);
    Framebuffer drawn = *platform::graphics::current_screen();
    cleardevice();
    return drawn;
  }
};

TEST_F(StampaStringaTest, TheFailureMessageTakesTwoCentredLinesFortyPixelsApart) {
  const char* message = testi_installazione.impossibile_installare;
  Framebuffer drawn = drawn_by_stampa(message, 319, 239);
  EXPECT_TRUE(drawn == drawn_as("IT'S IMPOSSIBLE TO DO THE", "INSTALLATION", 319, 239));
  // Row 259 ends the first box because the lines are centred on rows 239 and 279, which puts the
  // boundary halfway between them.
  Box first = box_of(drawn, 14, 0, 0, 639, 259), second = box_of(drawn, 14, 0, 260, 639, 479);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NEAR(first.centre_x(), 319, 2.0);
  EXPECT_NEAR(second.centre_x(), 319, 2.0);
  EXPECT_NEAR(first.centre_y(), 239, 1.0);
  EXPECT_EQ(second.top - first.top, 40);
  EXPECT_EQ(second.bottom - first.bottom, 40);
}

// Positions count from 0. A text of 37 characters stays whole; from 38 on, the last blank at
// position 37 or less is dropped and the rest goes 40 rows lower. In the second case that blank is
// at position 32; in the last the first blank is at 38, so nothing breaks.
TEST_F(StampaStringaTest, WhereATextBreaks) {
  struct Case {
    const char* s;
    const char* first;
    const char* second;  // null: drawn in one piece
  } cases[] = {
      {"ONE LINE OF THIRTY-SEVEN CHARACTERS..", "ONE LINE OF THIRTY-SEVEN CHARACTERS..", nullptr},
      {"THIRTY-EIGHT CHARACTERS BREAK AT BLANK", "THIRTY-EIGHT CHARACTERS BREAK AT", "BLANK"},
      // The last blank before position 38 breaks it, however long the rest.
      {"A BLANK AT POSITION THIRTY-SEVEN HERE AND THE REST GOES ON FOR A WHILE",
       "A BLANK AT POSITION THIRTY-SEVEN HERE", "AND THE REST GOES ON FOR A WHILE"},
      // A blank at position 38 does not count.
      {"A BLANK AT POSITION THIRTY-EIGHT HERE! NOT IT", "A BLANK AT POSITION THIRTY-EIGHT", "HERE! NOT IT"},
      {"NOBLANKBEFORETHIRTYEIGHTCHARACTERSHERE AT ALL", "NOBLANKBEFORETHIRTYEIGHTCHARACTERSHERE AT ALL",
       nullptr},
  };
  // Centred on x = 20, much of a text would fall off the left edge and out of the comparison.
  settextjustify(LEFT_TEXT, CENTER_TEXT);
  settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 2);
  for (const Case& t : cases)
    EXPECT_TRUE(drawn_by_stampa(t.s, 20, 100) == drawn_as(t.first, t.second, 20, 100)) << t.s;
}

}  // namespace
