/*
 * Checks the idle, cruise, maximum power and other-settings tables by printing them into an
 * in-memory console and reading single lines back. Most tests are lists of Caso: Valore clears
 * buffer_dati, writes the case's bytes, sets mintpslocked, prints the menu and reads the value at
 * the place DisposizioneDi gives. Here the option texts follow from the bytes too, so a case needs
 * no entries in attive. Because Valore sets the whole input each time, the cases do not depend on
 * their order.
 */
#include <string>
#include <utility>
#include <vector>

#include "configurator/tabella_settaggi.h"
#include "tabella_di_prova.h"

namespace {

struct Caso {
  std::uint8_t menu;
  std::vector<std::pair<int, std::uint8_t>> slot;  // slot, byte
  int riga;
  const char* atteso;
  // Last in the struct so that a case can leave it out and get 0.
  std::uint8_t minimo_tps_fisso = 0;
};

struct Disposizione {
  int colonna_nome, colonna_valore, prima_riga, righe;
  const Testo* nomi;
};

// The names are taken from the catalogue testi points to at the time of the call. Any code without
// its own case gets the layout of MENU_ALTRE, so a new menu needs a case here.
Disposizione DisposizioneDi(std::uint8_t menu) {
  const TestiSoftware& sw = testi->software;
  switch (menu) {
    case MENU_MINIMO:
      return {7, 61, 6, 9, sw.menu_minimo};
    case MENU_CROCIERA:
      return {7, 60, 6, 8, sw.menu_fuori_minimo};
    case MENU_POTENZA:
      return {7, 61, 6, 13, sw.menu_sbananata};
    default:
      return {7, 61, 6, 7, sw.menu_altre_configurazioni};
  }
}

class TabelleSoftware : public TabellaDiProva {
 protected:
  std::string Valore(const Caso& c) {
    // Slots a case does not name are 0, which is a real setting and not "unset": in MENU_ALTRE a 0
    // in slot 0 means on.
    std::fill(std::begin(buffer_dati), std::end(buffer_dati), std::uint8_t{0});
    for (auto [slot, byte] : c.slot) buffer_dati[slot] = byte;
    mintpslocked = c.minimo_tps_fisso;
    StampaSettaggi(c.menu);
    const Disposizione d = DisposizioneDi(c.menu);
    return TestoDa(d.colonna_valore, d.prima_riga + c.riga);
  }
};

TEST_F(TabelleSoftware, EachMenuShowsItsTitleAndLineNames) {
  const std::pair<std::uint8_t, const char*> titoli[] = {
      {MENU_MINIMO, "MENU DI CONFIGURAZIONE MINIMO"},
      {MENU_CROCIERA, "MENU DI CONFIGURAZIONE CROCIERA"},
      {MENU_POTENZA, "MENU DI CONFIGURAZIONE POTENZA"},
      {MENU_ALTRE, "ALTRE CONFIGURAZIONI"},
  };
  for (auto [menu, titolo] : titoli) {
    SCOPED_TRACE(titolo);
    StampaSettaggi(menu);
    const int n = static_cast<int>(std::strlen(titolo));
    // The halving rounds down: 29 characters start at column 40 - 14 = 26, and 20 characters at
    // column 30.
    EXPECT_EQ(schermo().text_at(40 - n / 2, 2, n), titolo);
    const Disposizione d = DisposizioneDi(menu);
    for (int k = 0; k < d.righe; ++k) {
      const int lunghezza = static_cast<int>(std::strlen(d.nomi[k]));
      EXPECT_EQ(schermo().text_at(d.colonna_nome, d.prima_riga + k, lunghezza), d.nomi[k].s) << k;
    }
    // The menus are printed one after another on the same console, so this also finds remains of a
    // longer table: cruise ends at row 13, and row 14 held the ninth idle line just before.
    EXPECT_EQ(TestoDa(d.colonna_nome, d.prima_riga + d.righe), "") << "no line after the last";
  }
}

TEST_F(TabelleSoftware, IdleValues) {
  const Caso casi[] = {
      {MENU_MINIMO, {{0, 23}}, 0, "0.45 V"},
      {MENU_MINIMO, {{1, 20}}, 1, "20 msec"},
      {MENU_MINIMO, {{2, 35}}, 2, "35 msec"},
      {MENU_MINIMO, {{3, 30}}, 3, "30"},
      {MENU_MINIMO, {{4, 10}}, 4, "10"},
      {MENU_MINIMO, {{5, 127}}, 5, "DISINSERITO"},
      {MENU_MINIMO, {{5, 126}}, 5, "126"},
      {MENU_MINIMO, {{5, 133}}, 5, "-5"},
      {MENU_MINIMO, {{5, 5}}, 5, "5"},
      {MENU_MINIMO, {{6, 51}}, 6, "DISINSERITO", 0},
      {MENU_MINIMO, {{6, 51}, {39, 0}}, 6, "1 V", 1},
      {MENU_MINIMO, {{6, 51}, {39, 1}}, 6, "4 V", 1},
      {MENU_MINIMO, {{6, 51}, {39, 3}}, 6, "4 V", 1},
      {MENU_MINIMO, {{6, 51}, {39, 4}, {8, 20}}, 6, "1.4 V", 1},
      {MENU_MINIMO, {{6, 250}, {39, 4}, {8, 20}}, 6, "0.27 V", 1},
      {MENU_MINIMO, {{7, 15}}, 7, "0.29 V"},
      {MENU_MINIMO, {{8, 20}}, 8, "0.39 V"},
  };
  for (const Caso& c : casi) EXPECT_EQ(Valore(c), c.atteso) << "line " << c.riga;
}

TEST_F(TabelleSoftware, CruiseValues) {
  const Caso casi[] = {
      {MENU_CROCIERA, {{0, 23}}, 0, "0.45 V"},    {MENU_CROCIERA, {{1, 40}}, 1, "40 msec"},
      {MENU_CROCIERA, {{2, 60}}, 2, "60 msec"},   {MENU_CROCIERA, {{3, 12}}, 3, "12"},
      {MENU_CROCIERA, {{4, 200}}, 4, "200 msec"}, {MENU_CROCIERA, {{5, 40}}, 5, "40"},
      {MENU_CROCIERA, {{6, 30}}, 6, "30"},        {MENU_CROCIERA, {{7, 127}}, 7, "DISINSERITO"},
      {MENU_CROCIERA, {{7, 140}}, 7, "-12"},      {MENU_CROCIERA, {{7, 12}}, 7, "12"},
  };
  for (const Caso& c : casi) EXPECT_EQ(Valore(c), c.atteso) << "line " << c.riga;
}

TEST_F(TabelleSoftware, MaximumPowerValuesAndTheLinesThatDependOnTheManagementType) {
  const Caso casi[] = {
      {MENU_POTENZA, {{0, 0}}, 0, "STANDARD"},
      {MENU_POTENZA, {{0, 0}, {2, 8}}, 2, "------"},
      {MENU_POTENZA, {{0, 0}, {3, 25}}, 3, "------"},
      {MENU_POTENZA, {{0, 0}, {4, 3}}, 4, "------"},
      {MENU_POTENZA, {{0, 1}}, 0, "MASSIMA POTENZA"},
      {MENU_POTENZA, {{0, 1}, {2, 8}}, 2, "8"},
      {MENU_POTENZA, {{0, 1}, {3, 25}}, 3, "0.5 sec"},
      {MENU_POTENZA, {{0, 1}, {3, 255}}, 3, "5.1 sec"},
      {MENU_POTENZA, {{0, 1}, {4, 3}}, 4, "3"},
      {MENU_POTENZA, {{1, 23}}, 1, "0.45 V"},
      {MENU_POTENZA, {}, 5, "STANDARD"},
      {MENU_POTENZA, {{30, 1}}, 5, "BLOCCATO"},
      {MENU_POTENZA, {{31, 1}}, 5, "SEMPRE POTENZA"},
      {MENU_POTENZA, {{30, 1}, {31, 1}}, 5, "BLOCCATO"},
      {MENU_POTENZA, {{6, 200}}, 6, "3.9 V"},
      {MENU_POTENZA, {{6, 200}, {22, 1}}, 6, "1.1 V"},
      {MENU_POTENZA, {{6, 200}, {22, 4}, {23, 20}}, 6, "4.3 V"},
      {MENU_POTENZA, {{7, 39}, {38, 0}}, 7, "3000 RPM"},
      {MENU_POTENZA, {{7, 39}, {38, 3}}, 7, "1500 RPM"},
      {MENU_POTENZA, {{8, 30}}, 8, "30 msec"},
      {MENU_POTENZA, {{9, 31}}, 9, "31 msec"},
      {MENU_POTENZA, {{10, 32}}, 10, "32 msec"},
      {MENU_POTENZA, {{11, 0}, {12, 50}}, 11, "DISINSERITO"},
      {MENU_POTENZA, {{11, 0}, {12, 50}}, 12, "------"},
      {MENU_POTENZA, {{11, 1}, {12, 50}}, 11, "INSERITO"},
      {MENU_POTENZA, {{11, 1}, {12, 50}}, 12, "50"},
  };
  for (const Caso& c : casi) EXPECT_EQ(Valore(c), c.atteso) << "line " << c.riga;
}

TEST_F(TabelleSoftware, OtherSettingsValuesAndOptionBytesBeyondTheirLists) {
  const Caso casi[] = {
      {MENU_ALTRE, {{0, 0}}, 0, "INSERITO"},
      {MENU_ALTRE, {{0, 0}, {1, 15}}, 1, "15"},
      {MENU_ALTRE, {{0, 0}, {2, 7}}, 2, "7"},
      {MENU_ALTRE, {{0, 1}}, 0, "DISINSERITO"},
      {MENU_ALTRE, {{0, 1}, {1, 15}}, 1, "------"},
      {MENU_ALTRE, {{0, 1}, {2, 7}}, 2, "------"},
      {MENU_ALTRE, {{3, 0}}, 3, "STANDARD"},
      {MENU_ALTRE, {{3, 1}}, 3, "CON INIETTORI"},
      {MENU_ALTRE, {{3, 2}}, 3, "CON DECELERATA"},
      {MENU_ALTRE, {{3, 3}}, 3, "------"},
      {MENU_ALTRE, {{3, 255}}, 3, "------"},
      {MENU_ALTRE, {{3, 1}, {4, 1}}, 4, "------"},
      {MENU_ALTRE, {{3, 2}, {4, 1}}, 4, "50%"},
      {MENU_ALTRE, {{3, 2}, {4, 4}}, 4, "6%"},
      {MENU_ALTRE, {{3, 2}, {4, 6}}, 4, "1.5%"},
      {MENU_ALTRE, {{3, 2}, {4, 0}}, 4, "------"},
      {MENU_ALTRE, {{3, 2}, {4, 7}}, 4, "------"},
      {MENU_ALTRE, {{3, 2}, {4, 255}}, 4, "------"},
      {MENU_ALTRE, {{5, 51}}, 5, "1 V"},
      {MENU_ALTRE, {{6, 133}}, 6, "-5"},
      {MENU_ALTRE, {{6, 5}}, 6, "5"},
  };
  for (const Caso& c : casi) EXPECT_EQ(Valore(c), c.atteso) << "line " << c.riga;
}

}  // namespace
