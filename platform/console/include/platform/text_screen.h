#pragma once
// The state behind the conio calls: an 80 x 25 grid of (character byte, attribute) cells,
// the cursor position and shape, and the attribute new text is written in. Columns and
// rows count from 1. Characters are code page 437 bytes; an attribute is background << 4 |
// foreground, with bit 7 the blink bit.
//
// Output follows the DOS console: a line feed moves one row down in the same column, a
// carriage return goes to column 1, a backspace one column left (never past column 1).
// Writing into column 80 moves the cursor to column 1 of the next row. Below row 25 the
// screen scrolls up one row and the new bottom row is cleared to the current attribute.
// The one departure: a character written into the bottom-right cell leaves the cursor
// there with the wrap pending, and the scroll happens only when the next character or
// line feed is written. So a program may fill the last cell without losing its top row;
// the text that follows lands exactly where the DOS console would have put it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class TextScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  // Light grey on black: the text screen the programs find at start.
  static constexpr std::uint8_t kStartAttribute = 0x07;

  enum Shape { kNoCursor = 0, kSolidCursor = 1, kNormalCursor = 2 };

  TextScreen();

  // --- reading (tests, and the terminal backend) ---------------------------------------
  // The cell at column x, row y; throws std::out_of_range outside 1..80, 1..25.
  Cell cell(int x, int y) const;
  // How many times the cell has been written (text, clear or scroll) since start, so that
  // a test can tell an unchanged cell from one rewritten with the same content.
  std::uint32_t writes(int x, int y) const;
  // Grows with every change of a cell, the cursor or its shape: equal values mean
  // nothing visible changed in between.
  std::uint64_t generation() const { return generation_; }
  // The 80 characters of row y. The six frame characters read as ASCII: 196 as '-',
  // 179 as '|' and the corners 218, 191, 192, 217 as '+'; every other byte as it is.
  std::string row_text(int y) const;
  // `length` characters of row y from column x, mapped like row_text; stops at column 80.
  std::string text_at(int x, int y, int length) const;
  // All 25 rows (as row_text) framed by column marks, and the cursor: for failure messages.
  std::string dump() const;

  int cursor_x() const { return cursor_x_; }
  int cursor_y() const { return cursor_y_; }
  int cursor_shape() const { return cursor_shape_; }
  std::uint8_t attribute() const { return attribute_; }

  // --- the conio operations --------------------------------------------------------------
  // Moves the cursor; a position outside the screen is ignored, as DOS does.
  void go_to(int x, int y);
  void write(std::string_view bytes);
  void put(std::uint8_t byte);
  // Foreground 0..15 (and the blink bit 128), background kept.
  void set_foreground(int colour);
  void set_attribute(int attribute);
  // Every cell to a blank in the current attribute, cursor to 1,1.
  void clear();
  // kNoCursor, kSolidCursor or kNormalCursor; other values are ignored.
  void set_cursor_shape(int shape);

 private:
  Cell& at(int x, int y) { return cells_[index(x, y)]; }
  static std::size_t index(int x, int y);
  void store(int x, int y, Cell cell);
  void line_feed();
  void resolve_pending_wrap();
  void scroll_up();

  std::array<Cell, kColumns * kRows> cells_{};
  std::array<std::uint32_t, kColumns * kRows> writes_{};
  std::uint64_t generation_ = 0;
  int cursor_x_ = 1;
  int cursor_y_ = 1;
  int cursor_shape_ = kNormalCursor;
  std::uint8_t attribute_ = kStartAttribute;
  bool wrap_pending_ = false;
};

// The readable ASCII form of a frame character (see row_text); other bytes unchanged.
char readable(std::uint8_t ch);

}  // namespace platform
