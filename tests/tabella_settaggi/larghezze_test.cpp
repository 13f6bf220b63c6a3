// Every text of a table is printed whole at its fixed column in every language, also where
// a long option text or footer of some catalogues reaches the frame's right edge; no text
// runs past column 80 onto the next row.
#include <algorithm>
#include <cstring>
#include <string>

#include "configurator/tabella_settaggi.h"
#include "tabella_di_prova.h"

namespace {

constexpr std::uint8_t giallo = 0x0E;
constexpr std::uint8_t bordo_verticale = 179;
constexpr std::uint8_t angolo_basso_sinistra = 192;

struct Lingua {
  const char* nome;
  const Catalogo* catalogo;
};
const Lingua lingue[] = {{"it", &catalogo_it}, {"in", &catalogo_in}, {"pl", &catalogo_pl}};

class Larghezze : public TabellaDiProva {
 protected:
  // `testo` whole from column x of row y, and nothing of it wrapped onto the next row,
  // whose first cell is the frame's left edge (its corner on the last row).
  void Intero(int x, int y, const char* testo) {
    const int n = static_cast<int>(std::strlen(testo));
    // The last character sits at x + n - 1: 23 characters from column 58 end at 80 and pass. The
    // assertion leaves only this helper, so a text that is too long is reported without being read
    // back, and the calling test goes on.
    ASSERT_LE(x + n - 1, 80) << "\"" << testo << "\" cannot fit on its row";
    EXPECT_EQ(schermo().text_at(x, y, n), testo) << "row " << y << "\n" << schermo().dump();
    // A text that ran on would overwrite column 1 of the next row. The footer is on row 24, so its
    // next row is 25, where the corner is expected.
    EXPECT_EQ(schermo().cell(1, y + 1).ch, y + 1 == 25 ? angolo_basso_sinistra : bordo_verticale)
        << "row " << y + 1;
    EXPECT_EQ(schermo().cell(1, y + 1).attr, giallo) << "row " << y + 1;
  }

  // Every line's name ends before its value column.
  void ControllaNomi(const Testo* nomi, int righe, int colonna_nome, int colonna_valore) {
    // The sum is the first column after the name, so the strict comparison keeps one column free:
    // from column 10 with values at 58, a name may have 47 characters and ends at 56.
    for (int k = 0; k < righe; ++k)
      EXPECT_LT(colonna_nome + static_cast<int>(std::strlen(nomi[k])), colonna_valore) << nomi[k].s;
  }
};

// N comes from the array itself, and an index past the end gives the last entry again, so one
// counter can sweep lists of different lengths: index 5 in a list of two gives entry 1.
template <std::size_t N>
const char* Opzione(const Testo (&lista)[N], std::size_t i) {
  return lista[std::min(i, N - 1)];
}

TEST_F(Larghezze, TheVehicleTableShowsEveryOptionWholeInEveryLanguage) {
  constexpr int colonna_valore = 58;
  constexpr int prima_riga = 5;
  for (const Lingua& lingua : lingue) {
    SCOPED_TRACE(lingua.nome);
    // testi is global and stays changed after the loop; the base class puts the Italian catalogue
    // back when the test ends.
    testi = lingua.catalogo;
    const Catalogo& t = *testi;
    ControllaNomi(t.menu_vettura, 18, 10, colonna_valore);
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
      for (int riga : {0, 1, 3, 4, 5, 11, 15}) Intero(colonna_valore, prima_riga + riga, attive[riga]);
      if (i % 2 == 0) {
        Intero(colonna_valore, prima_riga + 9, t.scelte_on_off[0]);
        Intero(colonna_valore, prima_riga + 14, t.scelte_on_off[0]);
      }
    }
  }
}

TEST_F(Larghezze, TheSoftwareTablesShowEveryOptionWholeInEveryLanguage) {
  constexpr int colonna_valore = 61;
  constexpr int prima_riga = 6;
  for (const Lingua& lingua : lingue) {
    SCOPED_TRACE(lingua.nome);
    testi = lingua.catalogo;
    const TestiSoftware& sw = testi->software;
    ControllaNomi(sw.menu_minimo, 9, 7, colonna_valore);
    ControllaNomi(sw.menu_fuori_minimo, 8, 7, 60);
    ControllaNomi(sw.menu_sbananata, 13, 7, colonna_valore);
    ControllaNomi(sw.menu_altre_configurazioni, 7, 7, colonna_valore);

    for (std::uint8_t tipo = 0; tipo < 3; ++tipo) {
      SCOPED_TRACE(testing::Message() << "cut-off type " << int{tipo});
      std::fill(std::begin(buffer_dati), std::end(buffer_dati), std::uint8_t{0});
      buffer_dati[3] = tipo;
      buffer_dati[4] = 6;
      StampaSettaggi(MENU_ALTRE);
      Intero(colonna_valore, prima_riga + 0, testi->scelte_on_off[1]);
      Intero(colonna_valore, prima_riga + 3, sw.tipo_cutoff[tipo]);
    }

    std::fill(std::begin(buffer_dati), std::end(buffer_dati), std::uint8_t{1});
    buffer_dati[30] = 0;
    StampaSettaggi(MENU_POTENZA);
    Intero(colonna_valore, prima_riga + 0, sw.massima_potenza);
    Intero(colonna_valore, prima_riga + 5, sw.tipo_tps_sban[2]);
    Intero(colonna_valore, prima_riga + 11, testi->scelte_on_off[1]);
  }
}

TEST_F(Larghezze, TheFooterIsShownWholeInEveryLanguage) {
  for (const Lingua& lingua : lingue) {
    SCOPED_TRACE(lingua.nome);
    testi = lingua.catalogo;
    StampaSettaggi(MENU_VETTURA);
    const std::string piede = std::string(testi->piede_premere) + comuni.esc.s + testi->piede_per_uscire_o.s +
                              testi->piede_spazio.s + testi->piede_visualizzazione.s;
    Intero(5, 24, piede.c_str());
  }
  // Keeps a text that touches the edge in the test: the Polish pieces must add up to 76
  // characters, as 5 + 76 - 1 = 80. A shorter translation fails here even if the table is right.
  EXPECT_EQ(5 + std::string(catalogo_pl.piede_premere).size() + std::strlen(comuni.esc) +
                std::strlen(catalogo_pl.piede_per_uscire_o) + std::strlen(catalogo_pl.piede_spazio) +
                std::strlen(catalogo_pl.piede_visualizzazione) - 1,
            80u)
      << "the Polish footer is the one that reaches the last column";
}

}  // namespace
