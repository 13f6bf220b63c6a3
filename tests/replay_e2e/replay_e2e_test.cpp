// A session recorded with ZEL_TRACE against the ECU simulator, then played again by
// ecu-sim --replay from that recording alone: the configurator shows the same screens, the
// settings it changed included.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "e2e/ecu_sim_child.h"
#include "e2e/terminal_session.h"
#include "scratch/folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kTitolo = "AUTOREGISTRANTE Z.E.L.";
constexpr const char* kUscita = "Q. USCITA";
constexpr int kRigaCutOff = 11;

std::string Valore(const e2e::TerminalSession& term, int riga) {
  std::string testo = term.text_at(58, 5 + riga, 20);
  testo.erase(testo.find_last_not_of(' ') + 1);
  return testo;
}

constexpr const char* kPiede = " PER VISUALIZZAZIONE PARAMETRI";

// The session: the main menu, the vehicle table, CUT-OFF switched over, and the table read
// again from the ECU after going back to the main menu; the screen at each of these points.
// Each point is reached when the last row that the point's drawing changes shows its new
// text (the terminal gets a screen's changes top to bottom); with `attesi`, the screens of an
// earlier session, each point waits until the screen is that session's.
std::vector<std::string> Sessione(const std::string& linea,
                                  const std::map<std::string, std::string>& ambiente,
                                  const std::vector<std::string>* attesi = nullptr) {
  std::vector<std::string> schermi;
  e2e::TerminalOptions opzioni;
  opzioni.child.program = ZEL_CONFIGURATOR;
  opzioni.child.environment = ambiente;
  opzioni.child.environment["ZEL_COM1"] = linea;
  opzioni.child.environment["ZEL_COM2"] = "/nonexistent";
  e2e::TerminalSession term(opzioni);
  auto punto = [&](const std::function<bool()>& disegnato) {
    EXPECT_TRUE(term.wait_until(disegnato, 20s)) << term.dump();
    if (attesi && schermi.size() < attesi->size()) {
      const std::string& atteso = (*attesi)[schermi.size()];
      EXPECT_TRUE(term.wait_until([&] { return term.dump() == atteso; }, 10s))
          << "screen " << schermi.size() << " is\n"
          << term.dump() << "where the recorded session showed\n"
          << atteso;
    }
    schermi.push_back(term.dump());
  };
  // Back from the table, the menu's drawing ends on the last row, where the table's footer goes.
  auto menu = [&] { return term.find(kTitolo) && term.find(kUscita) && !term.find_in_row(24, kPiede); };
  auto tabella = [&] { return term.find_in_row(24, kPiede).has_value(); };

  punto(menu);
  term.type("2");
  punto(tabella);
  const std::string prima[] = {Valore(term, kRigaCutOff), Valore(term, kRigaCutOff + 1),
                               Valore(term, kRigaCutOff + 2)};

  // CUT-OFF and the two rows that count only while it is on change.
  for (int k = 0; k < kRigaCutOff; ++k) term.press(e2e::Key::Down);
  EXPECT_TRUE(term.wait_until([&] { return term.text_at(6, 5 + kRigaCutOff, 3) == "-->"; }, 10s))
      << term.dump();
  term.press(e2e::Key::Enter);
  auto cambiato = [&] {
    for (int k = 0; k < 3; ++k)
      if (Valore(term, kRigaCutOff + k) == prima[k]) return false;
    return true;
  };
  punto(cambiato);

  term.press(e2e::Key::Escape);
  punto(menu);
  term.type("2");
  punto([&] { return tabella() && cambiato(); });

  term.press(e2e::Key::Escape);
  EXPECT_TRUE(term.wait_until(menu, 10s)) << term.dump();
  term.type("q");
  auto fine = term.wait_for_end(10s);
  EXPECT_TRUE(fine && fine->exited_with(0)) << term.dump();
  return schermi;
}

TEST(ReplayE2e, ASessionPlayedAgainFromItsRecordingShowsTheSameScreens) {
  const scratch::Folder temporanea("zel-replay-e2e");
  const fs::path cartella = temporanea.path();
  const fs::path traccia = cartella / "session.log";

  std::vector<std::string> registrati;
  {
    e2e::EcuSimChild ecu(ZEL_ECU_SIM, {"--paced"});
    ASSERT_FALSE(ecu.pty_path().empty()) << ecu.errors();
    registrati = Sessione(ecu.pty_path(), {{"ZEL_TRACE", traccia.string()}});
    EXPECT_EQ(ecu.stop(), e2e::ChildEnd::exit_status(0));
  }
  ASSERT_TRUE(fs::exists(traccia));

  e2e::EcuSimChild replay(ZEL_ECU_SIM, {"--replay", traccia.string()});
  ASSERT_FALSE(replay.pty_path().empty()) << replay.errors();
  const std::vector<std::string> rigiocati = Sessione(replay.pty_path(), {}, &registrati);
  EXPECT_EQ(replay.stop(), e2e::ChildEnd::exit_status(0));

  // What the replay answered, and how: the first thing to read when a screen differs.
  const std::string resoconto = replay.errors();
  ASSERT_EQ(rigiocati.size(), registrati.size()) << resoconto;
  for (std::size_t k = 0; k < registrati.size(); ++k)
    EXPECT_EQ(rigiocati[k], registrati[k]) << "screen " << k << "\n" << resoconto;
  // Everything the configurator asked was in the recording.
  EXPECT_NE(resoconto.find("answered from the recording's"), std::string::npos) << resoconto;
  EXPECT_EQ(resoconto.find("never seen"), std::string::npos) << resoconto;
}

}  // namespace
