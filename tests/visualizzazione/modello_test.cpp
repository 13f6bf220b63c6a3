// The live view against the simulator's ECU model, whose engine runs on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "configurator/conversioni.h"
#include "configurator/protocollo.h"
#include "configurator/visualizzazione.h"
#include "harness/rig.h"

namespace {

constexpr platform::Micros secondo = 1'000'000;

// Runs the view against the model and rebuilds from the ECU's exchange log what the screen should
// hold.
class Modello : public ::testing::Test {
 protected:
  Modello() {
    // This buffer is global and outlives a test, so it is zeroed to keep one test's values out of
    // the next.
    std::fill(std::begin(buffer_dati_old), std::end(buffer_dati_old), std::uint8_t{0});
    rig.connect();
  }

  // Runs the view until a key pressed `durata` from now.
  void Guarda(platform::Micros durata) {
    // With the log cleared, FrameDisegnati sees this run alone. The key is queued before the run
    // because the run lasts until the view ends.
    rig.ecu().clear_log();
    rig.keys().at(rig.now() + durata, ' ');
    ASSERT_EQ(rig.run(VisualizzazioneParametri), std::nullopt);
  }

  // The data bytes of the live frames the view drew: those followed by its setting read.
  std::vector<std::vector<std::uint8_t>> FrameDisegnati() const {
    std::vector<std::vector<std::uint8_t>> frame;
    const auto& scambi = const_cast<harness::Rig&>(rig).ecu().exchanges();
    // Written as k + 1 < size, the condition also holds good for an empty log, where size - 1
    // would wrap. A rejected frame is followed by another live request, so the opcode pair 11, 4
    // leaves it out.
    for (std::size_t k = 0; k + 1 < scambi.size(); ++k) {
      if (scambi[k].request.opcode != 11 || scambi[k + 1].request.opcode != 4) continue;
      const auto& r = scambi[k].reply;
      // Drops the status byte in front and the checksum at the end: a reply of 10 bytes gives 8.
      frame.emplace_back(r.begin() + 1, r.end() - 1);
    }
    return frame;
  }

  std::string Valore(int riga) const {
    std::string testo = rig.text_at(46, 7 + 2 * riga, 14);
    // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the result is an
    // empty string.
    testo.erase(testo.find_last_not_of(' ') + 1);
    return testo;
  }

  harness::Rig rig;
};

TEST_F(Modello, TheViewFollowsTheEngineAndRedrawsEachValueOnlyWhenItChanges) {
  const auto scritture = [&](int riga) {
    const int y = 7 + 2 * riga;
    // A value fills columns 46 to 59. Column 60 is written just by clearing the screen, so the
    // difference counts the drawings of the value.
    return rig.screen().writes(59, y) - rig.screen().writes(60, y);
  };
  Guarda(3 * secondo);
  const auto frame = FrameDisegnati();
  ASSERT_GT(frame.size(), 30u) << "the view keeps up with the ECU";
  for (const auto& f : frame) ASSERT_EQ(f.size(), 8u) << "the own customer code gives eight data bytes";

  for (int riga = 0; riga < 6; ++riga) {
    // Starts at 1 for the first frame, which draws every row. Data bytes 0 to 5 belong to rows 0
    // to 5, so `riga` indexes both.
    unsigned cambi = 1;
    for (std::size_t k = 1; k < frame.size(); ++k) cambi += frame[k][riga] != frame[k - 1][riga];
    EXPECT_EQ(scritture(riga), cambi) << "row " << riga;
  }
  const auto& ultimo = frame.back();
  const std::uint8_t accensione = rig.ecu().memory().setting(4);
  EXPECT_EQ(Valore(0), std::to_string(ConversioneGiri(ultimo[0], accensione)) + " RPM");
  EXPECT_EQ(Valore(4), std::to_string(ultimo[4]));
  EXPECT_TRUE(rig.keys().empty());
}

TEST_F(Modello, TheValuesMoveAsTheDriveCycleGoesOn) {
  std::vector<std::string> giri, tps;
  for (int volta = 0; volta < 4; ++volta) {
    Guarda(7 * secondo);  // a quarter of the drive cycle each time
    giri.push_back(Valore(0));
    tps.push_back(Valore(2));
  }
  // std::unique merges only equal neighbours, so the sort makes the count below the number of
  // distinct values.
  std::sort(giri.begin(), giri.end());
  std::sort(tps.begin(), tps.end());
  EXPECT_GT(std::unique(giri.begin(), giri.end()) - giri.begin(), 1) << "the engine speed never moved";
  EXPECT_GT(std::unique(tps.begin(), tps.end()) - tps.begin(), 1) << "the throttle never moved";
}

}  // namespace
