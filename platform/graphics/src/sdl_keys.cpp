/*
 * Translates one SDL event into the DOS keys it stands for, possibly none. Keys without a
 * character of their own, and control keys such as ENTER, come from key-down events; characters
 * come from text input events. The two sets do not overlap, so a keystroke is not counted twice.
 */
#include "platform/sdl_keys.h"

#include <optional>

namespace platform::graphics {
namespace {

// The flag in the Key tells an extended key, whose number is a scan code, from a plain character
// code.
std::optional<Key> special_key(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key{13, false};
    case SDLK_ESCAPE:
      return Key{27, false};
    case SDLK_BACKSPACE:
      return Key{8, false};
    case SDLK_TAB:
      return Key{9, false};
    case SDLK_UP:
      return Key{scan::kUp, true};
    case SDLK_DOWN:
      return Key{scan::kDown, true};
    case SDLK_LEFT:
      return Key{scan::kLeft, true};
    case SDLK_RIGHT:
      return Key{scan::kRight, true};
    case SDLK_HOME:
      return Key{scan::kHome, true};
    case SDLK_END:
      return Key{scan::kEnd, true};
    case SDLK_PAGEUP:
      return Key{scan::kPageUp, true};
    case SDLK_PAGEDOWN:
      return Key{scan::kPageDown, true};
    case SDLK_INSERT:
      return Key{scan::kInsert, true};
    case SDLK_DELETE:
      return Key{scan::kDelete, true};
    case SDLK_F11:
      return Key{scan::kF11, true};
    case SDLK_F12:
      return Key{scan::kF12, true};
    default:
      // F1 to F10 are consecutive in both numberings, so F3 becomes scan::kF1 + 2. F11 and F12
      // have cases of their own because their DOS codes do not follow F10.
      if (key >= SDLK_F1 && key <= SDLK_F10) return Key{scan::kF1 + static_cast<int>(key - SDLK_F1), true};
      return std::nullopt;
  }
}

}  // namespace

std::vector<Key> dos_keys(const SDL_Event& event) {
  std::vector<Key> keys;
  if (event.type == SDL_KEYDOWN) {
    // A letter's key-down gives nothing here; its text event brings the character. SDL repeats
    // key-down while a key is held, so a held arrow repeats too.
    if (std::optional<Key> key = special_key(event.key.keysym.sym)) keys.push_back(*key);
  } else if (event.type == SDL_TEXTINPUT) {
    for (const char* c = event.text.text; *c != '\0'; ++c) {
      auto byte = static_cast<unsigned char>(*c);
      // The text is UTF-8, where every byte of a character outside ASCII is 0x80 or more, so such
      // a character drops out whole.
      if (byte < 0x80) keys.push_back({byte, false});
    }
  }
  return keys;
}

}  // namespace platform::graphics
