// Key codes and attributes only: the console calls themselves live in windows_console.cpp.
#include "platform/windows_translate.h"

#include <windows.h>

namespace platform {
namespace {

constexpr char16_t kLastAscii = 127;

std::optional<Key> extended(int scan_code) { return Key{scan_code, true}; }

std::optional<Key> dos_function_key(std::uint16_t virtual_key) {
  if (virtual_key >= VK_F1 && virtual_key <= VK_F10) return extended(scan::kF1 + (virtual_key - VK_F1));
  switch (virtual_key) {
    case VK_UP:
      return extended(scan::kUp);
    case VK_DOWN:
      return extended(scan::kDown);
    case VK_LEFT:
      return extended(scan::kLeft);
    case VK_RIGHT:
      return extended(scan::kRight);
    case VK_HOME:
      return extended(scan::kHome);
    case VK_END:
      return extended(scan::kEnd);
    case VK_PRIOR:
      return extended(scan::kPageUp);
    case VK_NEXT:
      return extended(scan::kPageDown);
    case VK_INSERT:
      return extended(scan::kInsert);
    case VK_DELETE:
      return extended(scan::kDelete);
    case VK_F11:
      return extended(scan::kF11);
    case VK_F12:
      return extended(scan::kF12);
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<Key> dos_key_from_console(std::uint16_t virtual_key, char16_t character) {
  // The keypad's keys with Num Lock on type their digit and come as characters; off, they
  // come as the cursor keys they stand for, with no character.
  if (character == 0) {
    if (auto key = dos_function_key(virtual_key)) return key;
  }
  switch (virtual_key) {
    case VK_BACK:
      return Key{8};
    case VK_RETURN:
      return Key{13};
    case VK_ESCAPE:
      return Key{27};
    case VK_TAB:
      return Key{9};
    default:
      break;
  }
  if (character == 0 || character > kLastAscii) return std::nullopt;
  return Key{character};
}

std::uint16_t console_attribute(std::uint8_t attribute) { return attribute & 0x7F; }

}  // namespace platform
