/*
 * Draws one settings menu as a table of names and values. StampaSettaggi looks up the menu's
 * layout and value routine, draws the title, heading and footer, then walks the lines, writing
 * each name and letting the routine turn the bytes of buffer_dati into text. The buffer is shared
 * by all the menus, so the same index means something different in each, and it must hold the
 * requested menu's bytes before the call. The car menu also depends on the texts in attive, and
 * the idle menu on mintpslocked.
 */
#include "configurator/tabella_settaggi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "configurator/conversioni.h"
#include "configurator/schermo.h"
#include "configurator/stampa_valori.h"
#include "configurator/visualizzazione.h"
#include "cost.h"
#include "messages/catalogo.h"
#include "platform/console.h"

// Indexed by menu line; some menus also read slots past their last line, which hold bytes that
// only help to convert or choose a shown value.
std::uint8_t buffer_dati[DIMENSIONE_BUFFER_DATI];
// Chosen option texts of the car menu, one per line; only the pointers are kept, so the texts must
// outlive their use here.
const char* attive[RIGHE_VETTURA];
std::uint8_t mintpslocked;

void AzzeraTabellaSettaggi() {
  std::fill(std::begin(buffer_dati), std::end(buffer_dati), std::uint8_t{0});
  std::fill(std::begin(attive), std::end(attive), nullptr);
  mintpslocked = 0;
}

namespace {

constexpr int RIGA_TITOLO = 2;
constexpr int COLONNA_INTESTAZIONE = 12;
constexpr int RIGA_INTESTAZIONE = 4;
constexpr int COLONNA_PIEDE = 5;
constexpr int RIGA_PIEDE = 24;

// The cut-off type whose deceleration margin counts.
constexpr std::uint8_t CUTOFF_CON_DECELERATA = 2;

// Line k of a table puts nomi[k] at row prima_riga + k, so nomi needs at least righe entries.
struct Tabella {
  const char* titolo;
  const Testo* nomi;
  int righe;
  int colonna_nome;
  int colonna_valore;
  int prima_riga;
};

// Writes `testo` whole at (x, y). Texts keep their column in every language, so a long
// option text or footer of some catalogues runs over the frame's right edge, up to the
// last column.
void ScriviA(int x, int y, const char* testo) {
  gotoxy(x, y);
  cprintf(comuni.formato_s, testo);
}

// Where a value goes: the value column of one line.
struct Cella {
  int x;
  int y;
  void Scrivi(const char* testo) const { ScriviA(x, y, testo); }
  // The text a value routine writes for it.
  template <typename... Argomenti>
  void Scrivi(void (*valore)(char*, std::size_t, Argomenti...), Argomenti... argomenti) const {
    char testo[LUNGHEZZA_VALORE];
    valore(testo, sizeof testo, argomenti...);
    Scrivi(testo);
  }
};

// An entry of `attive` as shown: one that was never set shows the not-applicable mark.
const char* Attiva(int riga) { return attive[riga] != nullptr ? attive[riga] : comuni.non_attivo.s; }

void ValoreVettura(int riga, Cella c) {
  const std::uint8_t* b = buffer_dati;
  const bool cut_off_disinserito = Disinserito(attive[11]);
  const bool affondata_disinserita = Disinserito(attive[9]);
  switch (riga) {
    case 2:
      StampaTempo(b[2], BASE_SOVRAPPOSIZIONE_MS);
      break;
    case 6:
      c.Scrivi(TestoRitardoSonda, b[6]);
      break;
    case 7:
    case 8:
      StampaPosizione(b[riga], 0);
      break;
    case 9:
      if (affondata_disinserita)
        c.Scrivi(testi->scelte_on_off[0]);
      else
        StampaPosizione(b[9], 0);
      break;
    case 10:
      if (affondata_disinserita)
        c.Scrivi(comuni.non_attivo);
      else
        StampaAnalogico(b[10]);
      break;
    case 12:
      if (cut_off_disinserito)
        c.Scrivi(comuni.non_attivo);
      else
        StampaGiri(b[12], b[0]);
      break;
    case 13:
      if (cut_off_disinserito)
        c.Scrivi(comuni.non_attivo);
      else
        StampaPosizione(b[13], 0);
      break;
    case 14:
      if (Disinserito(attive[14]))
        c.Scrivi(testi->scelte_on_off[0]);
      else
        StampaPosizione(b[14], 0);
      break;
    case 16:
      StampaAnalogico(b[16]);
      break;
    case 17:  // an action, it has no value
      break;
    default:  // lines 0, 1, 3, 4, 5, 11 and 15 show the text the menu chose
      c.Scrivi(Attiva(riga));
      break;
  }
}

void ValoreMinimo(int riga, Cella c) {
  const std::uint8_t* b = buffer_dati;
  constexpr int SLOT_ISTERESI_MONOBOSCH = 8;
  constexpr int SLOT_TIPO_TPS = 39;
  switch (riga) {
    case 0:
    case 7:
    case 8:
      StampaAnalogico(b[riga]);
      break;
    case 1:
    case 2:
      StampaMilli(b[riga]);
      break;
    case 3:
    case 4:
      StampaPosizione(b[riga], 0);
      break;
    case 5:
      c.Scrivi(TestoPosizioneDisinseribile, b[5]);
      break;
    case 6:
      // The lock flag decides, not the byte: b[6] is ignored while the flag is 0.
      if (mintpslocked == 0)
        c.Scrivi(testi->scelte_on_off[0]);
      else
        StampaAnalogico(TpsDaEcu(b[6], b[SLOT_TIPO_TPS], b[SLOT_ISTERESI_MONOBOSCH]));
      break;
    default:
      break;
  }
}

void ValoreCrociera(int riga, Cella c) {
  const std::uint8_t* b = buffer_dati;
  switch (riga) {
    case 0:
      StampaAnalogico(b[0]);
      break;
    case 1:
    case 2:
    case 4:
      StampaMilli(b[riga]);
      break;
    case 3:
    case 5:
    case 6:
      StampaPosizione(b[riga], 0);
      break;
    case 7:
      // A byte of 127 shows the off text here; other values show as a signed position.
      c.Scrivi(TestoPosizioneDisinseribile, b[7]);
      break;
    default:
      break;
  }
}

void ValorePotenza(int riga, Cella c) {
  const std::uint8_t* b = buffer_dati;
  constexpr int SLOT_TIPO_TPS = 22;
  constexpr int SLOT_ISTERESI_MONOBOSCH = 23;
  constexpr int SLOT_BLOCCATO = 30;
  constexpr int SLOT_SEMPRE_POTENZA = 31;
  constexpr int SLOT_TIPO_ACCENSIONE = 38;
  const bool standard = b[0] == 0;
  switch (riga) {
    case 0:
      c.Scrivi(standard ? comuni.standard : testi->software.massima_potenza);
      break;
    case 1:
      StampaAnalogico(b[1]);
      break;
    case 2:
    case 4:
      if (standard)
        c.Scrivi(comuni.non_attivo);
      else
        StampaPosizione(b[riga], 0);
      break;
    case 3:
      if (standard)
        c.Scrivi(comuni.non_attivo);
      else
        StampaTempo(b[3], BASE_ATTESA_POTENZA_MS);
      break;
    case 5: {
      const auto& scelte = testi->software.tipo_tps_sban;  // standard, locked, always power
      // The locked flag wins: with both flags set the line shows scelte[1]. The line's own byte
      // b[5] is not used.
      c.Scrivi(b[SLOT_BLOCCATO] != 0 ? scelte[1] : b[SLOT_SEMPRE_POTENZA] != 0 ? scelte[2] : scelte[0]);
      break;
    }
    case 6:
      StampaAnalogico(TpsDaEcu(b[6], b[SLOT_TIPO_TPS], b[SLOT_ISTERESI_MONOBOSCH]));
      break;
    case 7:
      StampaGiri(b[7], b[SLOT_TIPO_ACCENSIONE]);
      break;
    case 8:
    case 9:
    case 10:
      StampaMilli(b[riga]);
      break;
    case 11:
      // Any nonzero byte is reduced to 1, so a value such as 255 cannot index past the on/off
      // pair.
      c.Scrivi(testi->scelte_on_off[b[11] != 0 ? 1 : 0]);
      break;
    case 12:
      if (b[11] == 0)
        c.Scrivi(comuni.non_attivo);
      else
        StampaPosizione(b[12], 0);
      break;
    default:
      break;
  }
}

void ValoreAltre(int riga, Cella c) {
  const std::uint8_t* b = buffer_dati;
  const bool limite_disinserito = b[0] != 0;  // 0 means the limit is on
  switch (riga) {
    case 0:
      // The index is the reverse of the byte: b[0] = 0 picks entry 1, the on text, and b[0] = 1
      // picks entry 0.
      c.Scrivi(testi->scelte_on_off[limite_disinserito ? 0 : 1]);
      break;
    case 1:
    case 2:
      if (limite_disinserito)
        c.Scrivi(comuni.non_attivo);
      else
        StampaPosizione(b[riga], 0);
      break;
    case 3:
      c.Scrivi(TestoOpzione(testi->software.tipo_cutoff, b[3]));
      break;
    case 4:
      c.Scrivi(b[3] == CUTOFF_CON_DECELERATA ? TestoMargineDecelerata(b[4]) : comuni.non_attivo.s);
      break;
    case 5:
      StampaAnalogico(b[5]);
      break;
    case 6:
      c.Scrivi(TestoPosizioneConSegno, b[6]);
      break;
    default:
      break;
  }
}

using ScriviValore = void (*)(int riga, Cella c);

// The names and the routine must agree on line numbers: the routine receives the same index that
// picks the name.
struct Menu {
  Tabella tabella;
  ScriviValore valore;
};

// Builds the entry at each call, so its texts come from the catalogue testi points to at that
// moment. An unknown menu returns false and leaves trovato as it was.
bool TrovaMenu(std::uint8_t menu, Menu& trovato) {
  const TestiSoftware& sw = testi->software;
  switch (menu) {
    case MENU_VETTURA:
      trovato = {{testi->titolo_vettura, testi->menu_vettura, static_cast<int>(RIGHE_VETTURA), 10, 58, 5},
                 ValoreVettura};
      return true;
    case MENU_MINIMO:
      trovato = {{sw.titolo_minimo, sw.menu_minimo, 9, 7, 61, 6}, ValoreMinimo};
      return true;
    case MENU_CROCIERA:
      trovato = {{sw.titolo_crociera, sw.menu_fuori_minimo, 8, 7, 60, 6}, ValoreCrociera};
      return true;
    case MENU_POTENZA:
      trovato = {{sw.titolo_potenza, sw.menu_sbananata, 13, 7, 61, 6}, ValorePotenza};
      return true;
    case MENU_ALTRE:
      trovato = {{sw.titolo_altre, sw.menu_altre_configurazioni, 7, 7, 61, 6}, ValoreAltre};
      return true;
    default:
      return false;
  }
}

}  // namespace

// Compares the words, not the pointers, with the current catalogue's off text; null counts as not
// off.
bool Disinserito(const char* testo) {
  return testo != nullptr && std::strcmp(testo, testi->scelte_on_off[0]) == 0;
}

void ScrittaSettaggi(const char* s) {
  CentraStringa(s, RIGA_TITOLO, COLORE_ROSSO_CHIARO);
  textcolor(COLORE_ROSSO_CHIARO);
  ScriviA(COLONNA_INTESTAZIONE, RIGA_INTESTAZIONE, testi->intestazione_tabella);

  struct Pezzo {
    const char* testo;
    int colore;
  };
  const Pezzo piede[] = {
      {testi->piede_premere, COLORE_ROSSO_CHIARO},         {comuni.esc, COLORE_CIANO},
      {testi->piede_per_uscire_o, COLORE_ROSSO_CHIARO},    {testi->piede_spazio, COLORE_CIANO},
      {testi->piede_visualizzazione, COLORE_ROSSO_CHIARO},
  };
  // Only the first piece is positioned; the others follow the cursor, so the footer adapts to the
  // length of each language's texts.
  gotoxy(COLONNA_PIEDE, RIGA_PIEDE);
  for (const Pezzo& pezzo : piede) {  // one after the other from the cursor
    textcolor(pezzo.colore);
    cprintf(comuni.formato_s, pezzo.testo);
  }
  textcolor(COLORE_BIANCO);
}

// An unknown menu number draws nothing at all, not even the heading.
void StampaSettaggi(std::uint8_t menu) {
  Menu m{};
  if (!TrovaMenu(menu, m)) return;
  const Tabella& t = m.tabella;
  ScrittaSettaggi(t.titolo);
  textcolor(COLORE_BIANCO);
  for (int k = 0; k < t.righe; ++k) {
    const int y = t.prima_riga + k;
    ScriviA(t.colonna_nome, y, t.nomi[k]);
    // Writing the name left the cursor after it, and many value routines print wherever the cursor
    // is. For the idle menu, k = 6 gives row 12: the name at column 7, the value at column 61.
    gotoxy(t.colonna_valore, y);
    m.valore(k, Cella{t.colonna_valore, y});
  }
}
