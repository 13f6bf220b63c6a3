#pragma once
// Window messages of the keyboard as the DOS keyboard delivers them, as sdl_keys.h does for
// SDL: characters as their ASCII codes (WM_CHAR, so the keyboard layout and shift count),
// ENTER 13, ESC 27, BACKSPACE 8, TAB 9, and the arrows, Home, End, Page Up/Down, Insert,
// Delete and F1..F12 as extended keys with their scan codes (WM_KEYDOWN, and WM_SYSKEYDOWN,
// which is how F10 comes). Characters outside ASCII, and the control characters a key
// already gave as a key of its own, give nothing.
#include <windows.h>

#include <vector>

#include "platform/console_backend.h"

namespace platform::graphics {

std::vector<Key> dos_keys(UINT message, WPARAM wparam);

}  // namespace platform::graphics
