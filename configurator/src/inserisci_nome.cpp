#include "configurator/inserisci_nome.h"

#include <cstring>

#include "configurator/schermo.h"
#include "configurator/tasti.h"
#include "configurator/tono.h"
#include "messages/catalogo.h"
#include "platform/console.h"

char nome[LUNGHEZZA_NOME_FILE];

void AzzeraNome() { std::memset(nome, 0, sizeof nome); }

namespace {

constexpr int COLONNA_RICHIESTA = 10, RIGA_RICHIESTA = 12;
// The name starts three columns after the prompt.
constexpr int DISTANZA_NOME = 3;

bool Lettera(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool Cifra(int c) { return c >= '0' && c <= '9'; }

// Letters and '_' anywhere in the name, digits after its first character.
bool Ammesso(int c, int i) { return Lettera(c) || c == '_' || (Cifra(c) && i > 0); }

}  // namespace

std::int16_t InserisciNome(const char* s) {
  Screen();
  gotoxy(COLONNA_RICHIESTA, RIGA_RICHIESTA);
  cprintf(comuni.formato_s, s);
  AzzeraNome();
  const int colonna = COLONNA_RICHIESTA + static_cast<int>(std::strlen(s)) + DISTANZA_NOME;
  int i = 0;
  bool si_dato = false;
  int tasto = 0;
  // The code that follows a 0 is the scan code of an extended key: refused like any other
  // key, never taken for the character or command of the same code.
  bool scan_code = false;

  _setcursortype(_NORMALCURSOR);
  gotoxy(colonna, RIGA_RICHIESTA);
  for (;;) {
    tasto = getch();
    if (scan_code || tasto == TASTO_ESTESO) {
      TonoCampo(static_cast<char>(tasto));
      scan_code = !scan_code;
      continue;
    }
    if (tasto == TASTO_ENTER || tasto == TASTO_ESC) break;
    if (Ammesso(tasto, i) && i < CARATTERI_NOME) {
      nome[i] = static_cast<char>(tasto);
      gotoxy(colonna + i, RIGA_RICHIESTA);
      cprintf(comuni.formato_c, tasto);
      ++i;
      si_dato = true;
    } else if (tasto == TASTO_BACKSPACE && i > 0) {
      --i;
      nome[i] = '\0';
      gotoxy(colonna + i, RIGA_RICHIESTA);
      cprintf(comuni.formato_s, comuni.spazio.s);
      gotoxy(colonna + i, RIGA_RICHIESTA);
      if (i == 0) si_dato = false;
    } else {
      TonoCampo(static_cast<char>(tasto));
    }
  }
  _setcursortype(_NOCURSOR);
  if (tasto != TASTO_ENTER || !si_dato) return 0;
  std::strcat(nome, comuni.estensione);
  return 1;
}
