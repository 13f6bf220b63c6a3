#include "configurator/configurazione_software.h"

#include "configurator/altre_configurazioni.h"
#include "configurator/configurazione_fuori_minimo.h"
#include "configurator/configurazione_minimo.h"
#include "configurator/configurazione_sbananata.h"
#include "configurator/password.h"
#include "configurator/schermo.h"
#include "configurator/tasti.h"
#include "configurator/tono.h"
#include "messages/catalogo.h"
#include "platform/console.h"
#include "platform/timing.h"

std::uint8_t cippa_ok = 0;
std::uint8_t password_errate = 0;

void AzzeraConfigurazioneSoftware() {
  cippa_ok = 0;
  password_errate = 0;
}

namespace {

constexpr std::uint16_t RIGA_TITOLO_MENU = 3;
constexpr int COLONNA_NUMERI = 10, COLONNA_VOCI = 13, RIGA_PRIMA_VOCE = 8, RIGHE_TRA_VOCI = 2;
constexpr int COLONNA_USCITA = 10, RIGA_USCITA = 23;
constexpr unsigned PAUSA_MENU_MS = 500;

constexpr std::uint16_t RIGA_RICHIESTA = 5;
constexpr int COLONNA_PASSWORD = 34, RIGA_PASSWORD = 7;
constexpr int COLONNA_ESITO = 30, RIGA_ESITO = 8;
// Room for the typed characters; only the build's seven-character password is accepted.
constexpr int MASSIMO_CARATTERI = 12;
constexpr int LUNGHEZZA_PASSWORD = 7;
// After a wrong password the next try waits 1 s, then 2, 4, 8, 16 and from then on 30 s, so
// that trying passwords at the keyboard is slow too.
constexpr unsigned ATTESA_PRIMO_ERRORE_MS = 1000, ATTESA_MASSIMA_MS = 30000;
constexpr std::uint8_t ERRORI_ATTESA_MASSIMA = 6;

// The wait before the next try, on the cleared screen, with the keys pressed meanwhile
// thrown away: nothing tells how long it is.
void AttesaDopoErrori() {
  if (password_errate == 0) return;
  const unsigned attesa = ATTESA_PRIMO_ERRORE_MS << (password_errate - 1);
  delay(attesa < ATTESA_MASSIMA_MS ? attesa : ATTESA_MASSIMA_MS);
  SvuotaTastiera();
}

}  // namespace

void DisegnaMenuConf() {
  CentraStringa(testi->menu_gen[2], RIGA_TITOLO_MENU, COLORE_ROSSO_CHIARO);
  for (int i = 0; i < 4; ++i) {
    // The items land on rows 8, 10, 12 and 14, numbered from 1 to match the keys '1' to '4' that
    // ConfigurazioneSoftware reads.
    const int y = RIGA_PRIMA_VOCE + RIGHE_TRA_VOCI * i;
    textcolor(COLORE_GIALLO);
    gotoxy(COLONNA_NUMERI, y);
    cprintf(comuni.formato_numero, i + 1);
    textcolor(COLORE_BIANCO);
    gotoxy(COLONNA_VOCI, y);
    cprintf(comuni.formato_s, testi->software.menu_conf_in[i].s);
  }
  gotoxy(COLONNA_USCITA, RIGA_USCITA);
  textcolor(COLORE_ROSSO_CHIARO);
  cprintf(comuni.formato_s, testi->piede_premere.s);
  textcolor(COLORE_CIANO);
  cprintf(comuni.formato_s, comuni.esc.s);
  textcolor(COLORE_ROSSO_CHIARO);
  cprintf(comuni.formato_s, testi->piede_per_uscire.s);
  textcolor(COLORE_BIANCO);
}

std::int16_t ChiediPassword() {
  char dato[MASSIMO_CARATTERI + 1] = {};
  int i = 0;
  std::uint8_t si_dato = 0;
  int tasto = 0;

  AttesaDopoErrori();
  CentraStringa(testi->software.richiesta_password, RIGA_RICHIESTA, COLORE_ROSSO_CHIARO);
  _setcursortype(_NORMALCURSOR);
  gotoxy(COLONNA_PASSWORD, RIGA_PASSWORD);
  do {
    tasto = getch();
    if (tasto == TASTO_ESC) {
      _setcursortype(_NOCURSOR);
      return 1;
    }
    if (tasto == TASTO_BACKSPACE && si_dato != 0) {
      dato[--i] = '\0';
      gotoxy(COLONNA_PASSWORD + i, RIGA_PASSWORD);
      cprintf(comuni.formato_s, comuni.spazio.s);
      gotoxy(COLONNA_PASSWORD + i, RIGA_PASSWORD);
      if (i == 0) si_dato = 0;
    } else if (tasto != TASTO_ENTER && i < MASSIMO_CARATTERI) {
      dato[i] = static_cast<char>(tasto);
      gotoxy(COLONNA_PASSWORD + i, RIGA_PASSWORD);
      cprintf(comuni.formato_s, comuni.asterisco.s);
      ++i;
      si_dato = 1;
    } else {
      TonoCampo(static_cast<char>(tasto));
    }
  } while (tasto != TASTO_ENTER);
  _setcursortype(_NOCURSOR);
  if (si_dato == 0) return 1;

  Screen();
  gotoxy(COLONNA_ESITO, RIGA_ESITO);
  // The length is the count of codes typed, not of the text up to its first zero: an
  // extended key after the password (a 0 and its scan code) must not leave the password
  // alone in front of the zero and pass.
  if (i == LUNGHEZZA_PASSWORD && VerificaPassword(dato) != 0) {
    cippa_ok = 1;
    return 0;
  }
  if (password_errate < ERRORI_ATTESA_MASSIMA) ++password_errate;
  textcolor(COLORE_BIANCO);
  cprintf(comuni.formato_s, testi->software.password_errata.s);
  ConsumaTasto();
  return 1;
}

void ConfigurazioneSoftware() {
  Screen();
  if (cippa_ok == 0 && ChiediPassword() != 0) return;
  DisegnaMenuConf();
  delay(PAUSA_MENU_MS);
  for (;;) {
    const int tasto = getch();
    switch (tasto) {
      case '1':
        ConfigurazioneMinimo();
        break;
      case '2':
        ConfigurazioneFuoriMinimo();
        break;
      case '3':
        ConfigurazioneSbananata();
        break;
      case '4':
        AltreConfigurazioni();
        break;
      case TASTO_ESC:
        return;
      default:
        TonoMenu(static_cast<std::uint8_t>(tasto));
        // Goes straight to the next key, past the redraw below, because a refused key has left the
        // menu intact.
        continue;
    }
    DisegnaMenuConf();
  }
}
