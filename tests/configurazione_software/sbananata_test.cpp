// The maximum-power menu: its rows, the dependent rows, the two choices of row 5 and the
// open loop, and the live refresh of the threshold in use.
#include <string>
#include <vector>

#include "configurator/configurazione_sbananata.h"
#include "configurator/tabella_settaggi.h"
#include "platform/memory_console.h"
#include "software_di_prova.h"

namespace {

using namespace software_di_prova;

class RigaPotenza : public SoftwareDiProva, public ::testing::WithParamInterface<CasoRiga> {};

TEST_P(RigaPotenza, SendsAndShows) { ProvaRiga(ConfigurazioneSbananata, 61, GetParam()); }

// The factory ECU: standard management, no fixed threshold, full load not assumed, TPS
// type 0, hysteresis 10, four cylinders, open loop off.
INSTANTIATE_TEST_SUITE_P(
    Righe, RigaPotenza,
    ::testing::Values(CasoRiga{"r0_on", 0, {}, {}, "", {Settaggio(9, 1)}, "MASSIMA POTENZA"},
                      CasoRiga{"r0_off", 0, {}, {{9, 3}}, "", {Settaggio(9, 0)}, "STANDARD"},
                      // Row 1: 25 to 92 counts.
                      CasoRiga{"r1_0_3_volt_is_25", 1, {}, {}, "0.3\r", {Dato(202, 25)}, "0.49 V"},
                      CasoRiga{"r1_2_volt_is_92", 1, {}, {}, "2\r", {Dato(202, 92)}, "1.8 V"},
                      CasoRiga{"r1_1_volt", 1, {}, {}, "1\r", {Dato(202, 51)}, "1 V"},
                      // Rows 2 to 4 count only at maximum power.
                      CasoRiga{"r2_standard", 2, {}, {}, "", {}, "------"},
                      CasoRiga{"r2_300_is_255", 2, {}, {{9, 1}}, "300\r", {Dato(214, 255)}, "255"},
                      CasoRiga{"r3_standard", 3, {}, {}, "", {}, "------"},
                      CasoRiga{"r3_5_1", 3, {}, {{9, 1}}, "5.1\r", {Dato(212, 254)}, "5.1 sec"},
                      CasoRiga{"r3_5_11", 3, {}, {{9, 1}}, "5.11\r", {Dato(212, 255)}, "5.1 sec"},
                      CasoRiga{"r3_0_01", 3, {}, {{9, 1}}, "0.01\r", {Dato(212, 1)}, "0.02 sec"},
                      CasoRiga{"r3_0_04", 3, {}, {{9, 1}}, "0.04\r", {Dato(212, 1)}, "0.02 sec"},
                      CasoRiga{"r3_0", 3, {}, {{9, 1}}, "0\r", {Dato(212, 1)}, "0.02 sec"},
                      CasoRiga{"r3_1", 3, {}, {{9, 1}}, "1\r", {Dato(212, 50)}, "1 sec"},
                      CasoRiga{"r4_standard", 4, {}, {}, "", {}, "------"},
                      CasoRiga{"r4_steps", 4, {}, {{9, 1}}, "9\r", {Dato(211, 9)}, "9"},
                      // Row 5: the marker always starts on "STANDARD".
                      CasoRiga{"r5_standard",
                               5,
                               {},
                               {{7, 1}},
                               "\r",
                               {Apre(), Settaggio(10, 0), Settaggio(7, 0), Chiude()},
                               "STANDARD"},
                      CasoRiga{"r5_always",
                               5,
                               {},
                               {},
                               "\x1f\x1f\r",
                               {Apre(), Settaggio(10, 0), Settaggio(7, 1), Chiude()},
                               "SEMPRE POTENZA"},
                      CasoRiga{"r5_locked_type_1",
                               5,
                               {},
                               {{3, 1}},
                               "\x1f\r"
                               "1\r",
                               {Apre(), Settaggio(7, 0), Settaggio(10, 204), Chiude()},
                               "BLOCCATO"},
                      // A threshold whose byte is 0 is no fixed threshold to the ECU: the row
                      // shows what was sent.
                      CasoRiga{"r5_locked_at_0",
                               5,
                               {},
                               {{3, 4}},
                               "\x1f\r"
                               "0.1\r",
                               {Apre(), Settaggio(7, 0), Settaggio(10, 0), Chiude()},
                               "STANDARD"},
                      CasoRiga{"r5_locked_entry_left_then_list_left",
                               5,
                               {},
                               {{10, 0}},
                               "\x1f\r\x1b\x1b",
                               {Apre(), Settaggio(7, 0), Chiude()},
                               "BLOCCATO"},
                      CasoRiga{"r5_locked_entry_left_then_standard",
                               5,
                               {},
                               {},
                               "\x1f\r\x1b\r",
                               {Apre(), Settaggio(7, 0), Chiude(), Apre(), Settaggio(10, 0), Settaggio(7, 0),
                                Chiude()},
                               "STANDARD"},
                      CasoRiga{"r5_left", 5, {}, {{7, 1}}, "\x1b", {}, "SEMPRE POTENZA"},
                      // Row 6: the count with the + 0.5, in the TPS type's form, fixes the threshold.
                      CasoRiga{"r6_type_1", 6, {}, {{3, 1}}, "1\r", {Settaggio(10, 204)}, "1 V"},
                      CasoRiga{"r6_type_4", 6, {}, {{3, 4}}, "1\r", {Settaggio(10, 41)}, "1 V"},
                      CasoRiga{"r6_type_0", 6, {}, {}, "2\r", {Settaggio(10, 102)}, "2 V"},
                      CasoRiga{"r6_6_volt", 6, {}, {}, "6\r", {Settaggio(10, 255)}, "5 V"},
                      // Row 7: the ECU's period byte, 0 rpm giving 255.
                      CasoRiga{"r7_3000", 7, {}, {}, "3000\r", {Dato(213, 39)}, "3000 RPM"},
                      CasoRiga{"r7_0", 7, {}, {}, "0\r", {Dato(213, 255)}, "0 RPM"},
                      CasoRiga{"r7_500", 7, {}, {}, "500\r", {Dato(213, 234)}, "500 RPM"},
                      CasoRiga{"r7_100_is_255", 7, {}, {}, "100\r", {Dato(213, 255)}, "0 RPM"},
                      CasoRiga{"r7_eight_cylinders", 7, {}, {{4, 3}}, "3000\r", {Dato(213, 19)}, "3100 RPM"},
                      CasoRiga{"r8_1_is_2", 8, {}, {}, "1\r", {Dato(179, 2)}, "2 msec"},
                      CasoRiga{"r9_300_is_255", 9, {}, {}, "300\r", {Dato(180, 255)}, "255 msec"},
                      CasoRiga{"r10_0_is_2", 10, {}, {}, "0\r", {Dato(181, 2)}, "2 msec"},
                      // Rows 11 and 12: setting 6 holds the position while the open loop is on, 0 while off;
                      // a position is always sent.
                      CasoRiga{"r11_on_position_left", 11, {}, {}, "\x1b", {Settaggio(6, 100)}, "INSERITO"},
                      CasoRiga{"r11_on_position_empty", 11, {}, {}, "\r", {Settaggio(6, 100)}, "INSERITO"},
                      CasoRiga{"r11_on_position_30", 11, {}, {}, "30\r", {Settaggio(6, 30)}, "INSERITO"},
                      CasoRiga{"r11_off", 11, {}, {{6, 150}}, "", {Settaggio(6, 0)}, "DISINSERITO"},
                      CasoRiga{"r12_off", 12, {}, {}, "", {}, "------"},
                      CasoRiga{"r12_left_sends_100", 12, {}, {{6, 150}}, "\x1b", {Settaggio(6, 100)}, "100"},
                      CasoRiga{"r12_10_is_20", 12, {}, {{6, 150}}, "10\r", {Settaggio(6, 20)}, "20"},
                      CasoRiga{"r12_250_is_240", 12, {}, {{6, 150}}, "250\r", {Settaggio(6, 240)}, "240"}),
    [](const auto& p) { return std::string(p.param.nome); });

using Potenza = SoftwareDiProva;

TEST_F(Potenza, TheLeanTestRowsOpenWithMaximumPower) {
  Tasti().giu(2).invio().su(2).invio().giu(2).invio().testo("7\r").esc();
  EXPECT_EQ(Esegui(ConfigurazioneSbananata), 0);
  EXPECT_EQ(Scritture(), (std::vector<Frame>{Settaggio(9, 1), Dato(214, 7)}));
  EXPECT_EQ(TestoDa(61, 8), "7");
  EXPECT_EQ(TestoDa(61, 9), "1 sec") << "the factory wait, 50 x 20 ms";
}

TEST_F(Potenza, SwitchingTheOpenLoopOnAsksForRow12sPosition) {
  memoria().set_setting(6, 0);
  Tasti().giu(11).invio();
  EXPECT_THROW(rig().run([] { ConfigurazioneSbananata(); }), platform::KeysExhausted);
  EXPECT_EQ(TestoDa(24, 3), "POSIZIONE ATTUATORE IN OPEN LOOP");
  EXPECT_EQ(rig().attr(24, 3), 0x0C);
  EXPECT_EQ(TestoDa(10, 8), "IMMETTERE UN VALORE [20 - 240]");
}

TEST_F(Potenza, AfterALeftThresholdEntryTheListStaysOpenOnThatScreen) {
  Tasti().giu(5).invio().giu().invio().esc();
  EXPECT_THROW(rig().run([] { ConfigurazioneSbananata(); }), platform::KeysExhausted);
  // The threshold entry's screen, the options not drawn again, the marker back on the first.
  EXPECT_EQ(TestoDa(26, 3), "VALORE TPS PER INIZO POTENZA");
  EXPECT_EQ(TestoDa(10, 8), "IMMETTERE UN VALORE [0 - 5 V]");
  EXPECT_EQ(TestoDa(11, 10), "");
  EXPECT_EQ(rig().text_at(7, 10, 3), "-->");
  EXPECT_EQ(rig().attr(7, 10), 0x0A);
}

TEST_F(Potenza, TheListOfRow5) {
  memoria().set_setting(7, 1);
  Tasti().giu(5).invio();
  EXPECT_THROW(rig().run([] { ConfigurazioneSbananata(); }), platform::KeysExhausted);
  EXPECT_EQ(TestoDa(26, 3), "TIPO GESTIONE TPS IN POTENZA");
  EXPECT_EQ(TestoDa(10, 8), "POSSIBILE SCELTA");
  EXPECT_EQ(rig().attr(10, 8), 0x0E);
  EXPECT_EQ(TestoDa(11, 10), "STANDARD");
  EXPECT_EQ(TestoDa(11, 11), "BLOCCATO");
  EXPECT_EQ(TestoDa(11, 12), "SEMPRE POTENZA");
  EXPECT_EQ(rig().attr(11, 12), 0x0F);
  EXPECT_EQ(rig().text_at(7, 10, 3), "-->") << "on STANDARD, not on the current choice";
}

// The live refresh, against a scripted ECU whose threshold in use moves as a test says.
class Aggiornamento : public SoftwareDiProva {
 protected:
  // Data 197 gives `valori` one after the other, then keeps the last.
  void Avvia(std::vector<std::uint8_t> valori) {
    valori_ = std::move(valori);
    ecu_.soglia = [this] {
      const std::uint8_t v = valori_[std::min(letture_, valori_.size() - 1)];
      ++letture_;
      return v;
    };
    AvviaFinta(ecu_);
  }
  // The times at which data 197 was asked for, the first read of the menu's entry included.
  std::vector<platform::Micros> Letture197() {
    std::vector<platform::Micros> t;
    for (const harness::Request& r : rig().peer().requests_with(7))
      if (r.bytes[1] == 197) t.push_back(r.first);
    return t;
  }
  // How often the maximum-power table has been drawn: each time clears its title's first
  // cell and writes it.
  std::uint32_t Disegni() const { return rig().screen().writes(25, 2) / 2; }

  CentralinaFinta ecu_;
  std::vector<std::uint8_t> valori_;
  std::size_t letture_ = 0;
};

TEST_F(Aggiornamento, ReadsAbout2SecondsApartAndRedrawsOnlyOnAChange) {
  // Entry, then the refresh: at once, then every 2000 passes of 1 ms.
  Avvia({100, 100, 100, 120, 120, 130});
  Tasti().dopo(11'000'000).esc();
  const std::uint32_t prima = Disegni();
  EXPECT_EQ(Esegui(ConfigurazioneSbananata), 0);
  const std::vector<platform::Micros> t = Letture197();
  ASSERT_GE(t.size(), 6u);
  for (std::size_t k = 2; k < t.size(); ++k) {
    EXPECT_GE(t[k] - t[k - 1], 2'000'000) << k;
    EXPECT_LT(t[k] - t[k - 1], 2'100'000) << k;
  }
  EXPECT_LT(t[1] - t[0], 200'000) << "the first pass reads at once";
  // The table on entry, then for 100 (nothing shown yet), 120 and 130.
  EXPECT_EQ(Disegni() - prima, 4u);
  EXPECT_EQ(TestoDa(61, 12), "2.5 V");
  EXPECT_EQ(rig().text_at(3, 6, 3), "-->");
}

TEST_F(Aggiornamento, StopsWhileTheThresholdIsFixedAndStartsAgainWithStandard) {
  Avvia({100});
  Tasti().giu(5).invio().giu().invio().testo("1\r").dopo(7'000'000).invio().invio().dopo(5'000'000).esc();
  Esegui(ConfigurazioneSbananata);
  const std::vector<Frame> frames = Frames();
  const auto fissata = std::find(frames.begin(), frames.end(), Settaggio(10, 51));
  const auto standard = std::find(frames.begin(), frames.end(), Settaggio(10, 0));
  ASSERT_NE(fissata, frames.end());
  ASSERT_NE(standard, frames.end());
  EXPECT_EQ(std::find(fissata, standard, LeggiDato(197)), standard) << "no refresh while locked";
  EXPECT_GE(std::count(standard, frames.end(), LeggiDato(197)), 2) << "about every 2 s again";
  EXPECT_EQ(TestoDa(61, 11), "STANDARD");
  // The threshold in use is shown again, though it is the one shown before the lock.
  EXPECT_EQ(TestoDa(61, 12), "2 V");
}

TEST_F(Aggiornamento, AKeyPressedDuringARefreshReadGoesToTheMenu) {
  Avvia({100});
  // On the second refresh read a down arrow arrives while the reply is awaited. Then ENTER
  // on the row it reached, ESC in that row's entry, and ESC.
  std::size_t letture = 0;
  platform::Micros freccia = 0;
  ecu_.silenzio = [&](const Frame& f) {
    if (f == LeggiDato(197) && ++letture == 3) {
      freccia = rig().now() + 100;
      rig().keys().extended_at(freccia, 80);
      rig()
          .keys()
          .at(rig().now() + 3'000'000, 13)
          .at(rig().now() + 4'000'000, 27)
          .at(rig().now() + 5'000'000, 27);
    }
    return false;
  };
  EXPECT_EQ(Esegui(ConfigurazioneSbananata), 0) << "the menu went on";
  EXPECT_EQ(rig().text_at(3, 7, 3), "-->") << "the arrow moved the marker";
  EXPECT_EQ(rig().text_at(3, 6, 3), "   ");
  EXPECT_TRUE(Scritture().empty());
  // The interrupted read is made on the refresh's next pass, once the arrow has moved the
  // marker (the read the key cut short ends after its pause of 100 ms), without a wait of 2 s.
  const std::vector<platform::Micros> t = Letture197();
  ASSERT_GE(t.size(), 4u);
  EXPECT_GT(t[3], freccia);
  EXPECT_LT(t[3] - freccia, 200'000);
}

// The marker moving over the rows does not stop the refresh: it keeps its rhythm of about
// 2 s, and the table follows the threshold in use with the marker where the user left it.
TEST_F(Aggiornamento, GoesOnWhileTheMarkerMoves) {
  Avvia({100, 100, 120, 120, 130});
  Tasti().dopo(3'000'000).giu().giu().dopo(6'000'000).esc();
  const platform::Micros mosso = rig().now() + 4'000'000;  // the second arrow
  EXPECT_EQ(Esegui(ConfigurazioneSbananata), 0);
  const std::vector<platform::Micros> t = Letture197();
  std::size_t dopo_le_frecce = 0;
  for (std::size_t k = 1; k < t.size(); ++k) {
    if (t[k] > mosso) ++dopo_le_frecce;
    if (k >= 2) {
      EXPECT_GE(t[k] - t[k - 1], 2'000'000) << k;
      EXPECT_LT(t[k] - t[k - 1], 2'100'000) << k;
    }
  }
  EXPECT_GE(dopo_le_frecce, 2u) << "read about every 2 s after the marker moved";
  EXPECT_EQ(TestoDa(61, 12), "2.5 V") << "the threshold in use last read, 130";
  EXPECT_EQ(rig().text_at(3, 8, 3), "-->");
  EXPECT_EQ(rig().text_at(3, 6, 3), "   ");
}

// A threshold whose byte comes out 0 releases it: row 5 shows the standard handling and the
// refresh runs again, row 6 following the threshold in use.
TEST_F(Aggiornamento, AThresholdSentAs0IsShownReleasedAndRefreshed) {
  ecu_.memoria.set_setting(3, 4);  // mono-Bosch TPS
  ecu_.memoria.set_data(193, 10);  // its hysteresis: 0.1 V is not above it
  Avvia({100});
  Tasti().giu(6).invio().testo("0.1\r").dopo(5'000'000).esc();
  EXPECT_EQ(Esegui(ConfigurazioneSbananata), 0);
  const std::vector<Frame> frames = Frames();
  const auto scritta = std::find(frames.begin(), frames.end(), Settaggio(10, 0));
  ASSERT_NE(scritta, frames.end());
  EXPECT_GE(std::count(scritta, frames.end(), LeggiDato(197)), 2) << "the refresh runs again";
  EXPECT_EQ(TestoDa(61, 11), "STANDARD");
  EXPECT_EQ(TestoDa(61, 12), "2.1 V") << "100 read, plus the hysteresis";
}

}  // namespace
