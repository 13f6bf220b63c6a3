#include "configurator/immissione.h"

#include <cstring>

#include "configurator/schermo.h"
#include "configurator/tasti.h"
#include "configurator/tono.h"
#include "messages/catalogo.h"
#include "platform/console.h"

char dato[8] = {};

void AzzeraImmissione() { std::memset(dato, 0, sizeof dato); }

namespace {

constexpr char TASTO_PUNTO = '.';
constexpr char TASTO_MENO = '-';

constexpr int SPOSTAMENTO_MARCATORE = 3;  // "-->" ends just before the list text

constexpr int COLONNA_CAMPO = 14;
constexpr std::uint8_t LUNGHEZZA_CAMPO = 6;

bool ECifra(char c) { return c >= '0' && c <= '9'; }

int RigaSchermo(std::int16_t riga, std::uint8_t pos_riga1, std::uint8_t n_spazi_tra_righe) {
  return pos_riga1 + (n_spazi_tra_righe + 1) * riga;
}

void ScriviMarcatore(int x, int y) {
  gotoxy(x, y);
  textcolor(COLORE_VERDE_CHIARO);
  cprintf(comuni.formato_s, comuni.freccia.s);
  textcolor(COLORE_BIANCO);
}

}  // namespace

std::uint8_t ImmissioneValore(std::uint8_t si_virgola, std::uint8_t negativo, std::uint8_t y) {
  std::memset(dato, 0, LUNGHEZZA_CAMPO);
  std::uint8_t i = 0;
  std::uint8_t virgola = 0;
  std::uint8_t si_dato = 0;
  char tasto[2] = {};
  // The code that follows a 0 is the scan code of an extended key: refused like any other
  // key, never taken for the character or command of the same code.
  bool scan_code = false;

  _setcursortype(_NORMALCURSOR);
  gotoxy(COLONNA_CAMPO + i, y);
  do {
    tasto[0] = static_cast<char>(getch());
    bool segue_scan_code = !scan_code && tasto[0] == TASTO_ESTESO;
    bool ammesso = !scan_code && (ECifra(tasto[0]) || (tasto[0] == TASTO_PUNTO && si_virgola != 0) ||
                                  (tasto[0] == TASTO_MENO && negativo != 0));
    if (ammesso) {
      if (i == LUNGHEZZA_CAMPO || (tasto[0] == TASTO_PUNTO && (i == 0 || virgola == 1))) {
        Tono(TONO_CAMPO_PIENO);
      } else {
        if (tasto[0] == TASTO_PUNTO) virgola = 1;
        dato[i] = tasto[0];
        gotoxy(COLONNA_CAMPO + i, y);
        cprintf(comuni.formato_s, tasto);
        ++i;
        si_dato = 1;
      }
    } else if (!scan_code && tasto[0] == TASTO_BACKSPACE && i > 0) {
      --i;
      // Only the new length is looked at: a field back to one character cannot hold a point.
      if (i == 1) virgola = 0;
      dato[i] = '\0';
      gotoxy(COLONNA_CAMPO + i, y);
      cprintf(comuni.formato_s, comuni.spazio.s);
      gotoxy(COLONNA_CAMPO + i, y);
      if (i == 0) si_dato = 0;
    } else {
      TonoCampo(tasto[0]);
    }
    if (scan_code) tasto[0] = TASTO_ESTESO;  // a scan code never ends the field
    scan_code = segue_scan_code;
  } while (tasto[0] != TASTO_ESC && tasto[0] != TASTO_ENTER);
  _setcursortype(_NOCURSOR);
  return (si_dato == 1 && tasto[0] == TASTO_ENTER) ? 0 : 1;
}

std::int16_t GestioneCursore(std::uint8_t si_spazio, std::int16_t riga, std::uint8_t n_righe,
                             std::uint8_t pos_riga1, std::uint8_t x, std::uint8_t n_spazi_tra_righe,
                             AttesaCursore attesa) {
  // A start line outside the list (an ECU byte beyond its option list) would hand the
  // caller an index past its list; start on the first line instead.
  if (riga < 0 || riga > n_righe) riga = 0;
  int colonna = x - SPOSTAMENTO_MARCATORE;
  ScriviMarcatore(colonna, RigaSchermo(riga, pos_riga1, n_spazi_tra_righe));
  std::int16_t riga_old = riga;
  for (;;) {
    if (attesa != nullptr && attesa(static_cast<std::uint8_t>(riga)) != 0) return CURSORE_INTERROTTO;
    int codice = getch();
    if (codice == TASTO_ESTESO) {
      // Only the arrows count among the extended keys; the letters "H" and "P", which
      // share their codes, are ordinary keys and leave the marker alone.
      codice = getch();
      if (codice == SCAN_FRECCIA_SU) riga = (riga == 0) ? n_righe : static_cast<std::int16_t>(riga - 1);
      if (codice == SCAN_FRECCIA_GIU)
        riga = (riga < n_righe) ? static_cast<std::int16_t>(riga + 1) : std::int16_t{0};
    } else if (codice == TASTO_ENTER) {
      return riga;
    } else if (codice == TASTO_ESC) {
      return TASTO_ESC;
    } else if (codice == TASTO_SPAZIO && si_spazio != 0) {
      return static_cast<std::int16_t>(riga + TASTO_SPAZIO);
    }
    if (riga != riga_old) {
      gotoxy(colonna, RigaSchermo(riga_old, pos_riga1, n_spazi_tra_righe));
      cprintf(comuni.formato_s, comuni.cancella_freccia.s);
      ScriviMarcatore(colonna, RigaSchermo(riga, pos_riga1, n_spazi_tra_righe));
      riga_old = riga;
    }
  }
}
