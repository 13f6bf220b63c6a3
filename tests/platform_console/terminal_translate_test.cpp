// The terminal's keys and colours in DOS terms, without a terminal.
#define NCURSES_NOMACROS
#include "platform/terminal_translate.h"

#include <curses.h>  // the KEY_* and COLOR_* numbers only
#include <gtest/gtest.h>

#include <optional>

namespace {

using platform::dos_key;
using platform::Key;
using platform::TerminalColours;

// Runs tables of curses key codes, characters and text attributes through the platform's
// translators and compares each result with the DOS value expected. No terminal is opened. A key
// row pairs a number with the flag that says whether curses reported it as a function key, because
// the same number can also be a plain character. An empty optional stands for input that has no
// DOS key. The code page 437 test has no table: it walks the high bytes to their characters and
// back.
struct KeyCase {
  const char* name;
  int code;
  bool function_key;
  std::optional<Key> dos;
};

// The true flag marks the number as a scan code: extended(72) is the up arrow, while Key{72} would
// stand for the letter H.
Key extended(int scan) { return Key{scan, true}; }

TEST(TerminalKeys, TranslateToDosCodes) {
  // Function keys are numbered from 59, so F5 is 59 + 4 = 63 and F10 is 68, but F12 breaks the run
  // with 134. F13 has no DOS code and gives nothing.
  const KeyCase cases[] = {
      {"up", KEY_UP, true, extended(72)},
      {"down", KEY_DOWN, true, extended(80)},
      {"left", KEY_LEFT, true, extended(75)},
      {"right", KEY_RIGHT, true, extended(77)},
      {"delete", KEY_DC, true, extended(83)},
      {"home", KEY_HOME, true, extended(71)},
      {"end", KEY_END, true, extended(79)},
      {"page up", KEY_PPAGE, true, extended(73)},
      {"page down", KEY_NPAGE, true, extended(81)},
      {"insert", KEY_IC, true, extended(82)},
      {"keypad home", KEY_A1, true, extended(71)},
      {"keypad page down", KEY_C3, true, extended(81)},
      {"F1", KEY_F(1), true, extended(59)},
      {"F5", KEY_F(5), true, extended(63)},
      {"F10", KEY_F(10), true, extended(68)},
      {"F12", KEY_F(12), true, extended(134)},
      {"backspace key", KEY_BACKSPACE, true, Key{8}},
      {"DEL byte", 127, false, Key{8}},
      {"ctrl-H", 8, false, Key{8}},
      {"keypad enter", KEY_ENTER, true, Key{13}},
      {"carriage return", 13, false, Key{13}},
      {"line feed", 10, false, Key{13}},
      {"escape", 27, false, Key{27}},
      {"tab", 9, false, Key{9}},
      {"space", ' ', false, Key{32}},
      {"digit", '7', false, Key{'7'}},
      {"lower case", 'q', false, Key{'q'}},
      {"upper case", 'Q', false, Key{'Q'}},
      {"tilde", '~', false, Key{'~'}},
      {"resize", KEY_RESIZE, true, std::nullopt},
      {"F13", KEY_F(13), true, std::nullopt},
      {"mouse", KEY_MOUSE, true, std::nullopt},
      {"NUL", 0, false, std::nullopt},
      {"e grave", 0xE8, false, std::nullopt},
      // A character whose number equals a curses key code is still a character.
      {"character 0x102", KEY_DOWN, false, std::nullopt},
  };
  for (const auto& c : cases) {
    // An empty optional equals only another empty one, so a row that expects no key fails as soon
    // as one comes back.
    EXPECT_EQ(dos_key(c.code, c.function_key), c.dos) << c.name;
  }
}

TEST(CodePage437, EveryHighByteComesBackFromItsCharacterAndOtherCharactersHaveNone) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int byte = 128; byte <= 255; ++byte) {
    char32_t character = platform::cp437_to_unicode(static_cast<std::uint8_t>(byte));
    // The round trip also proves that no two high bytes share a character, since one of the two
    // would then come back as the other.
    EXPECT_EQ(platform::unicode_to_cp437(character), byte) << byte;
  }
  // The letter A and the space belong to the ASCII half, so the function gives nothing for them
  // too: it answers for the high bytes alone.
  for (char32_t character : {U'\u20AC', U'\u0142', U'A', U' ', U'\u00C0'})
    EXPECT_EQ(platform::unicode_to_cp437(character), std::nullopt) << static_cast<unsigned>(character);
}

struct ColourCase {
  int attribute;
  int colours_available;
  TerminalColours expected;
};

TEST(TerminalColours, MapDosAttributesToCursesColours) {
  // The low four bits are the foreground and bits 4 to 6 the background. DOS and curses number the
  // colours differently: DOS blue is 1 and red 4, curses has them the other way round. With 16
  // colours, 0x1E splits into foreground 14, which is 6 + 8 and so bright yellow, and background
  // 1, blue.
  const ColourCase cases[] = {
      // The eight base colours as foreground on black.
      {0x00, 8, {COLOR_BLACK, COLOR_BLACK, false}},
      {0x01, 8, {COLOR_BLUE, COLOR_BLACK, false}},
      {0x02, 8, {COLOR_GREEN, COLOR_BLACK, false}},
      {0x03, 8, {COLOR_CYAN, COLOR_BLACK, false}},
      {0x04, 8, {COLOR_RED, COLOR_BLACK, false}},
      {0x05, 8, {COLOR_MAGENTA, COLOR_BLACK, false}},
      {0x06, 8, {COLOR_YELLOW, COLOR_BLACK, false}},
      {0x07, 8, {COLOR_WHITE, COLOR_BLACK, false}},
      // Bright colours: + 8 with 16 colours or more, bold otherwise.
      {0x0F, 16, {COLOR_WHITE + 8, COLOR_BLACK, false}},
      {0x0F, 256, {COLOR_WHITE + 8, COLOR_BLACK, false}},
      {0x0F, 8, {COLOR_WHITE, COLOR_BLACK, true}},
      {0x0C, 16, {COLOR_RED + 8, COLOR_BLACK, false}},
      {0x0E, 8, {COLOR_YELLOW, COLOR_BLACK, true}},
      {0x0A, 16, {COLOR_GREEN + 8, COLOR_BLACK, false}},
      // Backgrounds.
      {0x22, 16, {COLOR_GREEN, COLOR_GREEN, false}},
      {0x44, 16, {COLOR_RED, COLOR_RED, false}},
      {0x66, 16, {COLOR_YELLOW, COLOR_YELLOW, false}},
      {0x77, 16, {COLOR_WHITE, COLOR_WHITE, false}},
      {0x1E, 16, {COLOR_YELLOW + 8, COLOR_BLUE, false}},
      // A bright background and the blink bit fold to the base background.
      {0xF0, 16, {COLOR_BLACK, COLOR_WHITE, false}},
      {0x9F, 8, {COLOR_WHITE, COLOR_BLUE, true}},
  };
  for (const auto& c : cases) {
    // The attribute is kept as an int so that a failure prints it as a number. std::hex stays in
    // force on the stream, so without std::dec 16 colours would be printed as 10.
    EXPECT_EQ(platform::terminal_colours(static_cast<std::uint8_t>(c.attribute), c.colours_available),
              c.expected)
        << std::hex << "attribute 0x" << c.attribute << " with " << std::dec << c.colours_available
        << " colours";
  }
}

}  // namespace
