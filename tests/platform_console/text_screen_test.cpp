// The conio drawing calls on the screen grid (through the memory console).
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/memory_console.h"

namespace {

using platform::Cell;
using platform::TextScreen;

// Each test gets a new console, so it starts from a blank screen with the cursor home. The scope
// object is declared after the console it installs and is therefore destroyed first.
class ConioDrawing : public ::testing::Test {
 protected:
  const TextScreen& screen() const { return console.screen(); }
  platform::MemoryConsole console;
  platform::ScopedConsole use{console};
};

TEST_F(ConioDrawing, StartsBlankInLightGreyOnBlackWithTheCursorHome) {
  EXPECT_EQ(screen().cell(1, 1), (Cell{' ', 0x07}));
  EXPECT_EQ(screen().cell(80, 25), (Cell{' ', 0x07}));
  EXPECT_EQ(screen().cursor_x(), 1);
  EXPECT_EQ(screen().cursor_y(), 1);
  EXPECT_EQ(screen().cursor_shape(), _NORMALCURSOR);
}

TEST_F(ConioDrawing, LineFeedMovesDownInTheSameColumn) {
  gotoxy(10, 5);
  // The result counts the line feed too: 2 + 1 + 2 = 5. After "ab" the cursor is in column 12 and
  // the feed keeps it there, so "cd" starts at 12 and column 10 of row 6 stays blank.
  EXPECT_EQ(cprintf("ab\ncd"), 5);
  EXPECT_EQ(screen().text_at(10, 5, 2), "ab");
  EXPECT_EQ(screen().text_at(12, 6, 2), "cd");
  EXPECT_EQ(screen().cell(10, 6).ch, ' ');
  EXPECT_EQ(screen().cursor_x(), 14);
  EXPECT_EQ(screen().cursor_y(), 6);
}

TEST_F(ConioDrawing, CarriageReturnAndBackspaceMoveWithoutWriting) {
  gotoxy(5, 3);
  // "abc" fills columns 5 to 7, the return goes to column 1 and X leaves the cursor in column 2.
  // The first backspace steps to column 1, the second has no room, and Y replaces X.
  cprintf("abc\rX\b\bY");
  EXPECT_EQ(screen().text_at(1, 3, 8), "Y   abc ");
  gotoxy(1, 4);
  cprintf("\bZ");  // no step left of column 1
  EXPECT_EQ(screen().cell(1, 4).ch, 'Z');
}

TEST_F(ConioDrawing, WritingPastColumn80WrapsToColumnOneOfTheNextRow) {
  gotoxy(79, 7);
  cprintf("xyz");
  EXPECT_EQ(screen().text_at(79, 7, 2), "xy");
  EXPECT_EQ(screen().cell(1, 8).ch, 'z');
  EXPECT_EQ(screen().cursor_x(), 2);
  EXPECT_EQ(screen().cursor_y(), 8);
}

TEST_F(ConioDrawing, BottomRightCellScrollsOnlyWhenMoreTextFollows) {
  gotoxy(1, 1);
  cprintf("top");
  gotoxy(1, 25);
  cprintf("bottom");
  gotoxy(80, 25);
  // Filling the last cell leaves the wrap pending: the cursor stays on 80,25 and nothing scrolls
  // until another character arrives.
  cprintf("!");
  EXPECT_EQ(screen().text_at(1, 1, 3), "top") << "filling the last cell must not scroll yet";
  EXPECT_EQ(screen().cell(80, 25).ch, '!');
  EXPECT_EQ(screen().cursor_x(), 80);
  EXPECT_EQ(screen().cursor_y(), 25);

  textattr(0x1E);
  // The first letter carries out the pending wrap: every row moves up by one and "more" starts in
  // column 1 of the new bottom row, which is blanked in 0x1E before the text goes in.
  cprintf("more");
  EXPECT_EQ(screen().cell(1, 1).ch, ' ') << "row 2 moved up over the top row";
  EXPECT_EQ(screen().text_at(1, 24, 6), "bottom");
  EXPECT_EQ(screen().cell(80, 24).ch, '!');
  EXPECT_EQ(screen().text_at(1, 25, 5), "more ");
  EXPECT_EQ(screen().cell(40, 25), (Cell{' ', 0x1E})) << "the new bottom row takes the current attribute";
  EXPECT_EQ(screen().cursor_x(), 5);
  EXPECT_EQ(screen().cursor_y(), 25);
}

TEST_F(ConioDrawing, LineFeedsOnTheBottomRowScrollOneRowEach) {
  gotoxy(1, 24);
  cprintf("a");
  gotoxy(3, 25);
  // Two feeds on row 25 scroll twice, taking 'a' from row 24 to 22 and 'b' from 25 to 23. The
  // column is kept, so 'c' lands in column 4, just after where 'b' was.
  cprintf("b\n\nc");
  EXPECT_EQ(screen().cell(1, 22).ch, 'a');
  EXPECT_EQ(screen().cell(3, 23).ch, 'b');
  EXPECT_EQ(screen().cell(4, 25).ch, 'c');
}

TEST_F(ConioDrawing, LineFeedAfterTheBottomRightCellScrollsTwice) {
  // The pending wrap puts the cursor on column 1 of a new bottom row; the line feed then
  // moves one row further, as on the DOS console.
  gotoxy(1, 23);
  cprintf("a");
  gotoxy(80, 25);
  // Two scrolls in all: 'a' goes from row 23 to 21 and '!' from 25 to 23.
  cprintf("!\nz");
  EXPECT_EQ(screen().cell(1, 21).ch, 'a');
  EXPECT_EQ(screen().cell(80, 23).ch, '!');
  EXPECT_EQ(screen().cell(1, 25).ch, 'z');
}

TEST_F(ConioDrawing, GotoxyOutsideTheScreenIsIgnored) {
  gotoxy(20, 10);
  // Each of the first four points is one step past a different edge. The cursor must stay at 20,10
  // and not be moved to the nearest valid cell.
  for (auto [x, y] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-3, -3}}) {
    gotoxy(x, y);
    EXPECT_EQ(screen().cursor_x(), 20) << x << "," << y;
    EXPECT_EQ(screen().cursor_y(), 10) << x << "," << y;
  }
}

TEST_F(ConioDrawing, TextcolorKeepsTheBackgroundTextattrSetsBoth) {
  textattr(0x40);
  textcolor(14);
  EXPECT_EQ(screen().attribute(), 0x4E);
  // The colour replaces the low four bits and the blink bit, while the three background bits stay:
  // 0x4E becomes 0x40 + 0x8A = 0xCA.
  textcolor(0x8A);  // blink bit kept with the colour
  EXPECT_EQ(screen().attribute(), 0xCA);
  textattr(0x2F);
  EXPECT_EQ(screen().attribute(), 0x2F);
  cprintf("x");
  EXPECT_EQ(screen().cell(1, 1), (Cell{'x', 0x2F}));
}

TEST_F(ConioDrawing, ClrscrClearsToTheCurrentAttributeAndHomesTheCursor) {
  gotoxy(30, 12);
  cprintf("text");
  textattr(0x1E);
  clrscr();
  for (int y = 1; y <= TextScreen::kRows; ++y) {
    for (int x = 1; x <= TextScreen::kColumns; ++x) {
      // ASSERT stops at the first wrong cell; a broken clear would otherwise report up to 2000
      // failures.
      ASSERT_EQ(screen().cell(x, y), (Cell{' ', 0x1E})) << x << "," << y;
    }
  }
  EXPECT_EQ(screen().cursor_x(), 1);
  EXPECT_EQ(screen().cursor_y(), 1);
}

TEST_F(ConioDrawing, ClrscrAfterAFilledBottomRightCellDoesNotScrollLater) {
  gotoxy(80, 25);
  cprintf("!");
  // Must also cancel the pending wrap. If it survived the clear, 'a' would first go to a new row
  // and miss cell 1,1.
  clrscr();
  cprintf("a");
  EXPECT_EQ(screen().cell(1, 1).ch, 'a');
}

TEST_F(ConioDrawing, WriteCountsShowWhichCellsWereRewritten) {
  gotoxy(5, 5);
  cprintf("ab");
  gotoxy(5, 5);
  cprintf("a");
  EXPECT_EQ(screen().writes(5, 5), 2u) << "rewritten with the same character still counts";
  EXPECT_EQ(screen().writes(6, 5), 1u);
  EXPECT_EQ(screen().writes(7, 5), 0u);
  // Clearing counts as a write to each cell, even one that was already blank, so 7,5 goes from 0
  // to 1.
  clrscr();
  EXPECT_EQ(screen().writes(7, 5), 1u);
}

TEST_F(ConioDrawing, BoxCharactersReadAsAsciiInRowTextButStayBytesInCells) {
  gotoxy(1, 2);
  // Row text turns the single-line box bytes into +, - and |, but 200 has no such substitute here
  // and comes through as the raw byte 0xC8.
  cprintf("%c%c%c%c%c%c%c", 218, 196, 191, 179, 192, 217, 200);
  EXPECT_EQ(screen().row_text(2).substr(0, 7), "+-+|++\xC8");
  EXPECT_EQ(screen().row_text(2).size(), 80u);
  EXPECT_EQ(screen().cell(1, 2).ch, 218);
  EXPECT_EQ(screen().cell(2, 2).ch, 196);
  EXPECT_EQ(screen().text_at(78, 2, 10), "   ") << "text_at stops at column 80";
}

TEST_F(ConioDrawing, CprintfFormatsLongTextCompletely) {
  std::string long_text(300, 'x');
  gotoxy(1, 1);
  // The returned count covers the whole formatted text, 300 + 2, across all the rows it wraps
  // over.
  EXPECT_EQ(cprintf("%s%d", long_text.c_str(), 42), 302);
  EXPECT_EQ(screen().text_at(61, 4, 2), "42");  // 300 characters fill rows 1..3 and 60 columns of row 4
}

TEST_F(ConioDrawing, CursorShapeTakesTheThreeShapesOnly) {
  _setcursortype(_NOCURSOR);
  EXPECT_EQ(screen().cursor_shape(), _NOCURSOR);
  // 7 is none of the three shapes. The cursor was hidden first because that differs from the
  // starting shape, so a call that fell back to the default would be noticed.
  _setcursortype(7);
  EXPECT_EQ(screen().cursor_shape(), _NOCURSOR);
  _setcursortype(_SOLIDCURSOR);
  EXPECT_EQ(screen().cursor_shape(), _SOLIDCURSOR);
}

TEST_F(ConioDrawing, CellOutsideTheScreenThrows) {
  // Reading a cell off the grid throws, whereas gotoxy to the same place is silently ignored.
  EXPECT_THROW(screen().cell(0, 1), std::out_of_range);
  EXPECT_THROW(screen().cell(1, 26), std::out_of_range);
}

}  // namespace
