#pragma once
// The pure translations between the DOS console and a curses terminal, kept apart from
// the terminal backend so that they can be checked without a terminal.
#include <cstdint>
#include <optional>

#include "platform/console_backend.h"
#include "platform/cp437.h"

namespace platform {

// The DOS key for what curses read: `function_key` says the read reported a key code
// (KEY_UP, KEY_F(1), ...) rather than a character. Arrows, Home/End/PgUp/PgDn, Ins, Del
// and F1..F12 become extended keys; Backspace (KEY_BACKSPACE, 127, 8) becomes 8, Enter
// (KEY_ENTER, 13, 10) 13; ESC, the other control codes and printable ASCII stay themselves.
// Nothing for keys DOS has no code for (non-ASCII characters, KEY_RESIZE, NUL, ...).
std::optional<Key> dos_key(int code, bool function_key);

// A DOS attribute as curses colour numbers. DOS colours 0..7 (black, blue, green, cyan,
// red, magenta, brown, light grey) are curses 0, 4, 2, 6, 1, 5, 3, 7. A bright foreground
// (8..15) is the base colour + 8 where the terminal has 16 colours or more, otherwise the
// base colour drawn bold. A bright background (and the blink bit) fold to 0..7.
struct TerminalColours {
  short foreground = 7;
  short background = 0;
  bool bold = false;
  bool operator==(const TerminalColours&) const = default;
};
TerminalColours terminal_colours(std::uint8_t attribute, int colours_available);

}  // namespace platform
