// Main-menu item 1 of a real configurator build against the ECU simulator: the live values
// move as the simulated engine runs, and any key goes back to the main menu.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "e2e/ecu_sim_child.h"
#include "e2e/terminal_session.h"

namespace {

using namespace std::chrono_literals;

std::string Valore(const e2e::TerminalSession& term, int riga) {
  std::string testo = term.text_at(46, 7 + 2 * riga, 14);
  testo.erase(testo.find_last_not_of(' ') + 1);
  return testo;
}

TEST(VisualizzazioneE2e, TheLiveValuesMoveWithTheEngineAndAKeyGoesBackToTheMainMenu) {
  // A 2-second drive cycle: the values move within the first second or two of the view.
  e2e::EcuSimChild ecu(ZEL_ECU_SIM, {"--paced", "--cycle-ms", "2000"});
  ASSERT_FALSE(ecu.pty_path().empty()) << ecu.errors();

  e2e::TerminalOptions opzioni;
  opzioni.child.program = ZEL_CONFIGURATOR;
  opzioni.child.environment = {{"ZEL_COM1", ecu.pty_path()}, {"ZEL_COM2", "/nonexistent"}};
  e2e::TerminalSession term(opzioni);
  ASSERT_TRUE(term.wait_for_text("AUTOREGISTRANTE Z.E.L.", 20s)) << term.dump();

  term.type("1");
  ASSERT_TRUE(term.wait_until([&] { return Valore(term, 0).ends_with(" RPM"); }, 10s)) << term.dump();
  EXPECT_EQ(term.text_at(28, 3, 25), "VISUALIZZAZIONE PARAMETRI");
  EXPECT_EQ(term.text_at(10, 7, 35), "GIRI ............................ =");
  EXPECT_EQ(term.text_at(64, 7, 6), "LAMBDA");

  // Within one drive cycle the speed and the throttle both move.
  std::set<std::string> giri, tps;
  const bool mosse = term.wait_until(
      [&] {
        giri.insert(Valore(term, 0));
        tps.insert(Valore(term, 2));
        return giri.size() >= 3 && tps.size() >= 3;
      },
      40s);
  EXPECT_TRUE(mosse) << giri.size() << " speeds, " << tps.size() << " throttle values\n" << term.dump();
  for (const std::string& g : giri) EXPECT_TRUE(g.ends_with(" RPM")) << g;

  term.type("x");
  ASSERT_TRUE(term.wait_until(
      [&] {
        return term.text_at(29, 3, 22) == "AUTOREGISTRANTE Z.E.L." &&
               term.text_at(10, 8, 29) == " 1. VISUALIZZAZIONE PARAMETRI" && term.find("Q. USCITA");
      },
      10s))
      << term.dump();

  term.type("q");
  auto fine = term.wait_for_end(10s);
  ASSERT_TRUE(fine) << term.dump();
  EXPECT_TRUE(fine->exited_with(0)) << fine->code;
  EXPECT_EQ(term.bells(), 0) << "the key that left the view reached the main menu";
}

}  // namespace
