// The file browser: its pages and the cursor's bounds on them, Enter and Del on the entry
// under the cursor, what the list holds and in which order, directories, the title, and the
// limit on the number of files.
#include "configurator/cerca_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "banco_file.h"
#include "configurator/tasti.h"
#include "messages/catalogo.h"

namespace {

using platform::KeyScript;

// Drives the file browser with scripted keys over host directories that it sees as DOS drives,
// then checks what it leaves behind. A test creates its files, builds the rig, queues the keys and
// only then runs CercaFile, because the keys are consumed during the run. Results come back
// through the return value, the screen, the tones and globals such as file_name, num_file and
// directory. The paging tests compute the expected page with a small model, Mostrato, and compare
// it with the drawn screen and with where the cursor can go.
constexpr int kPrimaRiga = 5;

// What page `pagina` of a list of `n` files shows at position p (0 to 71): a file's index,
// -1 for "Continua ...", or nothing.
std::optional<int> Mostrato(int n, int pagina, int p) {
  // Pages advance by 71 files, not 72, because position 71 is kept for "Continua ...". With 72
  // files, page 0 shows files 0 to 70 and page 1 starts with file 71 at position 0.
  int indice = 71 * pagina + p;
  if (p < 71) return indice < n ? std::optional<int>(indice) : std::nullopt;
  // At p = 71, indice is the first file of the next page, so the entry appears only if that file
  // exists: 71 files give 71 > 71, false, and the last position stays blank; 72 files give
  // "Continua ...".
  return n > indice ? std::optional<int>(-1) : std::nullopt;
}

// Only queues the key presses; nothing moves until the browser runs and takes them.
void Ripeti(KeyScript& k, int scan, int volte) {
  for (int i = 0; i < volte; ++i) k.extended(scan);
}

// From the first position of a full page to "Continua ...", and Enter on it.
void GiraPagine(KeyScript& k, int pagine) {
  // Three Rights and 17 Downs lead from position 0 to 3 * 18 + 17 = 71. This holds only if every
  // page turned is full and the cursor starts the next page at its first position.
  for (int i = 0; i < pagine; ++i) {
    Ripeti(k, SCAN_FRECCIA_DESTRA, 3);
    Ripeti(k, SCAN_FRECCIA_GIU, 17);
    k.press(TASTO_ENTER);
  }
}

// What one run of the browser left behind, copied out so that the next run on the same rig cannot
// overwrite it. The cursor is optional because none may be found on screen.
struct Esito {
  std::optional<std::int16_t> risultato;
  std::optional<std::pair<int, int>> cursore;
  std::string scelto;
};

class Pagine : public BancoFile, public ::testing::WithParamInterface<int> {
 protected:
  // Opens the browser, turns to `pagina`, aims at column `col`, row `riga` (Right first or
  // Down first), then presses Enter or Del; Del on "Continua ..." is followed by ESC.
  Esito Prova(int pagina, int col, int riga, bool destra_prima, bool invio) {
    // The whole path is queued before the run: page turns first, then the moves within the page,
    // then the closing key. The two orders of moves matter on a partly filled page, where the
    // cursor can be stopped at different entries on the way.
    KeyScript& k = rig().keys();
    GiraPagine(k, pagina);
    if (destra_prima) Ripeti(k, SCAN_FRECCIA_DESTRA, col);
    Ripeti(k, SCAN_FRECCIA_GIU, riga - kPrimaRiga);
    if (!destra_prima) Ripeti(k, SCAN_FRECCIA_DESTRA, col);
    if (invio)
      k.press(TASTO_ENTER);
    else
      k.extended(SCAN_CANC).press(TASTO_ESC);
    Esito e;
    // The -1 start value shows up in the comparisons if CercaFile never gets to return its own
    // result.
    std::int16_t r = -1;
    EXPECT_FALSE(rig().run([&] { r = CercaFile(0); }));
    e.risultato = r;
    e.cursore = Cursore();
    e.scelto = file_name;
    while (!k.empty()) k.take();  // the ESC after a Del that chose a file
    return e;
  }
};

TEST_P(Pagine, TheCursorReachesExactlyTheEntriesShownAndEnterOrDelTakesTheFileUnderIt) {
  const int n = GetParam();
  CreaFile(n, work());
  Rig();
  // Rounds up to whole pages: 71 files give 141 / 71 = 1, 72 give 142 / 71 = 2 and 143 give 213 /
  // 71 = 3.
  const int pagine = (n + 70) / 71;
  for (int pagina = 0; pagina < pagine; ++pagina) {
    SCOPED_TRACE("page " + std::to_string(pagina));
    // The page as drawn.
    GiraPagine(rig().keys(), pagina);
    // ESC closes the browser with the page still on screen, so the drawing can be checked before
    // any choice is made.
    rig().keys().press(TASTO_ESC);
    std::int16_t r = -1;
    rig().run([&] { r = CercaFile(0); });
    ASSERT_EQ(r, USCITA_CERCA_FILE);
    EXPECT_EQ(rig().text_at(25, 3, 30), "LISTA FILE DELLA DIRECTORY D:\\");
    for (int p = 0; p < 72; ++p) {
      // Positions run down each column of 18 rows before going right: position 40 is in column 2,
      // at x = 45 and y = 5 + 4 = 9.
      int x = 5 + 20 * (p / 18), y = kPrimaRiga + p % 18;
      std::optional<int> voce = Mostrato(n, pagina, p);
      // Twelve columns are compared, so leftovers of a longer entry from an earlier page would be
      // caught too.
      if (voce && *voce >= 0)
        EXPECT_EQ(rig().text_at(x, y, 12), Nome(*voce) + "    ") << "position " << p;
      else if (voce)
        EXPECT_EQ(rig().text_at(65, 22, 12), "Continua ...");
      else
        EXPECT_EQ(rig().text_at(x, y, 12), std::string(12, ' ')) << "position " << p;
    }

    for (int col = 0; col < 4; ++col) {
      for (int riga = kPrimaRiga; riga <= 22; ++riga) {
        for (bool destra_prima : {true, false}) {
          std::optional<int> voce = Mostrato(n, pagina, col * 18 + riga - kPrimaRiga);
          // Enter and Del alternate like the squares of a chessboard, so both are tried across the
          // page. "Continua ..." always gets Del, since Enter there would turn the page and leave
          // the browser waiting for a key the script does not hold.
          bool invio = (riga + col) % 2 == 0 && voce != -1;
          SCOPED_TRACE(::testing::Message()
                       << "column " << col << " row " << riga
                       << (destra_prima ? ", Right first" : ", Down first") << (invio ? ", Enter" : ", Del"));
          Esito e = Prova(pagina, col, riga, destra_prima, invio);
          // Stops the test here, because the cursor is dereferenced below.
          ASSERT_TRUE(e.cursore) << rig().screen().dump();
          // The cursor stands three columns left of the entry's text: x = 2 for names at 5, x = 62
          // for "Continua ..." at 65.
          bool arrivato = *e.cursore == std::make_pair(2 + 20 * col, riga);
          // Checks both directions: an entry that is shown must be reachable, and a blank position
          // must not be. With 20 files, column 1 row 10 is position 23, past the last file, so the
          // cursor has to stop elsewhere.
          EXPECT_EQ(arrivato, voce.has_value()) << rig().screen().dump();
          if (arrivato && voce == -1) {
            EXPECT_EQ(e.risultato, USCITA_CERCA_FILE);  // Del on "Continua ..." did nothing
            continue;
          }
          // Wherever the cursor stopped, the choice is the file it stands on.
          EXPECT_EQ(e.risultato, invio ? SCELTA_FILE : SCELTA_CANCELLAZIONE);
          // The expected name is read from the screen at the cursor, so the check also holds when
          // the cursor stopped short of its target.
          EXPECT_EQ(e.scelto, Parola(e.cursore->first + 3, e.cursore->second));
          if (arrivato) {
            EXPECT_EQ(e.scelto, Nome(*voce));
          }
        }
      }
    }
  }
}

// The counts sit on the layout's edges: 18 fills one column exactly, 20 leaves the second partly
// filled, 71 fills a page without "Continua ...", 72 needs a second page, and 143 = 2 * 71 + 1
// puts a single file on a third.
INSTANTIATE_TEST_SUITE_P(Files, Pagine, ::testing::Values(18, 20, 71, 72, 143),
                         [](const auto& caso) { return std::to_string(caso.param) + "_files"; });

TEST_F(BancoFile, AnEmptyDirectoryShowsTheTitleAloneAndItsChoiceNamesNoFile) {
  Rig();
  // A stale name is planted first, so the empty name expected after the choice cannot be one that
  // was there from the start.
  std::strcpy(file_name, "OLD.ZEL");
  KeyScript& k = rig().keys();
  std::int16_t r = -1;
  k.press(TASTO_ESC);
  rig().run([&] { r = CercaFile(0); });
  EXPECT_EQ(r, USCITA_CERCA_FILE);
  EXPECT_EQ(rig().text_at(25, 3, 30), "LISTA FILE DELLA DIRECTORY D:\\");
  // Covers everything below the title, columns 2 to 78, including the place of "Continua ..." on
  // row 22.
  for (int y = 4; y <= 24; ++y) EXPECT_EQ(rig().text_at(2, y, 77), std::string(77, ' ')) << y;

  // The first arrow shows the cursor at the top left, and it stays there.
  for (int scan : {SCAN_FRECCIA_GIU, SCAN_FRECCIA_DESTRA, SCAN_FRECCIA_SU, SCAN_FRECCIA_SINISTRA})
    k.extended(scan);
  k.press(TASTO_ENTER);
  rig().run([&] { r = CercaFile(0); });
  EXPECT_EQ(r, SCELTA_FILE);
  EXPECT_EQ(Cursore(), std::make_pair(2, 5));
  EXPECT_STREQ(file_name, "");
  k.extended(SCAN_CANC);
  rig().run([&] { r = CercaFile(0); });
  EXPECT_EQ(r, SCELTA_CANCELLAZIONE);
  EXPECT_STREQ(file_name, "");
  EXPECT_TRUE(rig().tones().empty());
}

TEST_F(BancoFile, KeysThatAreNotTheBrowsersSoundAndMoveNothing) {
  CreaFile(40, work());
  Rig();
  // The letters that share the arrows' and Del's codes are ordinary keys here.
  rig().keys().type("HPKMSx").extended(59).press(TASTO_ESC);
  std::int16_t r = -1;
  rig().run([&] { r = CercaFile(0); });
  EXPECT_EQ(r, USCITA_CERCA_FILE);
  EXPECT_EQ(Cursore(), std::make_pair(2, 5));
  // Each refused key sounds once, at four times its code plus 10: 'H' is 72 and gives 298. The
  // extended key sounds by its scan code alone, 59 giving 246, and ESC adds no tone.
  EXPECT_EQ(Toni(), (std::vector<unsigned>{4 * 'H' + 10, 4 * 'P' + 10, 4 * 'K' + 10, 4 * 'M' + 10,
                                           4 * 'S' + 10, 4 * 'x' + 10, 4 * 59 + 10}));
}

TEST_F(BancoFile, TheListHoldsTheConfigurationFilesInByteOrder) {
  // Five names qualify. The others fail on the extension, on having no base name, or on a base
  // name longer than eight characters.
  for (const char* nome : {"b.zel", "A.ZEL", "c.Zel", "1.ZEL", "_x.zel", "d.txt", "noext", "e.ze", "f.zelx",
                           "toolongname.zel", ".zel"})
    write_host(work() / nome, "");
  // A directory whose name matches the pattern must not be counted as a file.
  fs::create_directory(work() / "SUB.ZEL");
  Rig();
  rig().keys().press(TASTO_ESC);
  rig().run([] { CercaFile(0); });
  // Fatal on a wrong count, as the loop below indexes file_buffer by it.
  ASSERT_EQ(num_file, 5);
  EXPECT_EQ(num_dir, 0);
  // The order is that of the upper-cased names: '_' (95) follows 'C' (67), though it would precede
  // a lower-case 'b' (98).
  const char* attesi[] = {"1.ZEL", "A.ZEL", "B.ZEL", "C.ZEL", "_X.ZEL"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(file_buffer[i], attesi[i]);
    EXPECT_EQ(Parola(5, kPrimaRiga + i), attesi[i]);
  }
  EXPECT_EQ(rig().text_at(5, 10, 12), std::string(12, ' '));
}

TEST_F(BancoFile, ThreeHundredFilesAreListedAndTheNextEndsTheProgramWithStatusOne) {
  CreaFile(300, work());
  Rig();
  rig().keys().press(TASTO_ESC);
  std::int16_t r = -1;
  EXPECT_FALSE(rig().run([&] { r = CercaFile(0); }));
  EXPECT_EQ(num_file, 300);

  // The 301st file crosses the limit.
  write_host(work() / "zzz.zel", "");
  // This key is for the error message: the script being empty afterwards shows that the program
  // waited for it before ending.
  rig().keys().press('x');
  EXPECT_EQ(rig().run([&] { r = CercaFile(0); }), 1);
  EXPECT_TRUE(rig().keys().empty());
  EXPECT_EQ(rig().text_at(30, 12, 19), "ERRORE: TROPPI FILE");
  EXPECT_EQ(rig().attr(30, 12), 0x0F);
}

// Tests with subdirectories: the root holds two of them and one file, and ALFA holds a file of its
// own, so the names listed tell which directory was scanned. The host names mix cases and are
// created out of order, which makes the sorted upper-case listing the browser's own work.
class Directory : public BancoFile {
 protected:
  void SetUp() override {
    BancoFile::SetUp();
    fs::create_directory(work() / "zeta");
    fs::create_directory(work() / "ALFA");
    write_host(work() / "ALFA" / "dentro.zel", "");
    write_host(work() / "fuori.zel", "");
  }
  harness::Options ConDirectory(std::uint8_t si) {
    harness::Options o;
    o.con_directory = si;
    return o;
  }
  // Runs the browser on keys queued beforehand and expects it to return without ending the
  // program. With solo_dir set to 1 the files are left out of the list.
  std::int16_t Apri(std::uint8_t solo_dir = 0) {
    std::int16_t r = -1;
    EXPECT_FALSE(rig().run([&] { r = CercaFile(solo_dir); }));
    return r;
  }
};

TEST_F(Directory, AreListedFirstAndEnterChangesIntoThemForGood) {
  Rig(ConDirectory(1));
  // The root lists no "..": the subdirectories, then the files.
  rig().keys().press(TASTO_ESC);
  Apri();
  EXPECT_EQ(rig().text_at(5, 5, 14), "ALFA     <DIR>");
  EXPECT_EQ(rig().text_at(5, 6, 14), "ZETA     <DIR>");
  EXPECT_EQ(Parola(5, 7), "FUORI.ZEL");

  // Del on a directory only redraws the cursor; Enter goes in; ".." comes back out.
  rig().keys().extended(SCAN_CANC).press(TASTO_ENTER);
  rig().keys().press(TASTO_ESC);
  EXPECT_EQ(Apri(), USCITA_CERCA_FILE);
  // The title is centred on column 40: its 35 characters start at 40 - 17 = 23, where the root's
  // 30 start at 25.
  EXPECT_EQ(rig().text_at(23, 3, 35), "LISTA FILE DELLA DIRECTORY D:\\ALFA\\");
  EXPECT_EQ(rig().text_at(5, 5, 14), "..       <DIR>");
  EXPECT_EQ(Parola(5, 6), "DENTRO.ZEL");
  EXPECT_EQ(platform::dos::current_directory(), "D:\\ALFA");  // still there after ESC
  EXPECT_TRUE(rig().tones().empty());

  // Enter takes "..", which is the first entry here. Back in the root the cursor starts on ALFA,
  // so two Downs pass ZETA and reach FUORI.ZEL.
  rig().keys().press(TASTO_ENTER).extended(SCAN_FRECCIA_GIU).extended(SCAN_FRECCIA_GIU).press(TASTO_ENTER);
  EXPECT_EQ(Apri(), SCELTA_FILE);
  EXPECT_EQ(platform::dos::current_directory(), "D:\\");
  EXPECT_STREQ(file_name, "FUORI.ZEL");

  rig().keys().press(TASTO_ESC);
  Apri(1);
  EXPECT_EQ(num_file, 0);
  EXPECT_EQ(Parola(5, 7), "");
}

TEST_F(Directory, AreLeftOutWhenTheBuildDoesNotListThem) {
  Rig(ConDirectory(0));
  ASSERT_EQ(platform::dos::change_directory("ALFA"), platform::dos::Error::ok);
  // Enter without any move takes the first entry; that it is the file shows that ".." is not
  // listed either.
  rig().keys().press(TASTO_ENTER);
  EXPECT_EQ(Apri(), SCELTA_FILE);
  EXPECT_EQ(num_dir, 0);
  EXPECT_STREQ(file_name, "DENTRO.ZEL");
}

TEST_F(Directory, OnlyTheFirstFifteenAreListed) {
  // Numbering from 10 keeps every name at two digits, so name order and numeric order agree.
  for (int i = 0; i < 16; ++i) fs::create_directory(work() / std::string("d").append(std::to_string(10 + i)));
  Rig(ConDirectory(1));
  rig().keys().press(TASTO_ESC);
  Apri();
  EXPECT_EQ(num_dir, 15);
  EXPECT_EQ(Parola(5, 5), "ALFA");  // in name order: ALFA, D10 .. D23; D24 and ZETA are left out
  EXPECT_EQ(Parola(5, 19), "D23");
  EXPECT_EQ(Parola(5, 20), "FUORI.ZEL");
}

TEST_F(BancoFile, ADirectoryTooLongForTheTitleIsShownShortenedAndStillListed) {
  const fs::path profonda = work() / "ABCDEFGH" / "IJKLMNOP" / "QRSTUVWX";
  write_host(profonda / "prova.zel", "");
  struct Caso {
    const Catalogo* lingua;
    const char* titolo;
  };
  // The full path takes 30 characters. After the Polish text of 17 it makes a title of 47, which
  // is shown whole; after the Italian 27 or the English 25 it would make 57 or 55, and the middle
  // directories give way to "...".
  const Caso casi[] = {
      {&catalogo_it, "LISTA FILE DELLA DIRECTORY D:\\...\\QRSTUVWX\\"},
      // The Polish title is short enough for the whole path.
      {&catalogo_in, "FILE LIST FROM DIRECTORY D:\\...\\QRSTUVWX\\"},
      {&catalogo_pl, "KATALOG KARTOTEK D:\\ABCDEFGH\\IJKLMNOP\\QRSTUVWX\\"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.titolo);
    harness::Options o;
    o.language = c.lingua;
    Rig(o);
    ASSERT_EQ(platform::dos::change_directory("\\ABCDEFGH\\IJKLMNOP\\QRSTUVWX"), platform::dos::Error::ok);
    rig().keys().press(TASTO_ENTER);
    rig().run([] { CercaFile(0); });
    const int lunghezza = static_cast<int>(std::strlen(c.titolo));
    EXPECT_EQ(rig().text_at(40 - lunghezza / 2, 3, lunghezza), c.titolo) << rig().screen().dump();
    EXPECT_STREQ(file_name, "PROVA.ZEL");
    // Only the title is shortened; the global keeps the full path.
    EXPECT_STREQ(directory, "D:\\ABCDEFGH\\IJKLMNOP\\QRSTUVWX");
  }
}

TEST_F(BancoFile, ADirectoryTooLongForItsFieldIsKeptShortenedAndStillScanned) {
  std::string dos_path = "D:";
  fs::path host = work();
  for (int i = 0; i < 6; ++i) {
    // Each step adds nine characters with its backslash, so six of them bring the path to 2 + 54 =
    // 56.
    std::string step = "STEP" + std::to_string(1000 + i);
    host /= step;
    dos_path += "\\" + step;
  }
  write_host(host / "deep.zel", "");
  Rig();
  ASSERT_EQ(platform::dos::change_directory(dos_path), platform::dos::Error::ok);
  // Guards the test's premise: if the field grew enough to hold this path, nothing would be
  // shortened and the checks below would lose their meaning.
  ASSERT_GE(platform::dos::current_directory().size(), LUNGHEZZA_DIRECTORY);
  rig().keys().press(TASTO_ENTER);
  rig().run([] { CercaFile(0); });
  EXPECT_STREQ(file_name, "DEEP.ZEL");
  // Strictly less, since the terminating zero needs a place in the field as well.
  EXPECT_LT(std::strlen(directory), LUNGHEZZA_DIRECTORY);
  EXPECT_EQ(std::string(directory).substr(0, 7), "D:\\...\\");
  EXPECT_TRUE(std::string(directory).ends_with("\\STEP1004\\STEP1005")) << directory;
}

TEST_F(BancoFile, OnDriveATheRootIsListedAndTheChoiceNamesTheFileThere) {
  write_host(a() / "root.zel", "");
  write_host(a() / "sub" / "insub.zel", "");
  start_in(a() / "sub");
  ASSERT_EQ(platform::dos::current_directory(), "A:\\SUB");
  Rig();
  rig().keys().press(TASTO_ENTER);
  rig().run([] { CercaFile(0); });
  // One file means that the root alone was scanned, although the current directory is SUB.
  EXPECT_EQ(num_file, 1);
  EXPECT_STREQ(file_name, "ROOT.ZEL");
  EXPECT_EQ(rig().text_at(25, 3, 30), "LISTA FILE DELLA DIRECTORY A:\\");
  char percorso[LUNGHEZZA_PERCORSO_SCELTO];
  PercorsoScelto(percorso);
  // On drive A the path has to name the root, because a bare name would be looked up in the
  // current directory.
  EXPECT_STREQ(percorso, "A:\\ROOT.ZEL");

  // The same file_name now gives a bare name: the path depends on the drive that is current when
  // PercorsoScelto is called, not on where the file was chosen.
  start_in(work());
  PercorsoScelto(percorso);
  EXPECT_STREQ(percorso, "ROOT.ZEL");
}

}  // namespace
