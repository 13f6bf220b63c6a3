// The loop over a table's rows, the value and choice screens and the command-12 group, on
// the virtual-time rig against the ECU model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "configurator/menu_parametri.h"
#include "configurator/protocollo.h"
#include "configurator/tabella_settaggi.h"
#include "harness/rig.h"
#include "harness/tastiera.h"
#include "messages/catalogo.h"
#include "platform/console.h"

namespace {

// Runs the menu loop, the input screens and the command-12 grouping on a rig that feeds scripted
// keys and records the screen, then checks what was drawn, returned and sent to the ECU model.
// Keys are queued before the code under test starts, since the run consumes them without further
// help. The loop tests plug in a stub action and a stub wait that log their calls, so the order of
// events can be compared as one list. The screen and group tests call their functions directly and
// share only the rig.
constexpr std::uint8_t giallo = 0x0E, bianco = 0x0F, rosso_chiaro = 0x0C, verde_chiaro = 0x0A;

// The log and the two settings are static because the callbacks handed to the menu are static
// functions and have no object to reach. They therefore outlive a single test, and the constructor
// must put them back each time.
class MenuDiProva : public ::testing::Test {
 protected:
  MenuDiProva() {
    rig.connect();
    // Connecting may leave requests in the log. Clearing it lets a test treat whatever it finds
    // there as its own traffic.
    rig.ecu().clear_log();
    chiamate.clear();
    esito = Esito::Ridisegna;
    ferma_su = -1;
  }

  // Reads from column x through column 78 and drops the trailing blanks. On a blank row
  // find_last_not_of gives npos, npos + 1 wraps to 0 and the result is an empty string.
  std::string Testo(int x, int y) const {
    std::string t = rig.text_at(x, y, 79 - x);
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
  }
  // The rows (0..) on which the "-->" marker of a software table stands.
  std::vector<int> Marcatori() const {
    // Collects every marked row instead of stopping at the first, so a marker left behind after a
    // move makes the comparison fail.
    std::vector<int> righe;
    for (int y = PRIMA_RIGA_SOFTWARE; y < 24; ++y)
      if (rig.text_at(3, y, 3) == "-->") righe.push_back(y - PRIMA_RIGA_SOFTWARE);
    return righe;
  }

  // What the test's menu did: every action and wait, with the row, in order.
  struct Chiamata {
    char tipo;  // 'a' action, 'w' wait
    int riga;
    bool operator==(const Chiamata&) const = default;
  };
  static inline std::vector<Chiamata> chiamate;
  static inline Esito esito = Esito::Ridisegna;
  // The initial -1 matches no row, because rows arrive as unsigned bytes; the wait then never ends
  // the menu.
  static inline int ferma_su = -1;  // the row on which the wait ends the menu
  static Esito Azione(std::uint8_t riga) {
    chiamate.push_back({'a', riga});
    // Something for the next redraw to wipe out.
    gotoxy(30, 3);
    cprintf("%s", "SEGNO");
    // The result set by the test decides what the loop does next: redraw, leave the screen alone
    // or end.
    return esito;
  }
  static std::int16_t Attesa(std::uint8_t riga) {
    chiamate.push_back({'w', riga});
    return riga == ferma_su ? 1 : 0;
  }

  std::int16_t Ciclo() {
    const MenuParametri m{MENU_CROCIERA, 7, PRIMA_RIGA_SOFTWARE, COLONNA_SOFTWARE, Azione, Attesa};
    // Starts at -1 so that a loop that never returned cannot pass for one that gave 0 or 1.
    std::int16_t r = -1;
    EXPECT_EQ(rig.run([&] { r = CicloMenuParametri(m); }), std::nullopt);
    return r;
  }

  harness::Rig rig;
};

TEST_F(MenuDiProva, EnterRunsTheRowsActionAndTheRowStaysCurrent) {
  // Seven keys give seven waits: down, down, Enter, Enter, up, Enter, Esc. Each Enter adds an
  // action on the row current at that moment, which makes ten entries in the log.
  harness::Tastiera(rig).giu(2).invio().invio().su().invio().esc();
  EXPECT_EQ(Ciclo(), 0);
  // The wait runs before every key, the arrows' too.
  const std::vector<Chiamata> attese = {{'w', 0}, {'w', 1}, {'w', 2}, {'a', 2}, {'w', 2},
                                        {'a', 2}, {'w', 2}, {'w', 1}, {'a', 1}, {'w', 1}};
  EXPECT_EQ(chiamate, attese);
  // Drawn again after the last action.
  EXPECT_NE(rig.row(2).find(testi->software.titolo_crociera.s), std::string::npos);
  // The action wrote SEGNO here, so blanks prove that the redraw came after it.
  EXPECT_EQ(rig.text_at(30, 3, 5), "     ");
  EXPECT_EQ(Marcatori(), std::vector<int>{1});
  EXPECT_EQ(rig.attr(3, PRIMA_RIGA_SOFTWARE + 1), verde_chiaro);
  EXPECT_TRUE(rig.ecu().requests().empty());  // the loop itself never talks to the ECU
}

TEST_F(MenuDiProva, AnActionThatChangedNothingLeavesTheScreenAsItIs) {
  esito = Esito::Intatto;
  harness::Tastiera(rig).giu().invio().esc();
  EXPECT_EQ(Ciclo(), 0);
  EXPECT_EQ(rig.text_at(30, 3, 5), "SEGNO");
}

TEST_F(MenuDiProva, AnActionThatEndsTheMenuEndsItAtOnce) {
  esito = Esito::Fine;
  // No Esc is queued: the loop has to end on the action's result alone, without a further wait or
  // key.
  harness::Tastiera(rig).invio();
  EXPECT_EQ(Ciclo(), 1);
  EXPECT_EQ(chiamate, (std::vector<Chiamata>{{'w', 0}, {'a', 0}}));
  EXPECT_TRUE(rig.keys().empty());
}

TEST_F(MenuDiProva, AWaitThatGivesUpEndsTheMenuAlsoAfterTheMarkerMoved) {
  ferma_su = 2;
  // Both keys are used up before row 2 is reached; the wait there returns 1 and the loop ends
  // without asking for a third.
  harness::Tastiera(rig).giu(2);
  EXPECT_EQ(Ciclo(), 1);
  EXPECT_EQ(chiamate, (std::vector<Chiamata>{{'w', 0}, {'w', 1}, {'w', 2}}));
  EXPECT_TRUE(rig.keys().empty());
}

TEST_F(MenuDiProva, TheSpaceBarOpensTheLiveViewAndComesBackOnTheSameRow) {
  // The 'x' is taken by the live view and Esc by the menu. That is why row 3 is waited on just
  // twice, once before the space bar and once after the return.
  harness::Tastiera(rig).giu(3).spazio().tasto('x').esc();
  EXPECT_EQ(Ciclo(), 0);
  const auto& richieste = rig.ecu().requests();
  EXPECT_TRUE(std::any_of(richieste.begin(), richieste.end(), [](const auto& r) { return r.opcode == 11; }))
      << "the live view ran";
  EXPECT_EQ(chiamate, (std::vector<Chiamata>{{'w', 0}, {'w', 1}, {'w', 2}, {'w', 3}, {'w', 3}}));
  EXPECT_NE(rig.row(2).find(testi->software.titolo_crociera.s), std::string::npos);
  EXPECT_EQ(Marcatori(), std::vector<int>{3});
}

TEST_F(MenuDiProva, TheValueScreenShowsTitlePromptAndFieldAndGivesTheNumber) {
  harness::Tastiera(rig).testo("2.5\r");
  // Both start values differ from the expected results, so an untouched output shows up.
  float numero = -1;
  std::uint8_t r = 9;
  rig.run([&] { r = SchermoValore("TITOLO", giallo, testi->immettere_0_5_v, 1, 0, numero); });
  EXPECT_EQ(r, 0);
  EXPECT_FLOAT_EQ(numero, 2.5f);
  EXPECT_EQ(rig.text_at(37, 3, 6), "TITOLO");
  EXPECT_EQ(rig.attr(37, 3), giallo);
  EXPECT_EQ(Testo(10, 8), "IMMETTERE UN VALORE [0 - 5 V]");
  EXPECT_EQ(rig.attr(10, 8), bianco);
  EXPECT_EQ(rig.text_at(14, 10, 3), "2.5");
  EXPECT_EQ(rig.ch(1, 1), 218);  // framed
}

TEST_F(MenuDiProva, TheValueScreenGivesNothingForEscOrAnEmptyField) {
  // The first case types digits and then abandons them with Esc; the second confirms a field with
  // nothing in it. Both must return 1 and leave the number unwritten.
  for (const char* tasti : {"12\x1b", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(tasti));
    harness::Tastiera(rig).testo(tasti);
    float numero = -1;
    std::uint8_t r = 0;
    rig.run([&] { r = SchermoValore("T", rosso_chiaro, testi->immettere_0_255, 0, 0, numero); });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(numero, -1);
  }
}

TEST_F(MenuDiProva, TheSignedPositionScreenTakesAMinusSign) {
  harness::Tastiera(rig).testo("-5\r");
  std::uint8_t byte = 0;
  std::uint8_t r = 9;
  rig.run([&] { r = SchermoPosizioneConSegno("T", byte); });
  EXPECT_EQ(r, 0);
  // Sign and magnitude: 128 for the minus sign plus 5.
  EXPECT_EQ(byte, 133);
  EXPECT_EQ(Testo(10, 8), "IMMETTERE UN VALORE  [-100 - +100]");
}

// Where one layout is expected to put its parts: the heading row, the row of option 0 and the
// marker column. Option text begins four columns right of the marker.
struct Disposizione {
  const char* nome;
  DisposizioneScelta d;
  int riga_intestazione, prima_opzione, colonna_marcatore;
};

class SceltaDiProva : public MenuDiProva, public ::testing::WithParamInterface<Disposizione> {};

TEST_P(SceltaDiProva, DrawsTheListAndStartsOnTheCurrentOption) {
  const Disposizione& p = GetParam();
  const Catalogo& t = *testi;
  // The space bar does nothing here; the marker starts on option 2 and moves down to 3.
  harness::Tastiera(rig).spazio().giu().invio();
  std::int16_t scelta = -2;
  // Options count from 0, so starting on 2 and going down once returns 3.
  rig.run([&] { scelta = SceltaOpzione(t.menu_vettura[3], t.scelte_tps, 2, p.d); });
  EXPECT_EQ(scelta, 3);
  EXPECT_EQ(Testo(36, 3), "TIPO TPS");
  EXPECT_EQ(rig.attr(36, 3), rosso_chiaro);
  EXPECT_EQ(Testo(10, p.riga_intestazione), "POSSIBILE SCELTA");
  EXPECT_EQ(rig.attr(10, p.riga_intestazione), giallo);
  for (int k = 0; k < 6; ++k) {
    // Twenty columns are read and cut to the option's own length, which keeps the blanks after a
    // shorter text out of the comparison.
    EXPECT_EQ(rig.text_at(p.colonna_marcatore + 4, p.prima_opzione + k, 20)
                  .substr(0, std::string(t.scelte_tps[k]).size()),
              t.scelte_tps[k].s);
    EXPECT_EQ(rig.attr(p.colonna_marcatore + 4, p.prima_opzione + k), bianco);
  }
  EXPECT_EQ(rig.text_at(p.colonna_marcatore, p.prima_opzione + 3, 3), "-->");
  // The row the marker started on must be blank again; with the first option on row 8 it moves
  // from row 10 to row 11.
  EXPECT_EQ(rig.text_at(p.colonna_marcatore, p.prima_opzione + 2, 3), "   ");
  EXPECT_TRUE(rig.tones().empty());
}

TEST_P(SceltaDiProva, EscGivesNoOptionAndAStartBeyondTheListStartsOnTheFirst) {
  const Disposizione& p = GetParam();
  harness::Tastiera(rig).esc();
  std::int16_t scelta = -2;
  // Start index 7 lies past the end of this list.
  rig.run([&] { scelta = SceltaOpzione("T", testi->scelte_guida, 7, p.d); });
  EXPECT_EQ(scelta, SCELTA_ANNULLATA);
  EXPECT_EQ(rig.text_at(p.colonna_marcatore, p.prima_opzione, 3), "-->");
}

// The third layout is built by hand from a row and a column: text at column 16 puts the marker at
// 12.
INSTANTIATE_TEST_SUITE_P(Disposizioni, SceltaDiProva,
                         ::testing::Values(Disposizione{"vehicle", SCELTA_VETTURA, 6, 8, 7},
                                           Disposizione{"software", SCELTA_SOFTWARE, 8, 10, 7},
                                           Disposizione{"margins", DisposizioneScelta{6, 16}, 6, 8, 12}),
                         [](const ::testing::TestParamInfo<Disposizione>& caso) {
                           return std::string(caso.param.nome);
                         });

// The command-12 frames the ECU received, as their parameter bytes.
std::vector<std::uint8_t> Gruppi(harness::Rig& rig) {
  // Keeps the order of sending, so {1, 0} reads as opened and then closed. at() throws if such a
  // frame carries no parameter.
  std::vector<std::uint8_t> g;
  for (const auto& r : rig.ecu().requests())
    if (r.opcode == 12) g.push_back(r.args.at(0));
  return g;
}

TEST_F(MenuDiProva, AGroupWrapsItsWritesBetweenOpeningAndClosing) {
  std::int16_t r = 9;
  // SendDato puts the value 40 at address 200, as the memory check below confirms.
  rig.run([&] { r = InGruppo([] { return SendDato(40, 200); }); });
  EXPECT_EQ(r, 0);
  const auto& req = rig.ecu().requests();
  // Must be an ASSERT: the lines below index three requests.
  ASSERT_EQ(req.size(), 3u);
  EXPECT_EQ(req[0].opcode, 12);
  EXPECT_EQ(req[0].args, (std::vector<std::uint8_t>{1}));
  EXPECT_EQ(req[1].opcode, 8);
  EXPECT_EQ(req[2].args, (std::vector<std::uint8_t>{0}));
  EXPECT_EQ(rig.ecu().memory().data(200), 40);
  EXPECT_FALSE(rig.ecu().model().group_open());
}

TEST_F(MenuDiProva, AFailedWriteStillClosesTheGroupAndAFailedOpeningSendsNothingMore) {
  std::int16_t r = 0;
  // This callback sends nothing and just reports failure, leaving only the two group frames in the
  // log.
  rig.run([&] { r = InGruppo([] { return std::int16_t{1}; }); });
  EXPECT_EQ(r, 1);
  EXPECT_EQ(Gruppi(rig), (std::vector<std::uint8_t>{1, 0}));
  EXPECT_FALSE(rig.ecu().model().group_open());

  // A key waiting makes the opening fail; the writes never run.
  rig.ecu().clear_log();
  rig.keys().press('x');
  bool scritto = false;
  rig.run([&] {
    r = InGruppo([&] {
      scritto = true;
      return std::int16_t{0};
    });
  });
  EXPECT_EQ(r, 1);
  EXPECT_FALSE(scritto);
  // The opening frame did go out, but no closing 0 follows a failed opening.
  EXPECT_EQ(Gruppi(rig), (std::vector<std::uint8_t>{1}));
}

}  // namespace
