/*
 * Types scripted keys into ImmissioneValore and checks its result, the text left in the global
 * dato, the six screen places from column 14, and the tones. The result is 0 when ENTER accepts a
 * non-empty field, and 1 for ESC or an empty one. Tones reveal how each key was judged: plain
 * digits and accepted points are silent, while refused keys and the closing key sound.
 */
#include <cstring>
#include <string>
#include <vector>

#include "configurator/immissione.h"
#include "platform/console.h"
#include "schermo_di_prova.h"

namespace {

constexpr int riga_campo = 10;

using Immissione = SchermoDiProva;

struct Caso {
  const char* nome;
  std::uint8_t si_virgola, negativo;
  const char* tasti;
  std::uint8_t esito;
  const char* testo;
  // Expected frequencies in order. ENTER, ESC and characters that are not allowed sound at 2 *
  // code + 10: ENTER (13) gives 36, "a" (97) gives 204. A full field or a misplaced point gives
  // 200. Code 133 taken as a signed char is -123, so -236 wraps in 16 bits to 65300.
  std::vector<unsigned> toni;
};

TEST_F(Immissione, KeyRulesAndTheirTones) {
  const Caso casi[] = {
      {"digits then ENTER", 0, 0, "2000\r", 0, "2000", {36}},
      {"a seventh character has no room", 1, 1, "12345-7\r", 0, "12345-", {200, 36}},
      {"a point may not come first", 1, 0, ".0.5\r", 0, "0.5", {200, 36}},
      {"a second point is refused", 1, 0, "1.2.3\r", 0, "1.23", {200, 36}},
      {"point not allowed", 0, 1, "1.5\r", 0, "15", {102, 36}},
      {"minus not allowed", 1, 0, "-5\r", 0, "5", {100, 36}},
      {"the comma is never a separator", 1, 0, "1,5\r", 0, "15", {98, 36}},
      {"minus anywhere, any number of times", 0, 1, "-1--2\r", 0, "-1--2", {36}},
      {"back to one character re-enables the point", 1, 0, "2.5\b\b.5\r", 0, "2.5", {36}},
      {"a point removed from a longer field stays counted", 1, 0, "25.5\b\b.\r", 0, "25", {200, 36}},
      {"letters are refused", 1, 1, "a5\r", 0, "5", {204, 36}},
      {"ENTER on an empty field", 1, 1, "\r", 1, "", {36}},
      {"ENTER after deleting everything", 1, 1, "5\b\r", 1, "", {36}},
      {"backspace on an empty field", 1, 1, "\b\x1b", 1, "", {26, 64}},
      {"ESC keeps what was typed", 1, 1, "12\x1b", 1, "12", {64}},
      {"a code-page character wraps to a high tone", 1, 1, "\2057\r", 0, "7", {65300, 36}},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.nome);
    clrscr();  // as the menus do before they ask for a value
    // Tones accumulate in the console, so each case must start from an empty record.
    console.speaker().clear();
    console.keys().type(c.tasti);
    EXPECT_EQ(ImmissioneValore(c.si_virgola, c.negativo, riga_campo), c.esito);
    EXPECT_STREQ(dato, c.testo);
    EXPECT_EQ(Frequenze(), c.toni);
    // Pads the text to the field's six places, so "0.5" must be followed by three blanks and
    // erased characters must be gone from the screen.
    EXPECT_EQ(schermo().text_at(14, riga_campo, 6), (std::string(c.testo) + "      ").substr(0, 6));
  }
}

TEST_F(Immissione, BothCodesOfAnExtendedKeyAreRefusedAndNeverTyped) {
  // Scan code 50 is also the code of "2", and 27 that of ESC: neither may act as such.
  console.keys().extended(platform::scan::kUp).extended(50).extended(27).type("4\r");
  EXPECT_EQ(ImmissioneValore(1, 1, riga_campo), 0);
  EXPECT_STREQ(dato, "4");
  // An extended key arrives as 0 and then its scan code, hence two tones each: 10 for the 0, then
  // 154 for the up arrow (72), 110 for 50 and 64 for 27.
  EXPECT_EQ(Frequenze(), (std::vector<unsigned>{10, 154, 10, 110, 10, 64, 36}));
}

TEST_F(Immissione, ClearsOnlyTheSixPlacesOfTheField) {
  std::strcpy(dato, "ABCDEFG");
  console.keys().type("1234567\r");
  EXPECT_EQ(ImmissioneValore(0, 0, riga_campo), 0);
  // Compared by length, since the bytes after a terminator matter too: the "G" at index 6 lies
  // outside the field and must survive both entries.
  EXPECT_EQ(std::string(dato, 8), std::string("123456G\0", 8));

  console.keys().type("9\r");
  EXPECT_EQ(ImmissioneValore(0, 0, riga_campo), 0);
  EXPECT_EQ(std::string(dato, 8), std::string("9\0\0\0\0\0G\0", 8));
}

TEST_F(Immissione, ShowsTheNormalCursorOnlyWhileTyping) {
  struct Istante {
    int forma, x, y;
  };
  std::vector<Istante> visti;
  auto guarda = [&] {
    visti.push_back({schermo().cursor_shape(), schermo().cursor_x(), schermo().cursor_y()});
  };
  // Hidden beforehand, so that the normal cursor seen at time 500 can only come from the entry
  // routine.
  _setcursortype(_NOCURSOR);
  clock.at(500, guarda);  // before the first key
  console.keys().at(1000, '2').at(1000, '.').at(1000, '5');
  clock.at(1500, guarda);  // after "2.5"
  console.keys().at(2000, '\b');
  clock.at(2500, guarda);  // after the backspace
  console.keys().at(3000, '\r');

  EXPECT_EQ(ImmissioneValore(1, 0, 19), 0);
  // Stops here if a snapshot is missing, because the lines below index all three.
  ASSERT_EQ(visti.size(), 3u);
  EXPECT_EQ(visti[0].forma, _NORMALCURSOR);
  EXPECT_EQ(visti[0].x, 14);
  EXPECT_EQ(visti[0].y, 19);
  EXPECT_EQ(visti[1].x, 17);
  EXPECT_EQ(visti[2].x, 16) << "back on the erased place";
  EXPECT_EQ(schermo().text_at(14, 19, 4), "2.  ");
  EXPECT_EQ(schermo().cursor_shape(), _NOCURSOR);
}

}  // namespace
