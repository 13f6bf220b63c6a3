#pragma once
// SDL keyboard events as the DOS keyboard delivers them, and as the same keys come from the
// terminal: characters as their codes (from text input, so the keyboard layout and shift
// count), those outside ASCII as their code page 437 byte (nothing when it has none); ENTER
// 13, ESC 27, BACKSPACE 8, TAB 9; Ctrl with a letter (or [ \ ]) as its control code; the left
// Alt with a letter, a digit, '-' or '=' as the extended key of that combination (Alt+X is 0
// then 45); the arrows, Home, End, Page Up/Down, Insert, Delete and F1..F12 as extended keys
// with their scan codes.
#include <SDL.h>

#include <vector>

#include "platform/console_backend.h"

namespace platform::graphics {

// One per window: a key combination that gives a key of its own also gives its text input
// (Alt+X the text "x"), which must not count a second time.
class SdlKeyTranslator {
 public:
  std::vector<Key> dos_keys(const SDL_Event& event);

 private:
  bool drop_text_ = false;  // the last key press was a combination taken whole
};

}  // namespace platform::graphics
