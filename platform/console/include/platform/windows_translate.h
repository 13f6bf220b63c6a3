#pragma once
// The pure translations between the DOS console and the Win32 console, kept apart from the
// console backend so that they can be checked without a console.
#include <cstdint>
#include <optional>

#include "platform/console_backend.h"

namespace platform {

// The DOS key for a key-down event of ReadConsoleInput: its virtual-key code and the character
// it typed (0 for none). Arrows, Home/End/PgUp/PgDn, Ins, Del and F1..F12 become extended keys;
// Backspace 8, Enter 13 (the keypad's too), Tab 9, ESC 27; control codes and printable ASCII
// stay themselves. Nothing for keys DOS has no code for (Shift, Ctrl or Alt alone, non-ASCII
// characters, the Windows keys...).
std::optional<Key> dos_key_from_console(std::uint16_t virtual_key, char16_t character);

// A DOS attribute as a Win32 console attribute. The two share their layout (blue 1, green 2,
// red 4, intensity 8; the background in the high nibble), but the console takes bit 7 for a
// bright background, where DOS means blink: the background folds to 0..7, as on a terminal.
std::uint16_t console_attribute(std::uint8_t attribute);

}  // namespace platform
