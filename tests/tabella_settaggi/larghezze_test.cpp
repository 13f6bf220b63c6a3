// Every table fits between the frame's edges in every language: long option texts and
// footers of some catalogues would otherwise run over the frame's right edge.
#include <algorithm>
#include <cstring>
#include <string>

#include "configurator/tabella_settaggi.h"
#include "tabella_di_prova.h"

namespace {

constexpr std::uint8_t giallo = 0x0E;
constexpr std::uint8_t bordo_verticale = 179;

struct Lingua {
  const char* nome;
  const Catalogo* catalogo;
};
const Lingua lingue[] = {{"it", &catalogo_it}, {"in", &catalogo_in}, {"pl", &catalogo_pl}};

class Larghezze : public TabellaDiProva {
 protected:
  // The frame's right edge intact on every row between its corners, and nothing in column 80.
  void ControllaBordo() {
    for (int y = 2; y <= 24; ++y) {
      SCOPED_TRACE(testing::Message() << "row " << y << "\n" << schermo().dump());
      EXPECT_EQ(schermo().cell(79, y).ch, bordo_verticale);
      EXPECT_EQ(schermo().cell(79, y).attr, giallo);
      EXPECT_EQ(schermo().cell(80, y).ch, ' ');
    }
    EXPECT_EQ(schermo().cell(80, 25).ch, ' ');
  }

  // Every line's name ends before its value column.
  void ControllaNomi(const Testo* nomi, int righe, int colonna_nome, int colonna_valore) {
    for (int k = 0; k < righe; ++k)
      EXPECT_LT(colonna_nome + static_cast<int>(std::strlen(nomi[k])), colonna_valore) << nomi[k].s;
  }
};

template <std::size_t N>
const char* Opzione(const Testo (&lista)[N], std::size_t i) {
  return lista[std::min(i, N - 1)];
}

TEST_F(Larghezze, TheVehicleTableFitsInEveryLanguage) {
  for (const Lingua& lingua : lingue) {
    SCOPED_TRACE(lingua.nome);
    testi = lingua.catalogo;
    const Catalogo& t = *testi;
    ControllaNomi(t.menu_vettura, 18, 10, 58);
    for (std::size_t i = 0; i < 6; ++i) {
      SCOPED_TRACE(testing::Message() << "option " << i);
      std::fill(std::begin(buffer_dati), std::end(buffer_dati), std::uint8_t{4});  // the highest speed
      buffer_dati[0] = 0;
      attive[0] = Opzione(t.scelte_accensione, i);
      attive[1] = Opzione(t.scelte_segnale_giri, i);
      attive[3] = Opzione(t.scelte_tps, i);
      attive[4] = Opzione(t.scelte_sonda, i);
      attive[5] = Opzione(t.scelte_emulazione, i);
      attive[9] = i % 2 ? comuni.vuoto.s : t.scelte_on_off[0].s;
      attive[11] = Opzione(t.scelte_on_off, i % 2);
      attive[14] = i % 2 ? comuni.vuoto.s : t.scelte_on_off[0].s;
      attive[15] = Opzione(t.scelte_guida, i);
      StampaSettaggi(MENU_VETTURA);
      ControllaBordo();
    }
  }
}

TEST_F(Larghezze, TheSoftwareTablesFitInEveryLanguage) {
  const std::uint8_t bytes[] = {0, 1, 2, 3, 4, 6, 127, 133, 255};
  for (const Lingua& lingua : lingue) {
    SCOPED_TRACE(lingua.nome);
    testi = lingua.catalogo;
    const TestiSoftware& sw = testi->software;
    ControllaNomi(sw.menu_minimo, 9, 7, 61);
    ControllaNomi(sw.menu_fuori_minimo, 8, 7, 60);
    ControllaNomi(sw.menu_sbananata, 13, 7, 61);
    ControllaNomi(sw.menu_altre_configurazioni, 7, 7, 61);
    for (std::uint8_t menu = MENU_MINIMO; menu <= MENU_ALTRE; ++menu) {
      for (std::uint8_t byte : bytes) {
        SCOPED_TRACE(testing::Message() << "menu " << int{menu} << ", every slot " << int{byte});
        std::fill(std::begin(buffer_dati), std::end(buffer_dati), byte);
        mintpslocked = 1;
        StampaSettaggi(menu);
        ControllaBordo();
      }
    }
  }
}

TEST_F(Larghezze, AFooterTooLongForTheFrameIsCutAtItsEdge) {
  testi = &catalogo_pl;
  StampaSettaggi(MENU_VETTURA);
  // The five pieces run from column 5; whatever does not fit before column 79 is left out.
  std::string piede = std::string(testi->piede_premere) + comuni.esc.s + testi->piede_per_uscire_o.s +
                      testi->piede_spazio.s + testi->piede_visualizzazione.s;
  ASSERT_GT(5 + static_cast<int>(piede.size()), 79) << "the Polish footer no longer overflows";
  EXPECT_EQ(schermo().text_at(5, 24, 74), piede.substr(0, 74));
}

}  // namespace
