/*
 * Runs the cruise-mixture menu: the ECU's current values are first read into buffer_dati, then a
 * generic menu loop calls back with the chosen row, and that row's entry is sent to its own ECU
 * datum. Row number, buffer slot and menu title index agree, so a row moved in one place must move
 * in all.
 */
#include "configurator/configurazione_fuori_minimo.h"

#include "configurator/menu_parametri.h"
#include "configurator/parametri_software.h"
#include "configurator/tabella_settaggi.h"
#include "cost.h"
#include "messages/catalogo.h"

namespace {

// The idle lambda reference, besides rows 0 to 7 (row k in slot k).
constexpr std::uint8_t SLOT_RIFERIMENTO_MINIMO = 36;

// Index of the last row, not a count: rows 0 to 7 make eight.
constexpr std::uint8_t ULTIMA_RIGA = 7;

constexpr float MINIMO_MILLI = 2, MASSIMO_BYTE = 255;

// Returns 1 at the first failed read; the || chain skips the remaining reads, so later slots keep
// their earlier contents.
std::int16_t Leggi() {
  if (LeggiDatoIn(DATO_RIFERIMENTO_CROCIERA, 0) != 0 ||
      LeggiDatoIn(DATO_RIFERIMENTO_MINIMO, SLOT_RIFERIMENTO_MINIMO) != 0 ||
      LeggiDatoIn(DATO_PASSI_PRIMO_MAGRO, 3) != 0 || LeggiDatoIn(DATO_RITARDO_PRIMO_GRASSO, 4) != 0 ||
      LeggiDatoIn(DATO_TEMPO_INGRASSARE_CROCIERA, 1) != 0 ||
      LeggiDatoIn(DATO_TEMPO_SMAGRIRE_CROCIERA, 2) != 0 ||
      LeggiDatoIn(DATO_APERTURA_OLTRE_CROCIERA, 5) != 0 ||
      LeggiDatoIn(DATO_APERTURA_SOTTO_CROCIERA, 6) != 0 || LeggiDatoIn(DATO_POSIZIONE_USCITA_MINIMO, 7) != 0)
    return 1;
  return 0;
}

// The row picks both the title and the action; the result tells the menu loop how to go on.
Esito Azione(std::uint8_t riga) {
  const char* titolo = testi->software.menu_fuori_minimo[riga];
  switch (riga) {
    case 0:
      // The ECU keeps the cruise reference twice.
      return CambiaRiferimento(titolo, {DATO_RIFERIMENTO_CROCIERA, DATO_COPIA_RIFERIMENTO_CROCIERA},
                               SLOT_RIFERIMENTO_MINIMO);
    case 1:
      return ImmettiDato(titolo, testi->immettere_2_255_msec, Forma::Intero, MINIMO_MILLI, MASSIMO_BYTE, 1,
                         DATO_TEMPO_INGRASSARE_CROCIERA);
    case 2:
      return ImmettiDato(titolo, testi->immettere_2_255_msec, Forma::Intero, MINIMO_MILLI, MASSIMO_BYTE, 2,
                         DATO_TEMPO_SMAGRIRE_CROCIERA);
    case 3:
      return ImmettiDato(titolo, testi->immettere_0_255, Forma::Intero, 0, MASSIMO_BYTE, 3,
                         DATO_PASSI_PRIMO_MAGRO);
    case 4:
      return ImmettiDato(titolo, testi->immettere_0_255_msec, Forma::Intero, 0, MASSIMO_BYTE, 4,
                         DATO_RITARDO_PRIMO_GRASSO);
    case 5:
      return ImmettiDato(titolo, testi->immettere_0_255, Forma::Intero, 0, MASSIMO_BYTE, 5,
                         DATO_APERTURA_OLTRE_CROCIERA);
    case 6:
      return ImmettiDato(titolo, testi->immettere_0_255, Forma::Intero, 0, MASSIMO_BYTE, 6,
                         DATO_APERTURA_SOTTO_CROCIERA);
    // Row 7 lands here, as would a number above it.
    default:
      return PosizioneDisinseribile(titolo, 7, DATO_POSIZIONE_USCITA_MINIMO);
  }
}

}  // namespace

// A failed read returns 1 before the menu opens, so incomplete values are not offered for editing.
std::int16_t ConfigurazioneFuoriMinimo() {
  if (Leggi() != 0) return 1;
  // The last field is null because this menu has no live refresh, unlike the full-power one.
  const MenuParametri menu{MENU_CROCIERA,    ULTIMA_RIGA, PRIMA_RIGA_SOFTWARE,
                           COLONNA_SOFTWARE, Azione,      nullptr};
  return CicloMenuParametri(menu);
}
