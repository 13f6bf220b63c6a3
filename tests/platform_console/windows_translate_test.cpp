// The Win32 console's key events and attributes in DOS terms, without a console.
#include "platform/windows_translate.h"

#include <gtest/gtest.h>
#include <windows.h>  // the VK_* numbers only

#include <optional>

namespace {

using platform::dos_key_from_console;
using platform::Key;

// Checks, from two tables, how a console key event becomes a DOS key and how a DOS attribute
// becomes a console attribute. A key row holds both halves of an event, the virtual key and the
// character it typed, with 0 where it typed none. The header supplies only numbers, so no console
// is needed.
struct KeyCase {
  const char* name;
  WORD virtual_key;
  char16_t character;
  std::optional<Key> dos;
};

Key extended(int scan) { return Key{scan, true}; }

TEST(WindowsConsoleKeys, TranslateToDosCodes) {
  // The character decides when there is one: the same virtual key 'Q' gives q or Q, and 'C' with
  // character 3 gives Key{3}. Without a character the virtual key decides, as for the arrows and
  // for Enter with 0. A character outside ASCII gives nothing, even the e grave that code page 437
  // contains.
  const KeyCase cases[] = {
      {"up", VK_UP, 0, extended(72)},
      {"down", VK_DOWN, 0, extended(80)},
      {"left", VK_LEFT, 0, extended(75)},
      {"right", VK_RIGHT, 0, extended(77)},
      {"delete", VK_DELETE, 0, extended(83)},
      {"home", VK_HOME, 0, extended(71)},
      {"end", VK_END, 0, extended(79)},
      {"page up", VK_PRIOR, 0, extended(73)},
      {"page down", VK_NEXT, 0, extended(81)},
      {"insert", VK_INSERT, 0, extended(82)},
      {"F1", VK_F1, 0, extended(59)},
      {"F5", VK_F5, 0, extended(63)},
      {"F10", VK_F10, 0, extended(68)},
      {"F11", VK_F11, 0, extended(133)},
      {"F12", VK_F12, 0, extended(134)},
      {"backspace", VK_BACK, 8, Key{8}},
      {"enter", VK_RETURN, 13, Key{13}},
      {"enter without its character", VK_RETURN, 0, Key{13}},
      {"escape", VK_ESCAPE, 27, Key{27}},
      {"tab", VK_TAB, 9, Key{9}},
      {"ctrl-C typed as a key", 'C', 3, Key{3}},
      {"space", VK_SPACE, ' ', Key{32}},
      {"digit", '7', '7', Key{'7'}},
      {"lower case", 'Q', 'q', Key{'q'}},
      {"upper case", 'Q', 'Q', Key{'Q'}},
      {"keypad digit with Num Lock", VK_NUMPAD8, '8', Key{'8'}},
      {"keypad point with Num Lock", VK_DECIMAL, '.', Key{'.'}},
      {"keypad 8 without Num Lock is up", VK_UP, 0, extended(72)},
      {"shift alone", VK_SHIFT, 0, std::nullopt},
      {"control alone", VK_CONTROL, 0, std::nullopt},
      {"alt alone", VK_MENU, 0, std::nullopt},
      {"windows key", VK_LWIN, 0, std::nullopt},
      {"F13", VK_F13, 0, std::nullopt},
      {"e grave", 'E', u'\u00E8', std::nullopt},
      {"euro sign", '5', u'\u20AC', std::nullopt},
  };
  for (const KeyCase& c : cases) {
    // The label is printed on failure, and EXPECT lets the remaining rows run.
    EXPECT_EQ(dos_key_from_console(c.virtual_key, c.character), c.dos) << c.name;
  }
}

TEST(WindowsConsoleAttributes, DosAttributesKeepTheirColoursAndLoseTheBlinkBit) {
  // The console's colour bits lie where DOS has them, so each expected value is the attribute
  // without bit 7: 0x8C becomes 0x0C and 0xF0 becomes 0x70. 0xF0 therefore must not turn into
  // BACKGROUND_INTENSITY.
  const std::pair<int, WORD> cases[] = {
      {0x07, FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE},
      {0x1F, BACKGROUND_BLUE | FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE | FOREGROUND_INTENSITY},
      {0x4E, BACKGROUND_RED | FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY},  // yellow on red
      {0x30, BACKGROUND_GREEN | BACKGROUND_BLUE},                                         // black on cyan
      {0x0A, FOREGROUND_GREEN | FOREGROUND_INTENSITY},
      {0x8C, FOREGROUND_RED | FOREGROUND_INTENSITY},  // blinking light red: steady
      {0xF0, BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE},
  };
  for (auto [attribute, expected] : cases) {
    // The cast gives the function its byte, while the int in the table lets std::hex print a
    // number instead of a character.
    EXPECT_EQ(platform::console_attribute(static_cast<std::uint8_t>(attribute)), expected)
        << std::hex << "attribute 0x" << attribute;
  }
}

}  // namespace
