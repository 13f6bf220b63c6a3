// The lambda and TPS indicators drawn when the ECU gave the build's own customer code.
#include <set>
#include <utility>
#include <vector>

#include "configurator/visualizzazione.h"
#include "vista_di_prova.h"

namespace {

using Cella = std::pair<int, int>;  // column, row of the first of the two cells

// The lit cell of each state: lambda bottom to top for 0..2, TPS left to right for 0..3.
const Cella celle_lambda[] = {{66, 15}, {66, 12}, {66, 9}};
// Background (high four bits) and foreground (low four) are the same colour, so a lit cell is a
// solid block: green, brown, red from state 0 up.
const std::uint8_t attributi_lambda[] = {0x22, 0x66, 0x44};
const Cella celle_tps[] = {{17, 21}, {21, 21}, {25, 21}, {29, 21}};
// State 0 is light grey here, and the three lambda colours follow for states 1 to 3.
const std::uint8_t attributi_tps[] = {0x77, 0x22, 0x66, 0x44};

// Compares the whole screen with the cells a pair of states should light, so a stray or leftover
// lit cell fails a test just as a missing one does.
class Spie : public VistaDiProva {
 protected:
  // Every cell with a coloured background: the lit indicator cells and nothing else.
  std::set<Cella> CelleColorate() const {
    std::set<Cella> celle;
    for (int y = 1; y <= 25; ++y)
      for (int x = 1; x <= 80; ++x)
        if ((rig->attr(x, y) & 0xF0) != 0) celle.insert({x, y});
    return celle;
  }

  // Checks the character and colour of each cell that should be lit and returns those cells for
  // comparison with CelleColorate. Lambda 1 gives (66,12) and (67,12). A state past the last cell,
  // lambda 3 or TPS 4 and up, adds nothing, and its attribute is ignored.
  std::set<Cella> Accese(std::uint8_t lambda, std::uint8_t tps, std::uint8_t attr_lambda = 0,
                         std::uint8_t attr_tps = 0) const {
    std::set<Cella> celle;
    auto accendi = [&](Cella c, std::uint8_t attr) {
      for (int dx = 0; dx < 2; ++dx) {
        EXPECT_EQ(rig->ch(c.first + dx, c.second), ' ');
        EXPECT_EQ(rig->attr(c.first + dx, c.second), attr) << c.first + dx << "," << c.second;
        celle.insert({c.first + dx, c.second});
      }
    };
    if (lambda < 3) accendi(celle_lambda[lambda], attr_lambda);
    if (tps < 4) accendi(celle_tps[tps], attr_tps);
    return celle;
  }

  // The yellow boxes the indicators sit in, with their labels.
  void CornicePresente() const {
    // Each box is three rows high, so the tops at 8, 11 and 14 put the inner rows at 9, 12 and 15,
    // where the lambda cells are. The two inner cells are left out here because their look depends
    // on the state.
    for (int y : {8, 11, 14}) {
      EXPECT_EQ(rig->text_at(65, y, 4), "+--+");
      EXPECT_EQ(rig->text_at(65, y + 1, 4).front(), '|');
      EXPECT_EQ(rig->text_at(65, y + 1, 4).back(), '|');
      EXPECT_EQ(rig->text_at(65, y + 2, 4), "+--+");
      EXPECT_EQ(rig->attr(65, y), giallo);
    }
    // The boxes are four columns wide and stand side by side; the one at 16 encloses the cells at
    // 17 and 18.
    for (int x : {16, 20, 24, 28}) {
      EXPECT_EQ(rig->text_at(x, 20, 4), "+--+");
      EXPECT_EQ(rig->text_at(x, 21, 1), "|");
      EXPECT_EQ(rig->text_at(x + 3, 21, 1), "|");
      EXPECT_EQ(rig->text_at(x, 22, 4), "+--+");
    }
    EXPECT_EQ(rig->text_at(64, 7, 6), "LAMBDA");
    EXPECT_EQ(rig->attr(64, 7), 0x0C);
    EXPECT_EQ(rig->text_at(11, 21, 3), "TPS");
    EXPECT_EQ(rig->attr(11, 21), 0x0C);
  }

  // Queues one frame for each pair of states, with the six values held constant so that only the
  // indicators change, then runs the view until the queue is used up.
  void Mostra(const std::vector<std::pair<std::uint8_t, std::uint8_t>>& stati) {
    for (auto [lambda, tps] : stati) ecu.Frame({39, 51, 128, 32, 100, 50, lambda, tps});
    Apri();
  }
};

TEST_F(Spie, EachStateLightsItsCellInItsColour) {
  for (std::uint8_t s = 0; s < 4; ++s) {
    SCOPED_TRACE(int{s});
    Avvia();
    // Lambda has three states and TPS four, so the last round pairs TPS 3 with lambda 0.
    const std::uint8_t lambda = s % 3;
    Mostra({{lambda, s}});
    EXPECT_EQ(CelleColorate(), Accese(lambda, s, attributi_lambda[lambda], attributi_tps[s]));
    CornicePresente();
  }
}

TEST_F(Spie, AChangeOfStateErasesTheOldCell) {
  Avvia();
  // Both indicators move up and then back down, so a cell left lit in either direction would show
  // as an extra one.
  Mostra({{0, 0}, {2, 3}, {1, 1}});
  EXPECT_EQ(CelleColorate(), Accese(1, 1, attributi_lambda[1], attributi_tps[1]));
  CornicePresente();
}

TEST_F(Spie, AStateWithoutACellLightsNothingAndCorruptsNothing) {
  // 3 and 4 are the first states past the cells, 255 the largest a byte holds. The middle cases
  // must also put out the cells lit before, and the last must light cells again after a bad state.
  const std::vector<std::pair<std::uint8_t, std::uint8_t>> casi[] = {
      {{3, 4}},
      {{1, 2}, {3, 4}},
      {{1, 2}, {255, 255}},
      {{2, 0}, {200, 9}, {0, 3}},
  };
  for (const auto& stati : casi) {
    SCOPED_TRACE(testing::Message() << "last states " << int{stati.back().first} << ", "
                                    << int{stati.back().second});
    Avvia();
    Mostra(stati);
    auto [lambda, tps] = stati.back();
    // For a state without a cell the attribute passed is 0, and Accese expects no lit cell for
    // that indicator.
    EXPECT_EQ(CelleColorate(), Accese(lambda, tps, lambda < 3 ? attributi_lambda[lambda % 3] : 0,
                                      tps < 4 ? attributi_tps[tps % 4] : 0));
    CornicePresente();
    for (int riga = 0; riga < 6; ++riga) EXPECT_FALSE(Valore(riga).empty()) << riga;
    // The current text attribute must be back to white on black, whatever the states were.
    EXPECT_EQ(rig->screen().attribute(), 0x0F);
  }
}

TEST_F(Spie, TheUniversalCodeReadsTheShortFrameAndDrawsNoIndicators) {
  Avvia(CodiceUniversale());
  // Seven data bytes each: the lambda state is there but no TPS state. Even a lambda state that
  // has a cell, 2 or 0, must light nothing.
  ecu.Frame({39, 51, 128, 32, 100, 50, 2}).Frame({40, 51, 128, 32, 100, 50, 0});
  Apri();
  EXPECT_EQ(Valore(0), "2900 RPM") << "both seven-byte frames were taken";
  EXPECT_EQ(CelleColorate(), std::set<Cella>{});
  EXPECT_EQ(rig->text_at(60, 7, 19), std::string(19, ' '));
  // Columns 61 to 70 take in the lambda boxes at 65 to 68, so neither frames nor cells may appear
  // there.
  for (int y = 8; y <= 22; ++y) EXPECT_EQ(rig->text_at(61, y, 10), std::string(10, ' ')) << y;
  EXPECT_EQ(rig->text_at(11, 21, 20), std::string(20, ' '));
}

}  // namespace
