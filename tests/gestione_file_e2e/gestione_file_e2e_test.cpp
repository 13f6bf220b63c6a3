// File management of the real builds against the ECU simulator: the Italian build saves the
// ECU's block to a file, and the English and Polish builds load that file into ECUs whose
// memory was different; each ECU then holds the first one's block. A save where the start
// folder was made again, one refused by the file-size limit, and one killed half-way.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "e2e/ecu_sim_child.h"
#include "e2e/files.h"
#include "e2e/terminal_session.h"
#include "ecusim/eeprom_file.h"
#include "ecusim/memory.h"
#include "scratch/folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kPrimo = 162, kUltimo = 220;
constexpr int kDefault = 168;
// The simulated engine rewrites the full-power threshold in use as it runs, whatever the
// file gave it.
constexpr int kSogliaInUso = 197;

struct Build {
  const char* programma;
  const char* voce_gestione_file;  // main-menu item
  const char* voce_salva;          // file-management items
  const char* voce_carica;
  const char* titolo_lista;
};
const Build kIt{ZEL_CONFIGURATOR_IT, "GESTIONE FILE", "1. SALVA CONFIGURAZIONE SU FILE",
                "2. CARICA CONFIGURAZIONE DA FILE", "LISTA FILE DELLA DIRECTORY D:\\"};
const Build kIn{ZEL_CONFIGURATOR_IN, "FILE MANAGEMENT", "1. SAVE CONFIGURATION FILE",
                "2. LOAD CONFIGURATION FILE", "FILE LIST FROM DIRECTORY D:\\"};
const Build kPl{ZEL_CONFIGURATOR_PL, "ZARZADZANIE KARTOTEKAMI", "1. ZAPIS KONFIGURACJI DO KARTOTEKI",
                "2. WPROWADZANIE KONFIGURACJI Z KARTOTEKI", "KATALOG KARTOTEK D:\\"};

// The host file-size limit (ulimit -f) lowered to `bytes` while it lives: a child started
// meanwhile keeps that limit.
class LimiteDimensioneFile {
 public:
  explicit LimiteDimensioneFile(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &prima_);
    rlimit ridotto = prima_;
    ridotto.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &ridotto);
  }
  ~LimiteDimensioneFile() { ::setrlimit(RLIMIT_FSIZE, &prima_); }
  LimiteDimensioneFile(const LimiteDimensioneFile&) = delete;
  LimiteDimensioneFile& operator=(const LimiteDimensioneFile&) = delete;

 private:
  rlimit prima_{};
};

// Every host name in `cartella`, the hidden ones included.
std::set<std::string> NomiHost(const fs::path& cartella) {
  std::set<std::string> nomi;
  for (const auto& voce : fs::directory_iterator(cartella)) nomi.insert(voce.path().filename().string());
  return nomi;
}

class GestioneFileE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* cartella : {"a", "c", "work"}) fs::create_directory(tmp_ / cartella);
  }

  fs::path Eeprom(const std::string& nome, const ecusim::Memory& memoria) {
    fs::path percorso = tmp_ / nome;
    ecusim::save_eeprom(percorso, memoria.image());
    return percorso;
  }

  // `build` started in the work folder against `ecu`; the file-size limit `limite` when one
  // is given.
  std::unique_ptr<e2e::TerminalSession> Avvia(const Build& build, e2e::EcuSimChild& ecu,
                                              std::optional<rlim_t> limite = std::nullopt) {
    e2e::TerminalOptions opzioni;
    opzioni.child.program = build.programma;
    opzioni.child.working_directory = tmp_ / "work";
    opzioni.child.environment = {{"ZEL_COM1", ecu.pty_path()},
                                 {"ZEL_COM2", "/nonexistent"},
                                 {"ZEL_DRIVE_A", (tmp_ / "a").string()},
                                 {"ZEL_DRIVE_C", (tmp_ / "c").string()}};
    std::optional<LimiteDimensioneFile> limitato;
    if (limite) limitato.emplace(*limite);
    return std::make_unique<e2e::TerminalSession>(opzioni);
  }

  // From the main menu into file management.
  static void ApriGestioneFile(e2e::TerminalSession& term, const Build& build) {
    ASSERT_TRUE(term.wait_for_text(build.voce_gestione_file, 20s)) << term.dump();
    // Item 3 of the reduced menu, 4 of the full one: the digit before the item's text.
    std::optional<e2e::Position> voce = term.find(build.voce_gestione_file);
    ASSERT_TRUE(voce);
    term.type(term.text_at(voce->column - 3, voce->row, 1));
    ASSERT_TRUE(term.wait_for_text(build.voce_carica)) << term.dump();
  }

  // Types "1", then `nome` and Enter at the name prompt (Italian build).
  static void Salva(e2e::TerminalSession& term, const char* nome) {
    term.type("1");
    ASSERT_TRUE(term.wait_for_text("INSERISCI IL NOME DEL FILE: ")) << term.dump();
    term.type(nome);
    term.press(e2e::Key::Enter);
  }

  // One session of `build` against an ECU simulator that keeps its memory in `eeprom`:
  // from the main menu into file management, `azione` there, then back and "q". The
  // simulator has saved its memory when this returns. `prima`: what happens once the main
  // menu is shown, before the first key.
  void Sessione(const Build& build, const fs::path& eeprom,
                const std::function<void(e2e::TerminalSession&)>& azione,
                std::optional<rlim_t> limite = std::nullopt, const std::function<void()>& prima = {}) {
    e2e::EcuSimChild ecu(ZEL_ECU_SIM, {"--eeprom", eeprom.string(), "--paced"});
    ASSERT_FALSE(ecu.pty_path().empty()) << ecu.errors();
    std::unique_ptr<e2e::TerminalSession> sessione = Avvia(build, ecu, limite);
    e2e::TerminalSession& term = *sessione;
    ASSERT_TRUE(term.wait_for_text(build.voce_gestione_file, 20s)) << term.dump();
    if (prima) prima();
    ApriGestioneFile(term, build);
    azione(term);
    ASSERT_TRUE(MenuFile(term, build, 20s)) << term.dump();
    term.press(e2e::Key::Escape);
    ASSERT_TRUE(term.wait_until([&] {
      return !term.find(build.voce_salva) && term.find(build.voce_gestione_file);
    })) << term.dump();
    term.type("q");
    auto fine = term.wait_for_end(10s);
    ASSERT_TRUE(fine) << term.dump();
    EXPECT_TRUE(fine->exited_with(0)) << fine->code;
    EXPECT_EQ(term.bells(), 0);
  }

  // The file-management menu is back: its items shown, and nothing else of its dialogues.
  static bool MenuFile(e2e::TerminalSession& term, const Build& build, std::chrono::milliseconds tempo) {
    return term.wait_until(
        [&] {
          return term.find(build.voce_salva) && term.find(build.voce_carica) &&
                 !term.find(build.titolo_lista);
        },
        tempo);
  }

  scratch::Folder temporanea_{"zel-file-e2e"};
  fs::path tmp_ = temporanea_.path();
};

TEST_F(GestioneFileE2e, AFileSavedByOneBuildLoadsTheSameBlockIntoAnotherEcuWithTheOthers) {
  ecusim::Memory prima;
  for (int a = kPrimo; a <= kUltimo; ++a) prima.set_data(a, static_cast<std::uint8_t>(a * 7 + 3));
  const fs::path eeprom_prima = Eeprom("prima.txt", prima);

  Sessione(kIt, eeprom_prima, [&](e2e::TerminalSession& term) {
    Salva(term, "prova");
    ASSERT_TRUE(term.wait_until([&] { return !term.find("INSERISCI"); })) << term.dump();
  });
  const std::string file = e2e::read_file(tmp_ / "work" / "prova.zel");
  ASSERT_EQ(file.size(), 61u);
  EXPECT_EQ(file.substr(59), "\n\n");
  const ecusim::MemoryImage salvata = ecusim::load_eeprom(eeprom_prima);
  for (int a = kPrimo; a <= kUltimo; ++a)
    if (a != kDefault && a != kSogliaInUso) {
      EXPECT_EQ(static_cast<std::uint8_t>(file[a - kPrimo]), salvata.data[a]) << a;
    }

  for (const Build* build : {&kPl, &kIn}) {
    SCOPED_TRACE(build->programma);
    // Another car: other data in the block, and a fixed default position, which the load
    // leaves as it is.
    ecusim::Memory altra;
    for (int a = kPrimo; a <= kUltimo; ++a) altra.set_data(a, static_cast<std::uint8_t>(255 - a));
    altra.set_setting(ecusim::setting::kFixedDefault, 77);
    const fs::path eeprom_altra = Eeprom("altra.txt", altra);
    Sessione(*build, eeprom_altra, [&](e2e::TerminalSession& term) {
      term.type("2");
      ASSERT_TRUE(term.wait_for_text(build->titolo_lista)) << term.dump();
      ASSERT_TRUE(term.wait_for_text("PROVA.ZEL")) << term.dump();
      term.press(e2e::Key::Enter);
    });
    const ecusim::MemoryImage caricata = ecusim::load_eeprom(eeprom_altra);
    for (int a = kPrimo; a <= kUltimo; ++a)
      if (a != kDefault && a != kSogliaInUso) {
        EXPECT_EQ(caricata.data[a], static_cast<std::uint8_t>(file[a - kPrimo])) << a;
      }
    EXPECT_EQ(caricata.data[kDefault], 77);
  }
}

TEST_F(GestioneFileE2e, TheStartFolderRemovedAndMadeAgainBeforeTheFirstSaveIsStillDriveD) {
  const fs::path eeprom = Eeprom("ecu.txt", ecusim::Memory{});
  Sessione(
      kIt, eeprom,
      [&](e2e::TerminalSession& term) {
        Salva(term, "prova");
        ASSERT_TRUE(term.wait_until([&] { return !term.find("INSERISCI"); })) << term.dump();
      },
      std::nullopt,
      [&] {
        fs::remove_all(tmp_ / "work");
        fs::create_directory(tmp_ / "work");
      });
  EXPECT_EQ(e2e::read_file(tmp_ / "work" / "prova.zel").size(), 61u);
  EXPECT_EQ(NomiHost(tmp_ / "work"), std::set<std::string>{"prova.zel"});
}

TEST_F(GestioneFileE2e, ASaveBeyondTheFileSizeLimitIsReportedAndLeavesNothingBehind) {
  const fs::path eeprom = Eeprom("ecu.txt", ecusim::Memory{});
  // 30 bytes: the first write of the 61-byte file is cut short, the next one refused.
  Sessione(
      kIt, eeprom,
      [&](e2e::TerminalSession& term) {
        Salva(term, "prova");
        ASSERT_TRUE(term.wait_for_text("IMPOSSIBILE ACCEDERE AL FILE, ACCESSO NEGATO", 20s)) << term.dump();
        term.type("x");
      },
      rlim_t{30});
  EXPECT_TRUE(NomiHost(tmp_ / "work").empty());
}

TEST_F(GestioneFileE2e, ASaveKilledHalfWayLeavesNoFileUnderItsName) {
  // No data read is answered: the save stops on the time-out screen of its first read.
  const fs::path eeprom = Eeprom("ecu.txt", ecusim::Memory{});
  e2e::EcuSimChild ecu(ZEL_ECU_SIM, {"--eeprom", eeprom.string(), "--paced", "--fault", "silent=1#7"});
  ASSERT_FALSE(ecu.pty_path().empty()) << ecu.errors();
  std::unique_ptr<e2e::TerminalSession> term = Avvia(kIt, ecu);
  ApriGestioneFile(*term, kIt);
  Salva(*term, "prova");
  ASSERT_TRUE(term->wait_for_text("ERRORE DI TIMEOUT", 20s)) << term->dump();
  term->child().send_signal(SIGKILL);
  auto fine = term->wait_for_end(10s);
  ASSERT_TRUE(fine);
  EXPECT_TRUE(fine->killed_by(SIGKILL)) << *fine;
  EXPECT_TRUE(NomiHost(tmp_ / "work").empty());
}

}  // namespace
