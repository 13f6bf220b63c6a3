// The file-management screen against the ECU model: its menu, the save, load and delete
// dialogues, the file they write and the frames they send, and every way they fail.
#include "configurator/gestione_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

#include "banco_file.h"
#include "configurator/tasti.h"
#include "ecusim/memory.h"
#include "messages/catalogo.h"

namespace {

using ecusim::Request;

constexpr int kPrimo = 162, kUltimo = 220, kDefault = 168;
// Bytes the simulated engine rewrites as it runs: the learnt default position and the
// full-power threshold in use.
const std::set<int> kDelMotore = {kDefault, 197};

std::string Blocco(const std::function<std::uint8_t(int)>& byte) {
  std::string testo;
  for (int a = kPrimo; a <= kUltimo; ++a) testo += static_cast<char>(byte(a));
  return testo;
}

// A file's content: byte n for address 162 + n, then two line feeds.
std::string FileDi(const std::function<std::uint8_t(int)>& byte) { return Blocco(byte) + "\n\n"; }

std::uint8_t Schema(int a) { return static_cast<std::uint8_t>(a * 7 + 3); }

// The writes of the block, every address but the default position's with its byte, from
// the first address up to `ultimo`.
std::vector<Request> Scritture(const std::function<std::uint8_t(int)>& byte, int ultimo = kUltimo) {
  std::vector<Request> r;
  for (int a = kPrimo; a <= ultimo; ++a)
    if (a != kDefault) r.push_back({8, {static_cast<std::uint8_t>(a), byte(a)}});
  return r;
}

// The requests of a whole load: the ECU's own bytes read first, every address but the
// default position's, then 12 with 1, the writes of the file's bytes, 13, 12 with 0.
std::vector<Request> Carica(const std::function<std::uint8_t(int)>& byte) {
  std::vector<Request> r;
  for (int a = kPrimo; a <= kUltimo; ++a)
    if (a != kDefault) r.push_back({7, {static_cast<std::uint8_t>(a)}});
  r.push_back({12, {1}});
  for (const Request& w : Scritture(byte)) r.push_back(w);
  r.push_back({13, {}});
  r.push_back({12, {0}});
  return r;
}
constexpr std::size_t kLettureCarica = 58;

std::uint8_t DelFile(int a) { return static_cast<std::uint8_t>(255 - a); }

bool Uguali(const Request& a, const Request& b) { return a.opcode == b.opcode && a.args == b.args; }

class Gestione : public BancoFile {
 protected:
  // Connected, with the ECU's block set to a pattern no factory memory has.
  harness::Rig& Pronto(harness::Options o = {}) {
    harness::Rig& r = Collegato(o);
    for (int a = kPrimo; a <= kUltimo; ++a) r.ecu().memory().set_data(a, Schema(a));
    return r;
  }

  // The ECU silent from the `n`-th request after the connection on (counted from 1), for
  // `quante` requests: 21 are one transaction's tries, after which it answers again.
  harness::Options SilenteDalla(int n, harness::Options o = {}, int quante = 1000) {
    Rig(o).connect();
    std::size_t connessione = rig().ecu().requests().size();
    std::set<std::uint64_t> da;
    for (std::uint64_t i = 0; i < static_cast<std::uint64_t>(quante); ++i) da.insert(connessione + n + i);
    o.ecu_faults.rules.push_back({ecusim::FaultKind::kSilent, 0.0, da, 0, std::nullopt});
    return o;
  }

  // Schedules `codice` well after every key before it, when the ECU work those keys started
  // is over: a key that waits while a transaction runs makes it fail. The keys typed on the
  // script it returns follow at once.
  platform::KeyScript& Poi(int codice) {
    momento_ = std::max(momento_, rig().now()) + kPausa;
    return rig().keys().at(momento_, codice);
  }

  // Runs the screen to its end; the script must end exactly with it.
  void Esegui() {
    EXPECT_FALSE(rig().run(GestioneFile));
    EXPECT_TRUE(rig().keys().empty()) << rig().keys().size() << " keys left";
  }
  // Runs the screen until it waits for a key the script does not hold: the screen then.
  void FinoAlTasto() { EXPECT_THROW(rig().run(GestioneFile), platform::KeysExhausted); }

  // The file-management menu is on screen, in the rig's language.
  bool Menu() const {
    auto mostra = [&](int x, int y, const char* testo) {
      return rig().text_at(x, y, static_cast<int>(std::strlen(testo))) == testo;
    };
    return mostra(34, 3, testi->menu_gen[3]) && mostra(10, 10, testi->menu_file[0]) &&
           mostra(10, 12, testi->menu_file[1]);
  }

  // The requests the ECU received, each once however often it was asked again at once.
  std::vector<Request> SenzaRipetizioni() {
    std::vector<Request> ricevute;
    for (const Request& r : rig().ecu().requests())
      if (ricevute.empty() || !Uguali(ricevute.back(), r)) ricevute.push_back(r);
    return ricevute;
  }

  std::vector<Request> Richieste(std::uint8_t opcode) {
    std::vector<Request> scelte;
    for (const Request& r : rig().ecu().requests())
      if (r.opcode == opcode) scelte.push_back(r);
    return scelte;
  }

 private:
  static constexpr platform::Micros kPausa = 10'000'000;
  platform::Micros momento_ = 0;

 protected:
  // The bytes the ECU sent back for each data read, in order.
  std::string Letti() {
    std::string letti;
    for (const auto& x : rig().ecu().exchanges())
      if (x.request.opcode == 7 && !x.faults.any()) letti += static_cast<char>(x.reply.at(1));
    return letti;
  }
  std::vector<int> IndirizziLetti() {
    std::vector<int> a;
    for (const Request& r : Richieste(7)) a.push_back(r.args.at(0));
    return a;
  }
  std::set<std::string> NomiHost() const {
    std::set<std::string> nomi;
    for (const auto& e : fs::directory_iterator(work())) nomi.insert(e.path().filename().string());
    return nomi;
  }
};

TEST_F(Gestione, TheMenuShowsItsItemsAndRefusesOtherKeys) {
  Rig();
  // Alt+N sends the scan code of '1': it is refused, not taken for the save.
  rig().keys().press('x').extended(49).extended(59).press(TASTO_ESC);
  Esegui();
  EXPECT_TRUE(Menu());
  EXPECT_EQ(rig().attr(34, 3), 0x0C);
  EXPECT_EQ(rig().text_at(10, 12, 32), "2. CARICA CONFIGURAZIONE DA FILE");
  EXPECT_EQ(rig().attr(10, 12), 0x0F);
  EXPECT_EQ(rig().text_at(10, 23, 16), "<ESC> per uscire");
  EXPECT_EQ(rig().attr(10, 23), 0x0C);
  EXPECT_EQ(Toni(), (std::vector<unsigned>{4 * 'x' + 10, 4 * 49 + 10, 4 * 59 + 10}));
}

TEST_F(Gestione, ASaveWritesTheEcusBlockInAddressOrderAndTwoLineFeeds) {
  Pronto();
  rig().keys().type("1Prova\r");
  Poi(TASTO_ESC);
  Esegui();
  EXPECT_TRUE(Menu());
  std::vector<int> attesi;
  for (int a = kPrimo; a <= kUltimo; ++a) attesi.push_back(a);
  EXPECT_EQ(IndirizziLetti(), attesi);
  EXPECT_EQ(rig().ecu().requests().size(), attesi.size());

  ASSERT_EQ(NomiHost(), std::set<std::string>{"Prova.zel"});
  const std::string file = read_host(work() / "Prova.zel");
  ASSERT_EQ(file.size(), 61u);
  EXPECT_EQ(file, Letti() + "\n\n");
  for (int a = kPrimo; a <= kUltimo; ++a)
    if (!kDelMotore.contains(a)) {
      EXPECT_EQ(static_cast<std::uint8_t>(file[a - kPrimo]), Schema(a)) << a;
    }
  EXPECT_TRUE(rig().tones().empty());
}

TEST_F(Gestione, ANameInUseIsOverwrittenOnYesAndAskedAgainOnNo) {
  write_host(work() / "PROVA.ZEL", "old");
  Pronto();
  rig().keys().type("1prova\r");
  FinoAlTasto();
  EXPECT_EQ(rig().text_at(10, 12, 46), "IL FILE ESISTE GIA', VUOI SOVRASCRIVERE: [Y/N]");

  // Other keys are ignored without a tone; 'N' asks for a name again, with an empty field.
  rig().keys().type("1prova\r");
  Poi('x').extended(SCAN_FRECCIA_SU).press('N');
  FinoAlTasto();
  EXPECT_EQ(rig().text_at(10, 12, 28), "INSERISCI IL NOME DEL FILE: ");
  EXPECT_EQ(rig().text_at(38, 12, 41), std::string(41, ' '));
  EXPECT_TRUE(rig().tones().empty());
  EXPECT_EQ(read_host(work() / "PROVA.ZEL"), "old");
  EXPECT_TRUE(Richieste(7).empty());

  rig().keys().type("1prova\r");
  Poi('Y');
  Poi(TASTO_ESC);
  Esegui();
  EXPECT_EQ(read_host(work() / "PROVA.ZEL"), Letti() + "\n\n");
  EXPECT_EQ(NomiHost(), std::set<std::string>{"PROVA.ZEL"});
}

TEST_F(Gestione, LeavingTheNameEntryCreatesNothing) {
  Pronto();
  rig().keys().type("1\r1ab").press(TASTO_ESC).press(TASTO_ESC);
  Esegui();
  EXPECT_TRUE(Menu());
  EXPECT_TRUE(NomiHost().empty());
  EXPECT_TRUE(rig().ecu().requests().empty());
}

TEST_F(Gestione, ASaveWhoseReadsFailLeavesEveryFileAsItWas) {
  const std::string vecchio = FileDi([](int a) { return static_cast<std::uint8_t>(a); });
  write_host(work() / "VECCHIO.ZEL", vecchio);
  // The 30th read meets a silent ECU: the time-out screen takes the key 'x', then the menu is
  // back, for a new name and for the name in use alike.
  Collegato(SilenteDalla(30));
  rig().keys().type("1nuovo\r");
  Poi('x').type("1vecchio\r");
  Poi('y');
  Poi('x');
  Poi(TASTO_ESC);
  Esegui();
  EXPECT_TRUE(Menu());
  EXPECT_TRUE(rig().tones().empty());
  EXPECT_EQ(read_host(work() / "VECCHIO.ZEL"), vecchio);
  EXPECT_EQ(NomiHost(), std::set<std::string>{"VECCHIO.ZEL"});
  std::vector<int> letti = IndirizziLetti();
  ASSERT_FALSE(letti.empty());
  EXPECT_EQ(*std::max_element(letti.begin(), letti.end()), kPrimo + 29);
}

TEST_F(Gestione, ASaveUnderANewNameClaimsNothingUntilTheBlockIsWhole) {
  // The ECU falls silent at the 30th read: the time-out screen waits for its key in the middle
  // of the save, as a program killed there would stop. No file stands under the name.
  Collegato(SilenteDalla(30));
  rig().keys().type("1nuovo\r");
  FinoAlTasto();
  EXPECT_EQ(IndirizziLetti().size(), 29u + 21u);
  EXPECT_TRUE(NomiHost().empty());
}

TEST_F(Gestione, NamesThatDifferOnlyInCaseAreOneFileForTheSaveTheListTheLoadAndTheDelete) {
  write_host(work() / "A.ZEL", FileDi([](int) { return std::uint8_t{1}; }));
  write_host(work() / "a.zel", FileDi([](int) { return std::uint8_t{2}; }));
  // Where the host's own names ignore case (Windows), the two are one host file already.
  if (NomiHost().size() < 2) GTEST_SKIP() << "the host's file names ignore case";
  Pronto();
  // The name typed in lower case is taken: the overwrite question, then the save.
  rig().keys().type("1a\r");
  FinoAlTasto();
  EXPECT_EQ(rig().text_at(10, 12, 46), "IL FILE ESISTE GIA', VUOI SOVRASCRIVERE: [Y/N]");
  rig().keys().type("1a\r");
  Poi('y');
  Poi(TASTO_ESC);
  Esegui();
  const std::string salvato = read_host(work() / "A.ZEL");
  EXPECT_EQ(salvato, Letti() + "\n\n");
  EXPECT_EQ(read_host(work() / "a.zel"), FileDi([](int) { return std::uint8_t{2}; }));

  // The list shows one entry, and loading it sends the file just saved.
  for (int a = kPrimo; a <= kUltimo; ++a) rig().ecu().memory().set_data(a, 0);
  rig().ecu().clear_log();
  rig().keys().press('2');
  FinoAlTasto();
  EXPECT_EQ(Parola(5, 5), "A.ZEL");
  EXPECT_EQ(Parola(5, 6), "");
  rig().keys().type("2\r");
  Poi(TASTO_ESC);
  Esegui();
  EXPECT_EQ(rig().ecu().memory().data(kUltimo), static_cast<std::uint8_t>(salvato[kUltimo - kPrimo]));
  EXPECT_EQ(rig().ecu().requests().size(), kLettureCarica + 61);

  // Del removes that file; the other spelling is then the file.
  rig().keys().press('2').extended(SCAN_CANC);
  Poi('y');
  Poi(TASTO_ESC);
  Esegui();
  EXPECT_EQ(NomiHost(), std::set<std::string>{"a.zel"});
}

TEST_F(Gestione, AKeyPressedDuringASaveEndsItAndReachesTheMenu) {
  Pronto();
  rig().keys().type("1prova\r").at(rig().now() + 300'000, 'x').press(TASTO_ESC);
  Esegui();
  std::size_t letti = IndirizziLetti().size();
  EXPECT_GT(letti, 1u);
  EXPECT_LT(letti, 59u);
  EXPECT_TRUE(NomiHost().empty());
  EXPECT_EQ(Toni(), std::vector<unsigned>{4 * 'x' + 10});
  EXPECT_TRUE(Menu());
}

struct Lingua {
  const Catalogo* catalogo;
  const char* salva;   // a save that cannot create or write its file
  const char* carica;  // a load whose file is missing or unreadable
};
const Lingua kLingue[] = {
    {&catalogo_it, "IMPOSSIBILE ACCEDERE AL FILE, ACCESSO NEGATO", "IMPOSSIBILE ACCEDERE AL FILE"},
    {&catalogo_in, "IMPOSSIBLE TO WRITE FILE", "IMPOSSIBLE TO READ FILE"},
    {&catalogo_pl, "NIEMOZLIWY ZAPIS KARTOTEKI", "NIEMOZLIWY ODCZYT KARTOTEKI"},
};

TEST_F(Gestione, AFileThatCannotBeMadeIsReportedAndEscOnTheMessageClosesTheScreen) {
  fs::create_directory(work() / "CARTELLA.ZEL");
  write_host(work() / "bloccato.zel", "keep");
  fs::permissions(work() / "bloccato.zel", fs::perms::owner_read);
  for (const Lingua& l : kLingue) {
    SCOPED_TRACE(l.salva);
    harness::Options o;
    o.language = l.catalogo;
    Pronto(o);
    // A directory of that name; then a read-only file, after the answer 'y'.
    rig().keys().type("1cartella\r");
    FinoAlTasto();
    EXPECT_EQ(rig().text_at(10, 12, static_cast<int>(std::strlen(l.salva))), l.salva);
    rig().keys().type("1cartella\rx1bloccato\r");
    Poi('y');
    FinoAlTasto();
    EXPECT_EQ(rig().text_at(10, 12, static_cast<int>(std::strlen(l.salva))), l.salva);
    rig().keys().type("1bloccato\r");
    Poi('y');
    Poi(TASTO_ESC);
    Esegui();
    EXPECT_FALSE(Menu());
    EXPECT_EQ(read_host(work() / "bloccato.zel"), "keep");
    EXPECT_EQ(NomiHost(), (std::set<std::string>{"CARTELLA.ZEL", "bloccato.zel"}));
  }
}

TEST_F(Gestione, ALoadSendsTheFileBetweenTheGroupCommandsAndLeavesTheDefaultPositionAlone) {
  const std::string file = FileDi([](int a) { return static_cast<std::uint8_t>(255 - a); });
  write_host(work() / "carica.zel", file);
  fs::permissions(work() / "carica.zel", fs::perms::owner_read);  // a write-protected disk loads too
  Pronto();
  rig().ecu().memory().set_setting(ecusim::setting::kFixedDefault, 90);  // the ECU holds 168 still
  ASSERT_EQ(rig().ecu().memory().data(kDefault), 90);
  rig().keys().type("2\r");
  Poi(TASTO_ESC);
  Esegui();
  EXPECT_TRUE(Menu());

  const std::vector<Request> attese = Carica([](int a) { return static_cast<std::uint8_t>(255 - a); });
  const auto& fatte = rig().ecu().requests();
  ASSERT_EQ(fatte.size(), attese.size());
  for (std::size_t i = 0; i < fatte.size(); ++i) EXPECT_TRUE(Uguali(fatte[i], attese[i])) << i;
  for (int a = kPrimo; a <= kUltimo; ++a)
    if (a != kDefault) {
      EXPECT_EQ(rig().ecu().memory().data(a), 255 - a) << a;
    }
  EXPECT_EQ(rig().ecu().memory().data(kDefault), 90);
  EXPECT_FALSE(rig().ecu().model().group_open());
}

TEST_F(Gestione, ALoadReadsTheFirst59BytesOnlyAndRefusesAShorterFile) {
  const std::string blocco = Blocco(Schema);
  struct Caso {
    std::string contenuto;
    bool caricato;
  };
  const Caso casi[] = {
      {blocco, true}, {blocco + "\n\nanything", true}, {blocco.substr(0, 58), false}, {"", false}};
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.contenuto.size());
    write_host(work() / "x.zel", c.contenuto);
    Collegato();
    rig().keys().type("2\r");
    if (c.caricato) {
      Poi(TASTO_ESC);
      Esegui();
      EXPECT_EQ(rig().ecu().memory().data(kUltimo), Schema(kUltimo));
      EXPECT_EQ(rig().ecu().requests().size(), kLettureCarica + 61);
    } else {
      FinoAlTasto();
      EXPECT_EQ(rig().text_at(26, 12, 28), "IMPOSSIBILE ACCEDERE AL FILE");
      EXPECT_TRUE(rig().ecu().requests().empty());
    }
  }
}

// A load that fails once its block is being written: the bytes the ECU held go back over
// the ones written (the failed write's own included), the group is closed, and one time-out
// screen and then what became of the ECU are shown. Command 13 never follows.
TEST_F(Gestione, ALoadThatFailsPartWayPutsTheEcusOwnBytesBack) {
  write_host(work() / "carica.zel", FileDi(DelFile));
  // The load's requests: 58 reads, 12 with 1 (59th), the writes (60th on), 13 (118th).
  const int scrittura_180 = 60 + (180 - kPrimo - 1);
  struct Caso {
    const char* nome;
    int silente_dalla;  // the load's request on which the ECU falls silent
    int quante;         // for how many requests: 21 is one transaction's tries
    int ultimo_scritto;
    bool comando_13;
    int ultimo_rimesso;  // the last address written back
    bool ripristinato;   // the ECU holds its own bytes again
  };
  const Caso casi[] = {
      {"the write of 180 unanswered once", scrittura_180, 21, 180, false, 180, true},
      {"the first write unanswered once", 60, 21, kPrimo, false, kPrimo, true},
      {"command 13 unanswered once", 118, 21, kUltimo, true, kUltimo, true},
      // The first write back fails too: nothing more is written back, the closing is tried.
      {"the line dead from the write of 180", scrittura_180, 1000, 180, false, kPrimo, false},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    Collegato(SilenteDalla(c.silente_dalla, {}, c.quante));
    for (int a = kPrimo; a <= kUltimo; ++a) rig().ecu().memory().set_data(a, Schema(a));
    rig().keys().type("2\r");
    Poi('x');  // dismisses the time-out screen: the next screen tells what became of the ECU
    FinoAlTasto();
    const char* esito = c.ripristinato ? "caricamento interrotto: impostazioni della centralina ripristinate"
                                       : "caricamento interrotto: la centralina e' caricata solo in parte";
    const int n = static_cast<int>(std::strlen(esito));
    EXPECT_EQ(rig().text_at(40 - n / 2, 12, n), esito) << rig().screen().dump();

    // What the ECU held, as the load read it.
    const std::string letti = Letti();
    ASSERT_EQ(letti.size(), kLettureCarica);
    auto proprio = [&](int a) {
      return static_cast<std::uint8_t>(letti[a - kPrimo - (a > kDefault ? 1 : 0)]);
    };
    std::vector<Request> attese = Carica(DelFile);
    attese.resize(kLettureCarica + 1);
    for (const Request& w : Scritture(DelFile, c.ultimo_scritto)) attese.push_back(w);
    if (c.comando_13) attese.push_back({13, {}});
    for (const Request& w : Scritture(proprio, c.ultimo_rimesso)) attese.push_back(w);
    attese.push_back({12, {0}});
    const std::vector<Request> ricevute = SenzaRipetizioni();
    ASSERT_EQ(ricevute.size(), attese.size());
    for (std::size_t i = 0; i < attese.size(); ++i) EXPECT_TRUE(Uguali(ricevute[i], attese[i])) << i;
    if (c.ripristinato) {
      for (int a = kPrimo; a <= kUltimo; ++a)
        if (!kDelMotore.contains(a)) {
          EXPECT_EQ(rig().ecu().memory().data(a), Schema(a)) << a;
        }
      EXPECT_FALSE(rig().ecu().model().group_open());
    }

    Poi(TASTO_ESC);  // ESC on the message closes the screen
    Esegui();
  }
}

TEST_F(Gestione, ThePartialLoadMessagesInEveryLanguage) {
  write_host(work() / "carica.zel", FileDi(DelFile));
  struct Caso {
    const Catalogo* lingua;
    int quante;
    const char* atteso;
  };
  const Caso casi[] = {
      {&catalogo_in, 21, "load interrupted: ECU settings restored"},
      {&catalogo_in, 1000, "load interrupted: the ECU holds a partial load"},
      {&catalogo_pl, 21, "wprowadzanie przerwane: ustawienia centralki przywrocone"},
      {&catalogo_pl, 1000, "wprowadzanie przerwane: centralka ma tylko czesc konfiguracji"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.atteso);
    harness::Options o;
    o.language = c.lingua;
    Collegato(SilenteDalla(70, o, c.quante));
    rig().keys().type("2\r");
    Poi('x');
    FinoAlTasto();
    const int n = static_cast<int>(std::strlen(c.atteso));
    EXPECT_EQ(rig().text_at(40 - n / 2, 12, n), c.atteso);
  }
}

// Before anything is written a failure ends the load with nothing sent after it, and no
// message but the time-out screen.
TEST_F(Gestione, ALoadThatFailsBeforeItsWritesSendsNothingMore) {
  write_host(work() / "carica.zel", FileDi(DelFile));
  const std::vector<Request> carica = Carica(DelFile);
  // The ECU falls silent at the load's n-th request: a read of its own bytes, or 12 with 1.
  for (int n : {1, 30, 58, 59}) {
    SCOPED_TRACE(n);
    Collegato(SilenteDalla(n));
    rig().keys().type("2\r");
    Poi('x');  // dismisses the time-out screen
    Poi(TASTO_ESC);
    Esegui();
    EXPECT_TRUE(Menu());
    const std::vector<Request> ricevute = SenzaRipetizioni();
    ASSERT_EQ(ricevute.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) EXPECT_TRUE(Uguali(ricevute[i], carica[i])) << i;
    EXPECT_EQ(rig().ecu().requests().size(), static_cast<std::size_t>(n + 20));
  }
}

// A key typed while the ECU's own bytes are read ends the load with nothing written; once the
// writes have begun, a key waits until the load is whole.
TEST_F(Gestione, AKeyEndsALoadOnlyBeforeItsWritesBegin) {
  write_host(work() / "carica.zel", FileDi(DelFile));
  for (const Request& quando : {Request{7, {190}}, Request{8, {190, DelFile(190)}}}) {
    SCOPED_TRACE(int{quando.opcode});
    Pronto();
    bool premuto = false;
    rig().ecu().watch([&](const ecusim::Exchange& x) {
      if (premuto || !Uguali(x.request, quando)) return;
      premuto = true;
      rig().keys().at(rig().now() + 500, 'x');  // while the reply is awaited
      Poi(TASTO_ESC);
    });
    rig().keys().type("2\r");
    Esegui();
    rig().ecu().watch(nullptr);
    EXPECT_TRUE(premuto);
    EXPECT_TRUE(Menu());
    EXPECT_EQ(Toni(), std::vector<unsigned>{4 * 'x' + 10}) << "the key reached the menu";
    if (quando.opcode == 7) {
      EXPECT_TRUE(Richieste(8).empty());
      EXPECT_TRUE(Richieste(12).empty());
      EXPECT_EQ(rig().ecu().memory().data(190), Schema(190));
    } else {
      const std::vector<Request> attese = Carica(DelFile);
      const auto& fatte = rig().ecu().requests();
      ASSERT_EQ(fatte.size(), attese.size());
      for (std::size_t i = 0; i < fatte.size(); ++i) EXPECT_TRUE(Uguali(fatte[i], attese[i])) << i;
      EXPECT_EQ(rig().ecu().memory().data(kUltimo), DelFile(kUltimo));
      EXPECT_FALSE(rig().ecu().model().group_open());
    }
  }
}

TEST_F(Gestione, AChosenFileThatIsNotThereIsReported) {
  for (const Lingua& l : kLingue) {
    SCOPED_TRACE(l.carica);
    harness::Options o;
    o.language = l.catalogo;
    Collegato(o);
    // The empty list's only choice names no file; a key other than ESC shows the menu again.
    rig().keys().type("2\r");
    FinoAlTasto();
    const int n = static_cast<int>(std::strlen(l.carica));
    EXPECT_EQ(rig().text_at(40 - n / 2, 12, n), l.carica);
    rig().keys().type("2\rx").press(TASTO_ESC);
    Esegui();
    EXPECT_TRUE(Menu());
    EXPECT_TRUE(rig().ecu().requests().empty());
    rig().keys().type("2\r").press(TASTO_ESC);  // ESC on the message closes the screen
    Esegui();
    EXPECT_EQ(rig().text_at(40 - n / 2, 12, n), l.carica);
  }
}

TEST_F(Gestione, DelAsksAndDeletesTheFileUnderTheCursor) {
  write_host(work() / "a.zel", "");
  write_host(work() / "b.zel", "");
  write_host(work() / "c.zel", "");
  fs::permissions(work() / "c.zel", fs::perms::owner_read);
  Rig();
  rig().keys().press('2').extended(SCAN_FRECCIA_GIU).extended(SCAN_CANC);
  FinoAlTasto();
  EXPECT_EQ(rig().text_at(18, 12, 45), "SEI SICURO DI VOLERE CANCELLARE IL FILE [Y/N]");

  // 'n' keeps it; other keys are ignored; 'Y' deletes it.
  rig().keys().press('2').extended(SCAN_FRECCIA_GIU).extended(SCAN_CANC);
  Poi('n').press('2').extended(SCAN_FRECCIA_GIU).extended(SCAN_CANC);
  Poi('q').press('Y');
  Poi(TASTO_ESC);
  Esegui();
  EXPECT_TRUE(Menu());
  EXPECT_TRUE(rig().tones().empty());
  EXPECT_EQ(NomiHost(), (std::set<std::string>{"a.zel", "c.zel"}));

  // A read-only file stays, with the message; ESC on it closes the screen.
  rig().keys().press('2').extended(SCAN_FRECCIA_GIU).extended(SCAN_CANC);
  Poi('y');
  Poi(TASTO_ESC);
  Esegui();
  EXPECT_EQ(rig().text_at(25, 12, 30), "IMPOSSIBILE CANCELLARE IL FILE");
  EXPECT_EQ(NomiHost(), (std::set<std::string>{"a.zel", "c.zel"}));
}

// A 'y' typed together with the keys that lead to a question that destroys a file was typed
// before the question appeared: it is thrown away, and the question waits for its answer.
TEST_F(Gestione, AYesTypedBeforeTheQuestionAppearedDestroysNothing) {
  struct Caso {
    const char* nome;
    std::function<void(platform::KeyScript&)> tasti;  // up to the question, with the 'y' typed ahead
    const char* domanda;
  };
  const Caso casi[] = {
      {"overwrite", [](platform::KeyScript& k) { k.type("1prova\ry"); },
       "IL FILE ESISTE GIA', VUOI SOVRASCRIVERE: [Y/N]"},
      {"delete", [](platform::KeyScript& k) { k.press('2').extended(SCAN_CANC).press('y'); },
       "SEI SICURO DI VOLERE CANCELLARE IL FILE [Y/N]"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    write_host(work() / "PROVA.ZEL", "old");
    Pronto();
    c.tasti(rig().keys());
    FinoAlTasto();
    EXPECT_NE(rig().row(12).find(c.domanda), std::string::npos) << rig().screen().dump();
    EXPECT_EQ(read_host(work() / "PROVA.ZEL"), "old");
    EXPECT_TRUE(Richieste(7).empty()) << "no save began";
  }
}

TEST_F(Gestione, OnDriveATheFileLoadedAndDeletedIsTheOneListedInTheRoot) {
  write_host(a() / "conf.zel", FileDi(Schema));
  write_host(a() / "sub" / "conf.zel", FileDi([](int) { return std::uint8_t{0}; }));
  start_in(a() / "sub");
  Collegato();
  rig().keys().type("2\r");
  Poi('2').extended(SCAN_CANC);
  Poi('y');
  Poi(TASTO_ESC);
  Esegui();
  EXPECT_EQ(rig().ecu().memory().data(kUltimo), Schema(kUltimo));
  EXPECT_FALSE(fs::exists(a() / "conf.zel"));
  EXPECT_TRUE(fs::exists(a() / "sub" / "conf.zel"));
}

}  // namespace
