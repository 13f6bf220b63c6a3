/*
 * Runs a whole session: the connection message, the setup of the serial line, the connection
 * itself, then a start menu served until q is pressed, after which the line is disconnected and
 * the screen cleared. The order matters, since the line must have its buffers and speed before
 * Connessione uses it. Drawing and key handling both read ridotto to number the entries, so a
 * change to one needs the same change in the other.
 */
#include "configurator/solka.h"

#include "configurator/configurazione_software.h"
#include "configurator/gestione_file.h"
#include "configurator/impostazioni_build.h"
#include "configurator/protocollo.h"
#include "configurator/schermo.h"
#include "configurator/settaggio.h"
#include "configurator/tasti.h"
#include "configurator/tono.h"
#include "configurator/visualizzazione.h"
#include "messages/catalogo.h"
#include "platform/console.h"
#include "platform/program.h"
#include "platform/timing.h"
#include "seriale.h"

std::uint8_t ridotto = impostazioni_build::ridotto;
std::uint8_t con_directory = impostazioni_build::con_directory;

// The two flags are writable globals, so this brings them back to the build's values, the same
// ones they start with.
void AzzeraImpostazioni() {
  ridotto = impostazioni_build::ridotto;
  con_directory = impostazioni_build::con_directory;
}

namespace {

constexpr std::int16_t DIMENSIONE_BUFFER = 25;
constexpr std::uint8_t BIT_DATI = 8;
constexpr std::int16_t VELOCITA = 4800;

constexpr int COLONNA_CONNESSIONE = 14, RIGA_CONNESSIONE = 12;
constexpr std::uint16_t RIGA_TITOLO = 3;
constexpr int COLONNA_VOCI = 10, RIGA_PRIMA_VOCE = 8, RIGHE_TRA_VOCI = 2;
constexpr int RIGA_USCITA = 23;

// The reduced menu leaves out the software configuration (entry 2 of the item texts).
constexpr int VOCI_COMPLETO = 4, VOCI_RIDOTTO = 3;
constexpr int VOCE_GESTIONE_FILE = 3;

void FineConErrore(const char* messaggio) {
  MessaggioErrore(messaggio);
  platform::end_program(1);
}

// Folds the ASCII letters only: 'Q' (81) becomes 81 - 65 + 97 = 113, 'q', while digits and control
// codes pass unchanged.
std::uint8_t Minuscola(int tasto) {
  auto ch = static_cast<std::uint8_t>(tasto);
  return ch >= 'A' && ch <= 'Z' ? static_cast<std::uint8_t>(ch - 'A' + 'a') : ch;
}

}  // namespace

void MostraConnessione() {
  Screen();
  gotoxy(COLONNA_CONNESSIONE, RIGA_CONNESSIONE);
  cprintf(comuni.formato_s, testi->connessione_in_corso.s);
  // The port search that follows polls the UART for up to half a minute without waiting
  // anywhere, so the message is put on the terminal now rather than after the search.
  platform::at_wait_point();
}

void AvviaLinea() {
  // Without its two buffers the driver cannot work: the connection is impossible.
  if (InitBuf(DIMENSIONE_BUFFER, DIMENSIONE_BUFFER) != 0) FineConErrore(testi->impossibile_connettersi);
  SetRcIntEnable();
  SetTxIntEnable();
  LunghezzaDati(BIT_DATI);
  SetBaudRate(VELOCITA);
  // Comes after the data length and speed have been chosen; a nonzero result ends the program just
  // as missing buffers do.
  if (InitPorta() != 0) FineConErrore(testi->impossibile_connettersi);
}

void DisegnaMenuIniziale() {
  int voci = ridotto != 0 ? VOCI_RIDOTTO : VOCI_COMPLETO;
  CentraStringa(testi->titolo_menu_iniziale, RIGA_TITOLO, COLORE_ROSSO_CHIARO);
  for (int i = 0; i < voci; ++i) {
    // In the reduced menu the third line takes text 3 instead of 2, yet is still numbered i + 1 =
    // 3, the key that CicloMenuIniziale then gives to GestioneFile.
    int voce = ridotto != 0 && i == 2 ? VOCE_GESTIONE_FILE : i;
    gotoxy(COLONNA_VOCI, RIGA_PRIMA_VOCE + RIGHE_TRA_VOCI * i);
    cprintf(comuni.formato_voce_menu, i + 1, testi->menu_gen[voce].s);
  }
  textcolor(COLORE_ROSSO_CHIARO);
  gotoxy(COLONNA_VOCI, RIGA_USCITA);
  cprintf(comuni.formato_s, testi->uscita_menu.s);
  textcolor(COLORE_BIANCO);
}

void CicloMenuIniziale() {
  for (;;) {
    // In the switch below, break leads to the redraw after a screen has returned, while continue
    // goes straight back to the next key because the menu is still intact.
    std::uint8_t ch = Minuscola(getch());
    switch (ch) {
      case '1':
        VisualizzazioneParametri();
        break;
      case '2':
        Settaggio();
        break;
      case '3':
        if (ridotto != 0) {
          GestioneFile();
        } else {
          ConfigurazioneSoftware();
        }
        break;
      case '4':
        // With three entries shown, 4 is ignored without even a tone, as Esc is.
        if (ridotto != 0) continue;
        GestioneFile();
        break;
      case 'q':
        return;
      case TASTO_ESC:
        continue;
      default:
        // The pitch follows the key after folding, so 'A' and 'a' sound alike: 4 * 97 + 10 = 398.
        TonoMenu(ch);
        continue;
    }
    DisegnaMenuIniziale();
  }
}

int solka_main() {
  MostraConnessione();
  AvviaLinea();
  Connessione();
  _setcursortype(_NOCURSOR);
  // The loop redraws only after a screen returns, so the first drawing has to be made here.
  DisegnaMenuIniziale();
  CicloMenuIniziale();
  Disconnessione();
  clrscr();
  return 0;
}
