#include "platform/gdi_keys.h"

#include <optional>

namespace platform::graphics {
namespace {

std::optional<Key> special_key(WPARAM key) {
  switch (key) {
    case VK_RETURN:
      return Key{13, false};
    case VK_ESCAPE:
      return Key{27, false};
    case VK_BACK:
      return Key{8, false};
    case VK_TAB:
      return Key{9, false};
    case VK_UP:
      return Key{scan::kUp, true};
    case VK_DOWN:
      return Key{scan::kDown, true};
    case VK_LEFT:
      return Key{scan::kLeft, true};
    case VK_RIGHT:
      return Key{scan::kRight, true};
    case VK_HOME:
      return Key{scan::kHome, true};
    case VK_END:
      return Key{scan::kEnd, true};
    case VK_PRIOR:
      return Key{scan::kPageUp, true};
    case VK_NEXT:
      return Key{scan::kPageDown, true};
    case VK_INSERT:
      return Key{scan::kInsert, true};
    case VK_DELETE:
      return Key{scan::kDelete, true};
    case VK_F11:
      return Key{scan::kF11, true};
    case VK_F12:
      return Key{scan::kF12, true};
    default:
      if (key >= VK_F1 && key <= VK_F10) return Key{scan::kF1 + static_cast<int>(key - VK_F1), true};
      return std::nullopt;
  }
}

}  // namespace

std::vector<Key> dos_keys(UINT message, WPARAM wparam) {
  std::vector<Key> keys;
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
    if (std::optional<Key> key = special_key(wparam)) keys.push_back(*key);
  } else if (message == WM_CHAR) {
    // Below the space: ENTER, ESC, BACKSPACE and TAB came as keys, and Ctrl with a letter
    // gives nothing, as in the SDL window; nor does Ctrl with BACKSPACE (DEL, 127).
    if (wparam >= 0x20 && wparam < 0x7F) keys.push_back({static_cast<int>(wparam), false});
  }
  return keys;
}

}  // namespace platform::graphics
