// Key codes and colour numbers only: the curses calls themselves live in terminal_console.cpp.
#define NCURSES_NOMACROS
#include "platform/terminal_translate.h"

#include <curses.h>

#include <array>

namespace platform {
namespace {
// 8 and 13 are the codes handed to the program; 127 and 10 are only recognised on input and turned
// into those two.
constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kDelete = 127;
constexpr int kLineFeed = 10;
constexpr int kLastAscii = 126;

std::optional<Key> extended(int scan_code) { return Key{scan_code, true}; }

std::optional<Key> dos_function_key(int code) {
  // Relies on the scan codes of F1 to F10 being consecutive: KEY_F(3) gives kF1 + 2.
  if (code >= KEY_F(1) && code <= KEY_F(10)) return extended(scan::kF1 + (code - KEY_F(1)));
  switch (code) {
    case KEY_UP:
      return extended(scan::kUp);
    case KEY_DOWN:
      return extended(scan::kDown);
    case KEY_LEFT:
      return extended(scan::kLeft);
    case KEY_RIGHT:
      return extended(scan::kRight);
    case KEY_HOME:
    case KEY_A1:
      return extended(scan::kHome);
    case KEY_END:
    case KEY_C1:
      return extended(scan::kEnd);
    case KEY_PPAGE:
    case KEY_A3:
      return extended(scan::kPageUp);
    case KEY_NPAGE:
    case KEY_C3:
      return extended(scan::kPageDown);
    case KEY_IC:
      return extended(scan::kInsert);
    case KEY_DC:
      return extended(scan::kDelete);
    case KEY_F(11):
      return extended(scan::kF11);
    case KEY_F(12):
      return extended(scan::kF12);
    case KEY_BACKSPACE:
      return Key{kBackspace};
    case KEY_ENTER:
      return Key{kEnter};
    default:
      return std::nullopt;
  }
}
}  // namespace

std::optional<Key> dos_key(int code, bool function_key) {
  if (function_key) return dos_function_key(code);
  // Tested before the range check, which would drop 127. The Delete key itself comes as the
  // function key KEY_DC.
  if (code == kDelete) return Key{kBackspace};
  if (code == kLineFeed) return Key{kEnter};
  // Code 0 must not pass as a plain key, since readers of next_code() take 0 as the first half of
  // an extended key.
  if (code < 1 || code > kLastAscii) return std::nullopt;
  return Key{code};
}

TerminalColours terminal_colours(std::uint8_t attribute, int colours_available) {
  // Indexed by DOS colour, because curses swaps red and blue: DOS 1 is blue, curses 1 is red.
  static constexpr std::array<short, 8> kCursesOf = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                                     COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  constexpr int kBright = 0x08;
  int foreground = attribute & 0x0F;
  // Bit 7 is dropped, so the background stays within 0..7, as pair_for needs for its key of
  // foreground * 8 + background.
  int background = (attribute >> 4) & 0x07;
  TerminalColours colours;
  colours.foreground = kCursesOf[foreground & 0x07];
  colours.background = kCursesOf[background];
  // Attribute 0x1E has foreground 14, so kCursesOf[6] gives 3: with 16 colours it becomes 11, with
  // fewer it stays 3 and bold is set.
  if (foreground & kBright) {
    if (colours_available >= 16) {
      colours.foreground = static_cast<short>(colours.foreground + 8);
    } else {
      colours.bold = true;
    }
  }
  return colours;
}

}  // namespace platform
