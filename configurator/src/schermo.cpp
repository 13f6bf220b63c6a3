#include "configurator/schermo.h"

#include <cstring>

#include "configurator/tasti.h"
#include "messages/catalogo.h"
#include "platform/console.h"

namespace {

// Box characters of code page 437.
constexpr char ORIZZONTALE = static_cast<char>(196);
constexpr char VERTICALE = static_cast<char>(179);
constexpr char ANGOLO_ALTO_SINISTRA = static_cast<char>(218);
constexpr char ANGOLO_ALTO_DESTRA = static_cast<char>(191);
constexpr char ANGOLO_BASSO_SINISTRA = static_cast<char>(192);
constexpr char ANGOLO_BASSO_DESTRA = static_cast<char>(217);

// The frame stops at column 79 so that no character lands in the bottom-right cell, whose
// writing would scroll the screen.
constexpr std::int16_t CORNICE_X1 = 1, CORNICE_X2 = 79, CORNICE_Y1 = 1, CORNICE_Y2 = 25;
constexpr int COLONNA_MESSAGGIO = 12, RIGA_MESSAGGIO = 12, RIGA_PREMERE_TASTO = 14;
constexpr int COLONNA_CENTRO = 40;

void Carattere(int x, int y, char c) {
  gotoxy(x, y);
  cprintf(comuni.formato_c, c);
}

}  // namespace

void CreaRettangolo(std::int16_t x1, std::int16_t x2, std::int16_t y1, std::int16_t y2, std::int16_t color) {
  textcolor(color);
  // Covers columns x1 + 1 to x2, so the last character falls on the right corner's cell; the
  // corners are drawn afterwards to replace it.
  for (int i = 0; i < x2 - x1; ++i) {
    Carattere(x1 + i + 1, y1, ORIZZONTALE);
    Carattere(x1 + i + 1, y2, ORIZZONTALE);
  }
  Carattere(x1, y1, ANGOLO_ALTO_SINISTRA);
  Carattere(x2, y1, ANGOLO_ALTO_DESTRA);
  Carattere(x1, y2, ANGOLO_BASSO_SINISTRA);
  Carattere(x2, y2, ANGOLO_BASSO_DESTRA);
  for (int i = 0; i < y2 - y1 - 1; ++i) {
    Carattere(x1, y1 + i + 1, VERTICALE);
    Carattere(x2, y1 + i + 1, VERTICALE);
  }
}

void Screen() {
  clrscr();
  CreaRettangolo(CORNICE_X1, CORNICE_X2, CORNICE_Y1, CORNICE_Y2, COLORE_GIALLO);
  textcolor(COLORE_BIANCO);
}

void CentraStringa(const char* s, std::uint16_t y, std::uint8_t color) {
  Screen();
  // Must follow Screen(), which leaves the colour white.
  textcolor(color);
  // A text of 10 or 11 characters starts at column 35, since the halving rounds down.
  gotoxy(COLONNA_CENTRO - static_cast<int>(std::strlen(s) / 2), y);
  cprintf(comuni.formato_s, s);
  textcolor(COLORE_BIANCO);
}

void MessaggioErrore(const char* s) {
  Screen();
  gotoxy(COLONNA_MESSAGGIO, RIGA_MESSAGGIO);
  cprintf(comuni.formato_s, s);
  gotoxy(COLONNA_MESSAGGIO, RIGA_PREMERE_TASTO);
  cprintf(comuni.formato_s, testi->premere_un_tasto.s);
  ConsumaTasto();
}

int LeggiTasto() {
  // An extended key comes as 0 and its scan code: both belong to the one key.
  int tasto = getch();
  if (tasto == TASTO_ESTESO) getch();
  // The scan code is dropped, so callers cannot tell one extended key from another.
  return tasto;
}

void ConsumaTasto() { LeggiTasto(); }

void SvuotaTastiera() {
  while (kbhit() != 0) getch();
}
