#include "configurator/immissione.h"

#include <cstring>

#include "configurator/schermo.h"
#include "messages/catalogo.h"
#include "platform/console.h"
#include "platform/speaker.h"
#include "platform/timing.h"

char dato[8] = {};

namespace {

constexpr int tasto_backspace = 8;
constexpr int tasto_enter = 13;
constexpr int tasto_esc = 27;
constexpr int tasto_spazio = 32;
constexpr int tasto_esteso = 0;
constexpr int scan_freccia_su = 72;
constexpr int scan_freccia_giu = 80;
constexpr char tasto_punto = '.';
constexpr char tasto_meno = '-';

constexpr int spostamento_marcatore = 3;  // "-->" ends just before the list text

constexpr int colonna_campo = 14;
constexpr std::uint8_t lunghezza_campo = 6;

constexpr unsigned durata_tono_ms = 50;
constexpr unsigned tono_campo_pieno = 200;  // also a decimal point the field cannot take

void Tono(unsigned frequenza) {
  sound(frequenza);
  delay(durata_tono_ms);
  nosound();
}

// Tone for a key the field refuses: 2 x code + 10 Hz with the code as a signed byte. The
// PC's sound call takes a 16-bit frequency, so a code above 127 (a code-page character)
// wraps to a very high tone instead of a negative one.
void TonoRifiuto(char tasto) {
  int frequenza = 2 * static_cast<signed char>(tasto) + 10;
  Tono(static_cast<std::uint16_t>(frequenza));
}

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
  std::memset(dato, 0, lunghezza_campo);
  std::uint8_t i = 0;
  std::uint8_t virgola = 0;
  std::uint8_t si_dato = 0;
  char tasto[2] = {};
  // The code that follows a 0 is the scan code of an extended key: refused like any other
  // key, never taken for the character or command of the same code.
  bool scan_code = false;

  _setcursortype(_NORMALCURSOR);
  gotoxy(colonna_campo + i, y);
  do {
    tasto[0] = static_cast<char>(getch());
    bool segue_scan_code = !scan_code && tasto[0] == tasto_esteso;
    bool ammesso = !scan_code && (ECifra(tasto[0]) || (tasto[0] == tasto_punto && si_virgola != 0) ||
                                  (tasto[0] == tasto_meno && negativo != 0));
    if (ammesso) {
      if (i == lunghezza_campo || (tasto[0] == tasto_punto && (i == 0 || virgola == 1))) {
        Tono(tono_campo_pieno);
      } else {
        if (tasto[0] == tasto_punto) virgola = 1;
        dato[i] = tasto[0];
        gotoxy(colonna_campo + i, y);
        cprintf(comuni.formato_s, tasto);
        ++i;
        si_dato = 1;
      }
    } else if (!scan_code && tasto[0] == tasto_backspace && i > 0) {
      --i;
      // Only the new length is looked at: a field back to one character cannot hold a point.
      if (i == 1) virgola = 0;
      dato[i] = '\0';
      gotoxy(colonna_campo + i, y);
      cprintf(comuni.formato_s, comuni.spazio.s);
      gotoxy(colonna_campo + i, y);
      if (i == 0) si_dato = 0;
    } else {
      TonoRifiuto(tasto[0]);
    }
    if (scan_code) tasto[0] = tasto_esteso;  // a scan code never ends the field
    scan_code = segue_scan_code;
  } while (tasto[0] != tasto_esc && tasto[0] != tasto_enter);
  _setcursortype(_NOCURSOR);
  return (si_dato == 1 && tasto[0] == tasto_enter) ? 0 : 1;
}

std::int16_t GestioneCursore(std::uint8_t si_spazio, std::int16_t riga, std::uint8_t n_righe,
                             std::uint8_t pos_riga1, std::uint8_t x, std::uint8_t n_spazi_tra_righe) {
  // A start line outside the list (an ECU byte beyond its option list) would hand the
  // caller an index past its list; start on the first line instead.
  if (riga < 0 || riga > n_righe) riga = 0;
  int colonna = x - spostamento_marcatore;
  ScriviMarcatore(colonna, RigaSchermo(riga, pos_riga1, n_spazi_tra_righe));
  std::int16_t riga_old = riga;
  for (;;) {
    int codice = getch();
    if (codice == tasto_esteso) {
      // Only the arrows count among the extended keys; the letters "H" and "P", which
      // share their codes, are ordinary keys and leave the marker alone.
      codice = getch();
      if (codice == scan_freccia_su) riga = (riga == 0) ? n_righe : static_cast<std::int16_t>(riga - 1);
      if (codice == scan_freccia_giu)
        riga = (riga < n_righe) ? static_cast<std::int16_t>(riga + 1) : std::int16_t{0};
    } else if (codice == tasto_enter) {
      return riga;
    } else if (codice == tasto_esc) {
      return tasto_esc;
    } else if (codice == tasto_spazio && si_spazio != 0) {
      return static_cast<std::int16_t>(riga + tasto_spazio);
    }
    if (riga != riga_old) {
      gotoxy(colonna, RigaSchermo(riga_old, pos_riga1, n_spazi_tra_righe));
      cprintf(comuni.formato_s, comuni.cancella_freccia.s);
      ScriviMarcatore(colonna, RigaSchermo(riga, pos_riga1, n_spazi_tra_righe));
      riga_old = riga;
    }
  }
}
