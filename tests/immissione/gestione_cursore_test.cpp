/*
 * Drives GestioneCursore with scripted keys and checks the line it returns, the place and colour
 * of its "-->" marker, and how often it writes each cell. The fixture supplies the virtual
 * console; keys are queued before the call, which then consumes them until one ends the list. Most
 * checks go through one table of cases, where the marker's row is searched over the whole screen
 * so that a leftover marker would show.
 */
#include <string>
#include <vector>

#include "configurator/immissione.h"
#include "platform/console.h"
#include "schermo_di_prova.h"

namespace {

using Cursore = SchermoDiProva;

constexpr int verde_chiaro = 0x0A;
constexpr int bianco = 0x0F;

// The rows of the screen, from `prima` to `ultima`, that show the marker at column `x`.
std::vector<int> RigheConMarcatore(const platform::TextScreen& schermo, int x, int prima, int ultima) {
  std::vector<int> righe;
  for (int y = prima; y <= ultima; ++y)
    if (schermo.text_at(x, y, 3) == "-->") righe.push_back(y);
  return righe;
}

TEST_F(Cursore, DrawsTheMarkerInGreenBeforeTheListTextAndGoesBackToWhite) {
  console.keys().press('\r');
  EXPECT_EQ(GestioneCursore(0, 2, 5, 8, 10, 0), 2);
  EXPECT_EQ(RigheConMarcatore(schermo(), 7, 1, 25), std::vector<int>{10});
  for (int x = 7; x <= 9; ++x) EXPECT_EQ(schermo().cell(x, 10).attr, verde_chiaro);
  EXPECT_EQ(schermo().writes(10, 10), 0u) << "the list text is the caller's";
  EXPECT_EQ(schermo().attribute(), bianco);
}

// One run of the list: the arguments, the keys, and the expected result and marker row. The keys
// must finish with one that ends the list, and no earlier key may end it.
struct Caso {
  const char* nome;
  std::uint8_t si_spazio;
  std::int16_t riga;
  std::uint8_t n_righe, n_spazi_tra_righe;
  std::vector<platform::Key> tasti;
  std::int16_t esito;
  int riga_marcatore;  // screen row of the marker at the end, list from row 8
};

const platform::Key giu{platform::scan::kDown, true};
const platform::Key su{platform::scan::kUp, true};
constexpr platform::Key Tasto(int codice) { return {codice, false}; }

TEST_F(Cursore, KeysMoveWrapAndEndTheList) {
  const Caso casi[] = {
      {"down on the last line wraps to the first", 0, 5, 5, 0, {giu, Tasto(13)}, 0, 8},
      {"up on the first line wraps to the last", 0, 0, 5, 0, {su, Tasto(13)}, 5, 13},
      {"down then up", 0, 1, 5, 0, {giu, giu, su, Tasto(13)}, 2, 10},
      {"one blank row between lines", 1, 1, 1, 1, {su, Tasto(13)}, 0, 8},
      {"one blank row between lines, down", 1, 0, 1, 1, {giu, Tasto(13)}, 1, 10},
      {"ESC", 1, 3, 5, 0, {giu, Tasto(27)}, 27, 12},
      {"space bar as a command", 1, 4, 5, 0, {Tasto(32)}, 36, 12},
      {"space bar ignored without si_spazio", 0, 4, 5, 0, {Tasto(32), su, Tasto(13)}, 3, 11},
      {"other keys do nothing",
       0,
       2,
       5,
       0,
       {Tasto('a'),
        Tasto('H'),  // the codes of the arrows, typed as letters
        Tasto('P'),
        {27, true},  // extended keys that share the codes of ESC and ENTER
        {13, true},
        Tasto('2'),
        {platform::scan::kLeft, true},
        {platform::scan::kF1, true},
        Tasto(8),
        Tasto(13)},
       2,
       10},
      {"a start beyond the list starts on line 0", 0, 9, 5, 0, {Tasto(13)}, 0, 8},
      {"a start before the list starts on line 0", 0, -1, 5, 0, {su, Tasto(13)}, 5, 13},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.nome);
    // Wipes the previous case's marker, which the search over rows 1 to 25 would otherwise find as
    // well.
    clrscr();
    for (const auto& k : c.tasti) {
      if (k.extended)
        console.keys().extended(k.code);
      else
        console.keys().press(k.code);
    }
    EXPECT_EQ(GestioneCursore(c.si_spazio, c.riga, c.n_righe, 8, 10, c.n_spazi_tra_righe), c.esito);
    EXPECT_EQ(RigheConMarcatore(schermo(), 7, 1, 25), std::vector<int>{c.riga_marcatore});
    EXPECT_EQ(schermo().cell(7, c.riga_marcatore).attr, verde_chiaro);
    // A key left over would mean the list ended too early, and would spill into the next case.
    EXPECT_TRUE(console.keys().empty());
  }
  EXPECT_TRUE(console.tones().empty()) << "the list never sounds";
}

TEST_F(Cursore, MovingRewritesOnlyTheOldAndNewMarkerRows) {
  console.keys().extended(platform::scan::kDown).press('x').press('\r');
  EXPECT_EQ(GestioneCursore(1, 0, 17, 5, 9, 0), 1);
  EXPECT_EQ(schermo().text_at(6, 5, 3), "   ");
  EXPECT_EQ(schermo().cell(6, 5).attr, bianco);
  EXPECT_EQ(schermo().writes(6, 5), 2u) << "drawn once, erased once";
  EXPECT_EQ(schermo().writes(6, 6), 1u) << "drawn once; the ignored key redraws nothing";
  EXPECT_EQ(schermo().writes(6, 7), 0u);
}

}  // namespace
