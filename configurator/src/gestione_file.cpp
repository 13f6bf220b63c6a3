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

// Fills `nome` from the ECU. `nuovo`: the name was free and the empty file made to claim it
// goes again when the save fails, so a failed save leaves the directory as it found it; a
// signal that ends the program during the save takes it along too.
void Salva(int& tasto, bool nuovo) {
  int rivendicato = nuovo ? dos::remove_on_signal_while_empty(nome) : -1;
  std::int16_t esito = RiempiFile();
  dos::keep_on_signal(rivendicato);
  if (esito == FILE_RIUSCITO) return;
  if (nuovo) dos::delete_file(nome);
  if (esito == FILE_ERRORE_DISCO) {
    MostraRiga(testi->file_accesso_negato);
    tasto = LeggiTasto();
  }
}

void DialogoSalva(int& tasto) {
  bool uscita = false;
  while (!uscita) {
    if (InserisciNome(testi->richiesta_nome_file) == 0) break;
    switch (dos::create_new_file(nome)) {
      case dos::Error::ok:
        Salva(tasto, true);
        uscita = true;
        break;
      case dos::Error::file_exists:
        MostraRiga(testi->file_esistente);
        tasto = SiNo();
        if (tasto == 'y') {
          Salva(tasto, false);
          uscita = true;
        }
        break;
      default:
        MostraRiga(testi->file_accesso_negato);
        tasto = LeggiTasto();
        uscita = true;
        break;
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

void DialogoCarica(int& tasto) {
  Screen();
  switch (CercaFile(0)) {
    case SCELTA_FILE:
      if (LeggiFile() == FILE_ERRORE_DISCO) {
        MostraCentrato(testi->file_inaccessibile);
        tasto = LeggiTasto();
      }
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
