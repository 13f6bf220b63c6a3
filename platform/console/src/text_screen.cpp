/*
 * Keeps a text screen in memory, with columns and rows counted from 1. Bytes given to write go one
 * at a time through put, which moves the cursor or stores a cell in the current attribute. Cell
 * changes made by output, scrolling and clearing pass through store, which keeps the write counts
 * and the generation number current. The text readers go through cell and leave the state alone.
 */
#include "platform/text_screen.h"

#include <stdexcept>

namespace platform {
namespace {
constexpr std::uint8_t kLineFeed = '\n';
constexpr std::uint8_t kCarriageReturn = '\r';
constexpr std::uint8_t kBackspace = '\b';
constexpr std::uint8_t kBell = '\a';

bool on_screen(int x, int y) {
  return x >= 1 && x <= TextScreen::kColumns && y >= 1 && y <= TextScreen::kRows;
}
}  // namespace

// Only single-line box characters are replaced; other bytes, including those above 127, pass
// unchanged.
char readable(std::uint8_t ch) {
  switch (ch) {
    case 196:
      return '-';
    case 179:
      return '|';
    case 218:
    case 191:
    case 192:
    case 217:
      return '+';
    default:
      return static_cast<char>(ch);
  }
}

TextScreen::TextScreen() { cells_.fill(Cell{' ', kStartAttribute}); }

// Cells lie row by row: column 1 of row 2 has index kColumns. A position off the screen throws,
// whereas go_to ignores it.
std::size_t TextScreen::index(int x, int y) {
  if (!on_screen(x, y)) {
    throw std::out_of_range("no cell at column " + std::to_string(x) + ", row " + std::to_string(y));
  }
  return static_cast<std::size_t>((y - 1) * kColumns + (x - 1));
}

Cell TextScreen::cell(int x, int y) const { return cells_[index(x, y)]; }

std::uint32_t TextScreen::writes(int x, int y) const { return writes_[index(x, y)]; }

// Text is cut at the right edge, and a length of zero or less gives an empty string. A column
// below 1 throws once its cell is read.
std::string TextScreen::text_at(int x, int y, int length) const {
  std::string text;
  for (int column = x; column < x + length && column <= kColumns; ++column) {
    text += readable(cell(column, y).ch);
  }
  return text;
}

std::string TextScreen::row_text(int y) const { return text_at(1, y, kColumns); }

std::string TextScreen::dump() const {
  std::string ruler = "    ";
  // Every tenth column shows its tens digit: column 20 prints '2'.
  for (int x = 1; x <= kColumns; ++x) ruler += x % 10 == 0 ? static_cast<char>('0' + x / 10 % 10) : '.';
  std::string text = ruler + "\n";
  for (int y = 1; y <= kRows; ++y) {
    std::string number = std::to_string(y);
    // The padding relies on row numbers of at most three digits; with the bar they fill the
    // ruler's four-space indent.
    text += std::string(3 - number.size(), ' ') + number + "|" + row_text(y) + "|\n";
  }
  text += ruler + "\ncursor at column " + std::to_string(cursor_x_) + ", row " + std::to_string(cursor_y_) +
          ", attribute " + std::to_string(attribute_) + "\n";
  return text;
}

void TextScreen::store(int x, int y, Cell cell) {
  at(x, y) = cell;
  ++writes_[index(x, y)];
  ++generation_;
}

// A valid move also drops a pending wrap, so the next character lands here without scrolling.
void TextScreen::go_to(int x, int y) {
  if (!on_screen(x, y)) return;
  cursor_x_ = x;
  cursor_y_ = y;
  wrap_pending_ = false;
  ++generation_;
}

void TextScreen::write(std::string_view bytes) {
  for (char byte : bytes) put(static_cast<std::uint8_t>(byte));
}

// Runs from the top down so that each row is read before it is overwritten.
void TextScreen::scroll_up() {
  for (int y = 1; y < kRows; ++y) {
    for (int x = 1; x <= kColumns; ++x) store(x, y, cell(x, y + 1));
  }
  for (int x = 1; x <= kColumns; ++x) store(x, kRows, Cell{' ', attribute_});
}

void TextScreen::line_feed() {
  if (cursor_y_ == kRows) {
    scroll_up();
  } else {
    ++cursor_y_;
  }
}

// The wrap left pending by a character in the bottom-right cell: scroll now and continue
// at column 1 of the (new) bottom row.
void TextScreen::resolve_pending_wrap() {
  if (!wrap_pending_) return;
  wrap_pending_ = false;
  scroll_up();
  cursor_x_ = 1;
}

void TextScreen::put(std::uint8_t byte) {
  ++generation_;
  switch (byte) {
    case kLineFeed:
      // After a character in the bottom-right cell this scrolls twice, once for the wrap and once
      // for the feed.
      resolve_pending_wrap();
      line_feed();
      return;
    case kCarriageReturn:
      wrap_pending_ = false;
      cursor_x_ = 1;
      return;
    case kBackspace:
      wrap_pending_ = false;
      // Moves without erasing, and stops at column 1.
      if (cursor_x_ > 1) --cursor_x_;
      return;
    case kBell:
      return;  // the console's bell is the speaker's business; nothing is written
    default:
      break;
  }
  resolve_pending_wrap();
  store(cursor_x_, cursor_y_, Cell{byte, attribute_});
  if (cursor_x_ < kColumns) {
    ++cursor_x_;
  } else if (cursor_y_ < kRows) {
    cursor_x_ = 1;
    ++cursor_y_;
  } else {
    // Scrolling waits for the next printed character or line feed, so the last cell can be filled
    // without losing the top row.
    wrap_pending_ = true;
  }
}

// Keeps the background bits and replaces the rest, bit 7 included: attribute 0x1E with colour 0x84
// becomes 0x94.
void TextScreen::set_foreground(int colour) {
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x70) | (colour & 0x8F));
}

void TextScreen::set_attribute(int attribute) { attribute_ = static_cast<std::uint8_t>(attribute); }

void TextScreen::clear() {
  for (int y = 1; y <= kRows; ++y) {
    for (int x = 1; x <= kColumns; ++x) store(x, y, Cell{' ', attribute_});
  }
  // Also cancels a pending wrap.
  go_to(1, 1);
}

void TextScreen::set_cursor_shape(int shape) {
  if (shape != kNoCursor && shape != kSolidCursor && shape != kNormalCursor) return;
  cursor_shape_ = shape;
  ++generation_;
}

}  // namespace platform
