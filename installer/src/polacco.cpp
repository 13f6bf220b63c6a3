// The installer's run: start-up and path line, the language screen, the installation and
// the final screen.
#include "installer/polacco.h"

#include <cstdio>

#include "messages/installazione.h"
#include "platform/console.h"
#include "platform/dosfiles.h"
#include "platform/graphics.h"
#include "platform/speaker.h"
#include "platform/timing.h"

namespace {

namespace dos = platform::dos;

constexpr int kCiano = 3, kRossoChiaro = 12, kGiallo = 14, kBianco = 15, kNero = 0;
constexpr int kPiccolo = 0, kGrande = 2;  // character sizes
constexpr const char* kAutoexec = "AUTOEXEC.BAT";
constexpr const char* kPrefissoPath = "SET PATH=%PATH%;";

// Graphics cannot be started: the text screen says so, and a key ends the program.
int GraficaImpossibile() {
  clrscr();
  gotoxy(5, 12);
  cprintf("%s", testi_installazione.impossibile_grafica);
  gotoxy(5, 14);
  cprintf("%s", testi_installazione.premere_un_tasto);
  getch();
  return 1;
}

// Appends a line break, the path line and a line break to C:\AUTOEXEC.BAT, in text mode.
// A file that cannot be opened (read-only, or a root of C: the user may not write, as on a
// PC whose system never reads the file) is left as it is and the installation goes on without
// the path line: the final screen still says what to type. The lines go in whole or not at
// all: a write that fails (a full disk) cuts the file back to what it was and ends on the
// failure screen, before anything is installed.
void AggiungiPercorso() {
  if (dos::set_current_drive('C') != dos::Error::ok || dos::change_directory("C:\\") != dos::Error::ok)
    Uscita();
  dos::FindData prima;
  bool esisteva = dos::find_first(kAutoexec, 0, prima) == dos::Error::ok;
  std::FILE* autoexec = dos::open_file(kAutoexec, "at");
  if (autoexec == nullptr) return;
  bool scritto = std::fprintf(autoexec, "\n%s%s;\n", kPrefissoPath, cartella_installazione) >= 0;
  if (std::fclose(autoexec) != 0) scritto = false;
  if (scritto) return;
  if (esisteva)
    dos::truncate_file(kAutoexec, prima.size);
  else
    dos::delete_file(kAutoexec);
  Uscita();
}

void Beep(unsigned frequenza, unsigned durata) {
  sound(frequenza);
  delay(durata);
  nosound();
}

// The language screen: returns the accepted key.
int SceltaLingua() {
  int maxx = getmaxx();
  setbkcolor(kNero);
  cleardevice();
  setcolor(kRossoChiaro);
  settextstyle(SANS_SERIF_FONT, HORIZ_DIR, kPiccolo);
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  outtextxy(maxx / 2, 50, testi_installazione.titolo);
  setcolor(kGiallo);
  rectangle(0, 0, maxx, getmaxy());

  settextstyle(SANS_SERIF_FONT, HORIZ_DIR, kGrande);
  settextjustify(LEFT_TEXT, CENTER_TEXT);
  for (int i = 0; i < n_lingue; ++i) StampaStringa(testi_installazione.menu[i], 100, 120 + 30 * i);
  setfillstyle(SOLID_FILL, kCiano);
  bar(maxx / 2 - 44, 120 + 30 * n_lingue, maxx / 2 - 12, 147 + 30 * n_lingue);
  outtextxy(maxx / 2 - 176, 130 + 30 * n_lingue, testi_installazione.selezione);

  for (;;) {
    int tasto = getch();
    if (tasto == 0) {  // an extended key: its scan code follows
      getch();
      Beep(10, 50);
    } else if (tasto >= '1' && tasto < '1' + n_lingue) {
      return tasto;
    } else {
      Beep(static_cast<unsigned>(4 * tasto + 10), 100);
    }
  }
}

void SchermataFinale() {
  int maxx = getmaxx(), maxy = getmaxy();
  cleardevice();
  setcolor(kBianco);
  settextstyle(SANS_SERIF_FONT, HORIZ_DIR, kPiccolo);
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  outtextxy(maxx / 2, 50, testi_installazione.finita);
  outtextxy(maxx / 2, maxy / 2 - 20, testi_installazione.per_eseguire);
  setcolor(kGiallo);
  rectangle(0, 0, maxx, maxy);
  outtextxy(maxx / 2, maxy / 2 + 70, file);
  getch();
  closegraph();
}

}  // namespace

int polacco_main() {
  num_file = 0;
  file[0] = '\0';
  int driver = VGA, modo = VGAHI;
  initgraph(&driver, &modo, video);
  if (graphresult() != grOk) return GraficaImpossibile();
  AggiungiPercorso();

  lingua[0] = static_cast<char>(SceltaLingua());
  lingua[1] = '\0';
  setcolor(kBianco);
  outtextxy(getmaxx() / 2 - 34, 130 + 30 * n_lingue, lingua);
  delay(800);

  int maxx = getmaxx(), maxy = getmaxy();
  cleardevice();
  setcolor(kGiallo);
  rectangle(0, 0, maxx, maxy);
  settextstyle(SANS_SERIF_FONT, HORIZ_DIR, kPiccolo);
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  outtextxy(maxx / 2, maxy / 2, testi_installazione.in_corso);

  // An existing install directory is reported as access denied, and is used as it is.
  dos::Error creata = dos::make_directory(cartella_installazione);
  if (creata != dos::Error::ok && creata != dos::Error::access_denied) Uscita();
  if (dos::change_directory(cartella_installazione) != dos::Error::ok) Uscita();
  if (ScanDir() != 0) Uscita();
  for (int i = 0; i < num_file; ++i)
    if (CopiaFile(file_buffer[i], lingua[0] - '0') != 0) Uscita();
  while (kbhit()) getch();
  // Without the chosen language's program nothing the user can start was installed: that
  // is no finished installation.
  if (file[0] == '\0') Uscita();

  SchermataFinale();
  return 0;
}
