#include "configurator/cerca_file.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "configurator/schermo.h"
#include "configurator/solka.h"
#include "configurator/tasti.h"
#include "configurator/tono.h"
#include "messages/catalogo.h"
#include "platform/console.h"
#include "platform/dosfiles.h"
#include "platform/program.h"

namespace dos = platform::dos;

char file_buffer[MAX_FILE][LUNGHEZZA_VOCE];
char dir_buffer[MAX_DIR][LUNGHEZZA_VOCE];
std::int16_t num_file;
std::int16_t num_dir;
char directory[LUNGHEZZA_DIRECTORY];
std::int16_t view_num;
std::int16_t max_col;
char file_name[LUNGHEZZA_VOCE];

void AzzeraCercaFile() {
  std::memset(file_buffer, 0, sizeof file_buffer);
  std::memset(dir_buffer, 0, sizeof dir_buffer);
  num_file = 0;
  num_dir = 0;
  std::memset(directory, 0, sizeof directory);
  view_num = 0;
  max_col = 0;
  std::memset(file_name, 0, sizeof file_name);
}

namespace {

// Page geometry: four columns of 18 rows; the last position shows "Continua ..." when more
// entries follow.
constexpr int RIGHE_COLONNA = 18;
constexpr int VOCI_PAGINA = 71;
constexpr int PRIMA_RIGA = 5;
constexpr int ULTIMA_RIGA = PRIMA_RIGA + RIGHE_COLONNA - 1;
constexpr int LARGHEZZA_COLONNA = 20;
constexpr int COLONNA_VOCI = 5;
constexpr int COLONNA_SEGNO_DIR = 14;
constexpr int COLONNA_CONTINUA = 65;
constexpr int RIGA_CONTINUA = ULTIMA_RIGA;
constexpr std::uint16_t RIGA_TITOLO = 3;
constexpr std::uint16_t RIGA_MESSAGGIO = 12;

// Everything DOS can list but volume labels.
constexpr std::uint8_t ATTRIBUTI_RICERCA = dos::attribute::kReadOnly | dos::attribute::kHidden |
                                           dos::attribute::kSystem | dos::attribute::kDirectory |
                                           dos::attribute::kArchive;

// "C:\": the drive and its root, the start of every directory DOS reports.
constexpr std::size_t LUNGHEZZA_RADICE = 3;

// The cursor of CercaFile and the page it stands on.
struct Cursore {
  int col = 0;
  int y = PRIMA_RIGA;
  int x = 1;  // the cursor's column is x + 1
  int x_old = 1;
  int y_old = PRIMA_RIGA;
  int max_file_last_col = 0;
  int cont_pagine = 0;
};

bool SuDriveA() { return dos::current_drive() == 'A'; }

// `percorso` into `testo` (room for `spazio` characters with the terminator). A path too long
// keeps its drive and root and as many of its last steps as fit, with "..." standing for the
// steps left out between them ("C:\...\DATI\2024"), so that the user sees it was shortened.
void Accorcia(const std::string& percorso, char* testo, std::size_t spazio) {
  const std::size_t omissis = std::strlen(comuni.percorso_accorciato);
  if (percorso.size() < spazio || spazio <= LUNGHEZZA_RADICE + omissis + 1) {
    std::strncpy(testo, percorso.c_str(), spazio - 1);
    testo[spazio - 1] = '\0';
    return;
  }
  std::size_t coda = spazio - 1 - LUNGHEZZA_RADICE - omissis;
  std::size_t inizio = percorso.size() - coda;
  // Whole steps only, when one fits: the tail starts at a separator.
  std::size_t separatore = percorso.find(comuni.separatore.s[0], inizio);
  if (separatore != std::string::npos) inizio = separatore;
  std::string corto =
      percorso.substr(0, LUNGHEZZA_RADICE) + comuni.percorso_accorciato.s + percorso.substr(inizio);
  std::strcpy(testo, corto.c_str());
}

void LeggiDirectory() { Accorcia(dos::current_directory(), directory, sizeof directory); }

// The directory the list shows: the current one, or on drive A its root.
std::string DirectoryElencata() {
  std::string corrente = dos::current_directory();
  return SuDriveA() ? corrente.substr(0, LUNGHEZZA_RADICE) : corrente;
}

bool FinisceConSeparatore(const char* testo) {
  std::size_t n = std::strlen(testo);
  return n > 0 && testo[n - 1] == comuni.separatore.s[0];
}

// A root's path already ends with its separator; no second one is added.
void AggiungiSeparatore(char* testo) {
  if (!FinisceConSeparatore(testo)) std::strcat(testo, comuni.separatore);
}

[[noreturn]] void TroppiFile() {
  CentraStringa(testi->troppi_file, RIGA_MESSAGGIO, COLORE_BIANCO);
  ConsumaTasto();
  platform::end_program(1);
}

void Copia(char (&voce)[LUNGHEZZA_VOCE], const std::string& name) {
  std::memcpy(voce, name.c_str(), name.size() + 1);
}

// The scan, then the order of the list.
void Elenca(std::uint8_t solo_dir) {
  num_file = 0;
  num_dir = 0;
  ScanDir();
  if (solo_dir == 0)
    std::qsort(file_buffer, static_cast<std::size_t>(num_file), LUNGHEZZA_VOCE, CmpFile);
  else
    num_file = 0;
  if (con_directory != 0)
    std::qsort(dir_buffer, static_cast<std::size_t>(num_dir), LUNGHEZZA_VOCE, CmpFile);
  else
    num_dir = 0;
}

// How far the cursor may go on its page: exactly the positions that show an entry or
// "Continua ...", and the first position of an empty list.
void Limiti(Cursore& c) {
  int rimaste = num_dir + num_file - VOCI_PAGINA * c.cont_pagine;
  if (rimaste > VOCI_PAGINA) {
    max_col = 3;
    c.max_file_last_col = RIGHE_COLONNA;
  } else {
    max_col = static_cast<std::int16_t>(rimaste / RIGHE_COLONNA);
    c.max_file_last_col = rimaste % RIGHE_COLONNA;
  }
}

void InizioPagina(Cursore& c) {
  c.col = 0;
  c.x = c.x_old = 1;
  c.y = c.y_old = PRIMA_RIGA;
}

void DisegnaCursore(Cursore& c) {
  gotoxy(c.x_old + 1, c.y_old);
  cprintf(comuni.formato_s, comuni.cancella_freccia.s);
  textcolor(COLORE_VERDE_CHIARO);
  gotoxy(c.x + 1, c.y);
  cprintf(comuni.formato_s, comuni.cursore_file.s);
  textcolor(COLORE_BIANCO);
  c.x_old = c.x;
  c.y_old = c.y;
}

enum class Voce { Directory, Continua, File };

// What the cursor stands on, and its index in dir_buffer or file_buffer.
Voce SottoCursore(const Cursore& c, int& indice) {
  int p = c.col * RIGHE_COLONNA + (c.y - PRIMA_RIGA);
  if (c.cont_pagine == 0 && p < num_dir) {
    indice = p;
    return Voce::Directory;
  }
  if (c.col == max_col && c.y == RIGA_CONTINUA) return Voce::Continua;
  indice = VOCI_PAGINA * c.cont_pagine + p - num_dir;
  return Voce::File;
}

// Only the first position of an empty list lies past the files: it chooses no file.
void Scegli(int indice) {
  if (indice < num_file)
    std::memcpy(file_name, file_buffer[indice], LUNGHEZZA_VOCE);
  else
    file_name[0] = '\0';
}

void CambiaDirectory(Cursore& c, std::uint8_t solo_dir, const char* voce) {
  LeggiDirectory();
  // Nothing lies above a root, the one directory whose path ends with its separator ("C:\").
  // A directory one step below it ("C:\ZEL") also has a single separator, and ".." must lead
  // out of it.
  bool radice = FinisceConSeparatore(directory);
  // The entry is named relative to the current directory, which is the one listed: a path
  // joined to the current directory could outgrow any fixed field. A refused change leaves
  // the directory as it was.
  if (!(radice && dos::same_name(voce, comuni.directory_madre.s))) dos::change_directory(voce);
  Elenca(solo_dir);
  Limiti(c);
  InizioPagina(c);
  PrintFile(0);
}

void GiraPagina(Cursore& c) {
  ++c.cont_pagine;
  Limiti(c);
  InizioPagina(c);
  PrintFile(view_num);
}

// Right is refused where the next column has no entry on the cursor's row.
void Destra(Cursore& c) {
  if (c.col == max_col - 1 && c.y > c.max_file_last_col + PRIMA_RIGA - 1) return;
  if (c.col < max_col) ++c.col;
  c.x = c.col * LARGHEZZA_COLONNA + 1;
}

void Giu(Cursore& c) {
  int ultima = c.col == max_col ? c.max_file_last_col + PRIMA_RIGA - 1 : ULTIMA_RIGA;
  if (c.y < ultima) ++c.y;
}

}  // namespace

int CmpFile(const void* a, const void* b) {
  return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

void ScanDir() {
  LeggiDirectory();
  // Only drive A is named, so that its root is scanned whatever its current directory. Every
  // other drive is scanned through the current directory itself, which no depth of
  // directories can make too long for a pattern.
  std::string schema = SuDriveA() ? std::string(comuni.drive_a) + comuni.separatore.s : std::string();
  schema += comuni.tutti_i_file;

  dos::FindData trovato;
  for (dos::Error e = dos::find_first(schema, ATTRIBUTI_RICERCA, trovato); e == dos::Error::ok;
       e = dos::find_next(trovato)) {
    const std::string& name = trovato.name;
    // DOS lists only 8.3 names; a longer one could not be kept and is left out.
    if (name == comuni.directory_corrente.s || name.size() >= LUNGHEZZA_VOCE) continue;
    if ((trovato.attributes & dos::attribute::kDirectory) != 0) {
      if (num_dir < static_cast<std::int16_t>(MAX_DIR)) Copia(dir_buffer[num_dir++], name);
      continue;
    }
    std::size_t punto = name.find('.');
    if (punto == std::string::npos || !dos::same_name(name.substr(punto), comuni.estensione.s)) continue;
    if (num_file == static_cast<std::int16_t>(MAX_FILE)) TroppiFile();
    Copia(file_buffer[num_file++], name);
  }
}

void PrintFile(std::int16_t indice) {
  char titolo[LUNGHEZZA_DIRECTORY];
  std::strcpy(titolo, testi->titolo_lista_file);
  std::size_t usato = std::strlen(titolo);
  // The directory gets the room the title's own text and the closing separator leave.
  Accorcia(DirectoryElencata(), titolo + usato, sizeof titolo - usato - 1);
  AggiungiSeparatore(titolo);
  CentraStringa(titolo, RIGA_TITOLO, COLORE_ROSSO_CHIARO);

  if (num_dir + num_file > 0) {
    textcolor(COLORE_VERDE_CHIARO);
    gotoxy(2, PRIMA_RIGA);
    cprintf(comuni.formato_s, comuni.cursore_file.s);
    textcolor(COLORE_BIANCO);
  }
  int p = 0;
  if (indice == 0) {
    for (; p < num_dir; ++p) {
      gotoxy(COLONNA_VOCI, PRIMA_RIGA + p);
      cprintf(comuni.formato_s, dir_buffer[p]);
      gotoxy(COLONNA_SEGNO_DIR, PRIMA_RIGA + p);
      cprintf(comuni.formato_s, comuni.dir.s);
    }
  }
  for (int i = indice; i < num_file; ++i, ++p) {
    if (p == VOCI_PAGINA) {
      gotoxy(COLONNA_CONTINUA, RIGA_CONTINUA);
      cprintf(comuni.formato_s, testi->continua.s);
      view_num = static_cast<std::int16_t>(i);
      return;
    }
    gotoxy(COLONNA_VOCI + LARGHEZZA_COLONNA * (p / RIGHE_COLONNA), PRIMA_RIGA + p % RIGHE_COLONNA);
    cprintf(comuni.formato_s, file_buffer[i]);
  }
}

std::int16_t CercaFile(std::uint8_t solo_dir) {
  Cursore c;
  _setcursortype(_NOCURSOR);
  Elenca(solo_dir);
  PrintFile(0);
  Limiti(c);
  for (;;) {
    int tasto = getch();
    bool esteso = tasto == TASTO_ESTESO;
    if (esteso) tasto = getch();
    bool changed = true;
    int indice = 0;
    if (esteso && tasto == SCAN_FRECCIA_SU) {
      if (c.y > PRIMA_RIGA) --c.y;
    } else if (esteso && tasto == SCAN_FRECCIA_GIU) {
      Giu(c);
    } else if (esteso && tasto == SCAN_FRECCIA_SINISTRA) {
      if (c.col > 0) --c.col;
      c.x = c.col * LARGHEZZA_COLONNA + 1;
    } else if (esteso && tasto == SCAN_FRECCIA_DESTRA) {
      Destra(c);
    } else if (esteso && tasto == SCAN_CANC) {
      if (SottoCursore(c, indice) == Voce::File) {
        Scegli(indice);
        return SCELTA_CANCELLAZIONE;
      }
    } else if (!esteso && tasto == TASTO_ENTER) {
      switch (SottoCursore(c, indice)) {
        case Voce::Directory:
          CambiaDirectory(c, solo_dir, dir_buffer[indice]);
          break;
        case Voce::Continua:
          GiraPagina(c);
          break;
        case Voce::File:
          Scegli(indice);
          return SCELTA_FILE;
      }
    } else if (!esteso && tasto == TASTO_ESC) {
      return USCITA_CERCA_FILE;
    } else {
      // The letters that share the arrows' and Del's codes are refused like any other key.
      TonoMenu(static_cast<std::uint8_t>(tasto));
      changed = false;
    }
    if (changed) DisegnaCursore(c);
  }
}

void PercorsoScelto(char (&percorso)[LUNGHEZZA_PERCORSO_SCELTO]) {
  percorso[0] = '\0';
  if (SuDriveA()) std::strncat(percorso, dos::current_directory().c_str(), LUNGHEZZA_RADICE);
  std::strcat(percorso, file_name);
}
