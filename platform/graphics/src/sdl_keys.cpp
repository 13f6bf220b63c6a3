/*
 * Turns SDL key presses and text input into DOS keys, a code plus a flag that marks scan codes. A
 * key press is tried first as a special key, then as a Ctrl or Alt combination; ordinary
 * characters come from the text event that SDL sends after the press. The translator remembers
 * between calls whether that text is still to be dropped, so events must reach it in the order SDL
 * delivered them.
 */
#include "platform/sdl_keys.h"

#include <array>
#include <optional>
#include <string_view>

#include "platform/terminal_translate.h"

namespace platform::graphics {
namespace {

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
      // SDL numbers F1 to F10 consecutively, so F5 gives kF1 + 4; F11 and F12 have scan codes of
      // their own and are handled above.
      if (key >= SDLK_F1 && key <= SDLK_F10) return Key{scan::kF1 + static_cast<int>(key - SDLK_F1), true};
      return std::nullopt;
  }
}

// Ctrl with a letter, '[', '\' or ']': the control code the terminal delivers for it.
std::optional<Key> control_key(SDL_Keycode key) {
  constexpr int kControlOfA = 1, kEscape = 27;
  // Ctrl+C is 1 + 2 = 3.
  if (key >= SDLK_a && key <= SDLK_z) return dos_key(kControlOfA + static_cast<int>(key - SDLK_a), false);
  if (key >= SDLK_LEFTBRACKET && key <= SDLK_RIGHTBRACKET)
    return dos_key(kEscape + static_cast<int>(key - SDLK_LEFTBRACKET), false);
  return std::nullopt;
}

// The DOS keyboard's scan codes of Alt with a letter, a digit, '-' and '='.
constexpr std::array<int, 26> kAltLetter = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                            49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr int kAltOne = 120;  // Alt+1..9 are 120..128, Alt+0 129
constexpr int kAltZero = 129, kAltMinus = 130, kAltEquals = 131;

std::optional<Key> alt_key(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return Key{kAltLetter[static_cast<std::size_t>(key - SDLK_a)], true};
  // The digit 0 precedes 1 among SDL's keycodes but follows 9 among the scan codes, so it cannot
  // share this range.
  if (key >= SDLK_1 && key <= SDLK_9) return Key{kAltOne + static_cast<int>(key - SDLK_1), true};
  if (key == SDLK_0) return Key{kAltZero, true};
  if (key == SDLK_MINUS) return Key{kAltMinus, true};
  if (key == SDLK_EQUALS) return Key{kAltEquals, true};
  return std::nullopt;
}

// A key combination that gives a key of its own. Only the left Alt counts as Alt: the right
// one is AltGr on many layouts, where it makes characters.
std::optional<Key> combination(const SDL_Keysym& keysym) {
  bool control = (keysym.mod & KMOD_CTRL) != 0;
  bool alt = (keysym.mod & KMOD_LALT) != 0;
  // With both modifiers or neither there is no combination, and a text event may still supply the
  // character.
  if (control && !alt) return control_key(keysym.sym);
  if (alt && !control) return alt_key(keysym.sym);
  return std::nullopt;
}

// The code points of the UTF-8 text SDL delivers; a stray or cut-short sequence gives nothing.
std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> points;
  for (std::size_t k = 0; k < text.size();) {
    auto lead = static_cast<unsigned char>(text[k++]);
    if (lead >= 0x80 && lead < 0xC0) continue;
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // The mask keeps the lead byte's payload: for C3 A9, more is 1 and the mask 0x1F, leaving 3,
    // and the loop then makes 3 << 6 | 0x29 = 0xE9.
    char32_t point = more == 0 ? lead : lead & (0x3Fu >> more);
    // A byte that does not continue the sequence is left unread, so the next round takes it as a
    // new lead.
    for (; more > 0 && k < text.size() && (text[k] & 0xC0) == 0x80; --more, ++k)
      point = point << 6 | (static_cast<unsigned char>(text[k]) & 0x3Fu);
    if (more == 0) points.push_back(point);
  }
  return points;
}

std::optional<Key> character_key(char32_t point) {
  constexpr char32_t kFirstNonAscii = 0x80;
  if (point < kFirstNonAscii) return dos_key(static_cast<int>(point), false);
  if (std::optional<std::uint8_t> byte = unicode_to_cp437(point)) return Key{*byte, false};
  return std::nullopt;
}

}  // namespace

std::vector<Key> SdlKeyTranslator::dos_keys(const SDL_Event& event) {
  std::vector<Key> keys;
  if (event.type == SDL_KEYDOWN) {
    // A combination may produce no text at all; clearing the flag here keeps it from swallowing
    // the text of a later key.
    drop_text_ = false;
    // Modifiers are not looked at for special keys, so Ctrl+Enter also gives 13.
    if (std::optional<Key> special = special_key(event.key.keysym.sym)) {
      keys.push_back(*special);
    } else if (std::optional<Key> combined = combination(event.key.keysym)) {
      keys.push_back(*combined);
      // Without this, a combination that also produces text would be delivered twice.
      drop_text_ = true;
    }
  } else if (event.type == SDL_TEXTINPUT) {
    if (drop_text_) {
      drop_text_ = false;
      return keys;
    }
    for (char32_t point : code_points(event.text.text))
      if (std::optional<Key> key = character_key(point)) keys.push_back(*key);
  }
  return keys;
}

}  // namespace platform::graphics
