#include "configurator/gestione_file.h"

#include "configurator/cerca_file.h"
#include "configurator/file_configurazione.h"
#include "configurator/inserisci_nome.h"
#include "configurator/schermo.h"
#include "configurator/tasti.h"
#include "configurator/tono.h"
#include "messages/catalogo.h"
#include "platform/console.h"
#include "platform/dosfiles.h"

namespace dos = platform::dos;

namespace {

constexpr int COLONNA_TITOLO = 34, RIGA_TITOLO = 3;
constexpr int COLONNA_VOCI = 10, RIGA_PRIMA_VOCE = 10, RIGHE_TRA_VOCI = 2;
constexpr int RIGA_USCITA = 23;
constexpr int COLONNA_MESSAGGIO = 10;
constexpr std::uint16_t RIGA_MESSAGGIO = 12;
constexpr int VOCE_GESTIONE_FILE = 3;

void DisegnaMenuFile() {
  Screen();
  for (int i = 0; i < 2; ++i) {
    gotoxy(COLONNA_VOCI, RIGA_PRIMA_VOCE + RIGHE_TRA_VOCI * i);
    cprintf(comuni.formato_s, testi->menu_file[i].s);
  }
  textcolor(COLORE_ROSSO_CHIARO);
  gotoxy(COLONNA_TITOLO, RIGA_TITOLO);
  cprintf(comuni.formato_s, testi->menu_gen[VOCE_GESTIONE_FILE].s);
  gotoxy(COLONNA_VOCI, RIGA_USCITA);
  cprintf(comuni.formato_s, testi->esc_per_uscire_file.s);
  textcolor(COLORE_BIANCO);
}

// The save dialogue's screens: the text at column 10, row 12.
void MostraRiga(const char* s) {
  Screen();
  gotoxy(COLONNA_MESSAGGIO, RIGA_MESSAGGIO);
  cprintf(comuni.formato_s, s);
}

int Minuscola(int tasto) { return tasto >= 'A' && tasto <= 'Z' ? tasto - 'A' + 'a' : tasto; }

// A [Y/N] question: keys are read until one is 'y' or 'n', in either case; the others are
// ignored without a tone. Every such question destroys a file on 'y' (overwrite, delete), so a
// key typed before it appeared is thrown away rather than taken as its answer.
int SiNo() {
  SvuotaTastiera();
  int tasto = 0;
  do {
    tasto = Minuscola(LeggiTasto());
  } while (tasto != 'y' && tasto != 'n');
  return tasto;
}

// The name typed is checked as a new file would be, but nothing is made under it before the
// whole block has been read: a save cut short leaves no empty file behind. A name that a file
// took while the block was read gets the overwrite question, as a name taken before does.
void DialogoSalva(int& tasto) {
  bool uscita = false;
  while (!uscita) {
    if (InserisciNome(testi->richiesta_nome_file) == 0) break;
    std::int16_t esito = FILE_ERRORE_DISCO;
    switch (dos::check_new_file(nome)) {
      case dos::Error::ok:
        esito = RiempiFile(true);
        break;
      case dos::Error::file_exists:
        esito = FILE_ESISTENTE;
        break;
      default:
        break;
    }
    if (esito == FILE_ESISTENTE) {
      MostraRiga(testi->file_esistente);
      tasto = SiNo();
      if (tasto != 'y') continue;
      esito = RiempiFile();
    }
    uscita = true;
    if (esito == FILE_ERRORE_DISCO || esito == FILE_ESISTENTE) {
      MostraRiga(testi->file_accesso_negato);
      tasto = LeggiTasto();
    }
  }
}

void MostraCentrato(const char* s) { CentraStringa(s, RIGA_MESSAGGIO, COLORE_BIANCO); }

void Cancella(int& tasto) {
  MostraCentrato(testi->conferma_cancellazione_file);
  tasto = SiNo();
  if (tasto != 'y') return;
  char percorso[LUNGHEZZA_PERCORSO_SCELTO];
  PercorsoScelto(percorso);
  if (dos::delete_file(percorso) == dos::Error::ok) return;
  MostraCentrato(testi->cancellazione_impossibile);
  tasto = LeggiTasto();
}

// What a load that did not go in whole says; one key dismisses it. A failed transaction
// that ended the load before anything was written has shown its own screen, or left its key.
void MostraEsitoCaricamento(std::int16_t esito, int& tasto) {
  const char* messaggio = nullptr;
  switch (esito) {
    case FILE_ERRORE_DISCO:
      messaggio = testi->file_inaccessibile;
      break;
    case FILE_CARICAMENTO_ANNULLATO:
      messaggio = testi->caricamento_interrotto;
      break;
    case FILE_CARICAMENTO_PARZIALE:
      messaggio = testi->caricamento_parziale;
      break;
    default:
      return;
  }
  MostraCentrato(messaggio);
  tasto = LeggiTasto();
}

void DialogoCarica(int& tasto) {
  Screen();
  switch (CercaFile(0)) {
    case SCELTA_FILE:
      MostraEsitoCaricamento(LeggiFile(), tasto);
      break;
    case SCELTA_CANCELLAZIONE:
      Cancella(tasto);
      break;
    default:
      break;
  }
}

}  // namespace

void GestioneFile() {
  bool changed = true;
  int tasto = 0;
  // The dialogues leave their last key in `tasto`: ESC dismissing a message closes the
  // screen too.
  do {
    if (changed) {
      DisegnaMenuFile();
      changed = false;
    }
    tasto = getch();
    if (tasto == TASTO_ESTESO) {
      // Refused by its scan code, which never counts as the item of the same code.
      TonoMenu(static_cast<std::uint8_t>(getch()));
      continue;
    }
    switch (tasto) {
      case TASTO_ESC:
        break;
      case '1':
        changed = true;
        DialogoSalva(tasto);
        break;
      case '2':
        changed = true;
        DialogoCarica(tasto);
        break;
      default:
        TonoMenu(static_cast<std::uint8_t>(tasto));
        break;
    }
  } while (tasto != TASTO_ESC);
}
