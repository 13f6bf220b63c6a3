#pragma once
// SDL keyboard events as the DOS keyboard delivers them: characters as their ASCII codes
// (from text input, so the keyboard layout and shift count), ENTER 13, ESC 27, BACKSPACE 8,
// TAB 9, and the arrows, Home, End, Page Up/Down, Insert, Delete and F1..F12 as extended keys
// with their scan codes. Characters outside ASCII give nothing.
#include <SDL.h>

#include <vector>

#include "platform/console_backend.h"

namespace platform::graphics {

std::vector<Key> dos_keys(const SDL_Event& event);

}  // namespace platform::graphics
