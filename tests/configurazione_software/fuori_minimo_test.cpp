// The cruise menu's rows: the reference written twice with the references' limit, the
// stepping times, the travel limits and the position taken when idle ends.
#include <string>
#include <vector>

#include "configurator/configurazione_fuori_minimo.h"
#include "software_di_prova.h"

namespace {

using namespace software_di_prova;

// Walks the cruise menu with scripted keys and compares the writes sent to the ECU and the text
// left on the row with each case. Volts become counts at about 51 per volt, so 0.7 V is 36, and
// row 0 writes that count to data 200 and 201. Data 198 then gets the larger of the cruise and
// idle references plus 2, held at 255: with idle 40 it is 42, with idle 30 it is 38. Row 7 codes a
// negative position as 128 plus its size, so -100 is 228, and 127 means switched off.
class RigaCrociera : public SoftwareDiProva, public ::testing::WithParamInterface<CasoRiga> {};

// Values one column left of the other tables.
TEST_P(RigaCrociera, SendsAndShows) { ProvaRiga(ConfigurazioneFuoriMinimo, 60, GetParam()); }

// The factory ECU: idle reference 23, the idle-exit position at -5 (133).
INSTANTIATE_TEST_SUITE_P(
    Righe, RigaCrociera,
    ::testing::Values(CasoRiga{"r0_idle_40",
                               0,
                               {{199, 40}},
                               {},
                               "0.7\r",
                               {Apre(), Dato(200, 36), Dato(201, 36), Dato(198, 42), Chiude()},
                               "0.7 V"},
                      CasoRiga{"r0_idle_30",
                               0,
                               {{199, 30}},
                               {},
                               "0.7\r",
                               {Apre(), Dato(200, 36), Dato(201, 36), Dato(198, 38), Chiude()},
                               "0.7 V"},
                      CasoRiga{"r0_at_least_26",
                               0,
                               {},
                               {},
                               "0.1\r",
                               {Apre(), Dato(200, 26), Dato(201, 26), Dato(198, 28), Chiude()},
                               "0.51 V"},
                      CasoRiga{"r0_held_at_255",
                               0,
                               {{199, 254}},
                               {},
                               "6\r",
                               {Apre(), Dato(200, 255), Dato(201, 255), Dato(198, 255), Chiude()},
                               "5 V"},
                      CasoRiga{"r0_left", 0, {}, {}, "\x1b", {}, "0.45 V"},
                      CasoRiga{"r1_0_is_2", 1, {}, {}, "0\r", {Dato(177, 2)}, "2 msec"},
                      CasoRiga{"r2_1_is_2", 2, {}, {}, "1\r", {Dato(178, 2)}, "2 msec"},
                      CasoRiga{"r2_300_is_255", 2, {}, {}, "300\r", {Dato(178, 255)}, "255 msec"},
                      CasoRiga{"r3_steps", 3, {}, {}, "12\r", {Dato(210, 12)}, "12"},
                      CasoRiga{"r4_takes_0", 4, {}, {}, "0\r", {Dato(209, 0)}, "0 msec"},
                      CasoRiga{"r4_300_is_255", 4, {}, {}, "300\r", {Dato(209, 255)}, "255 msec"},
                      CasoRiga{"r5_steps", 5, {}, {}, "300\r", {Dato(188, 255)}, "255"},
                      CasoRiga{"r6_steps", 6, {}, {}, "40\r", {Dato(189, 40)}, "40"},
                      CasoRiga{"r7_switched_off", 7, {}, {}, "", {Dato(183, 127)}, "DISINSERITO"},
                      CasoRiga{"r7_minus_100", 7, {{183, 127}}, {}, "-100\r", {Dato(183, 228)}, "-100"},
                      CasoRiga{"r7_plus_7", 7, {{183, 127}}, {}, "7\r", {Dato(183, 7)}, "7"},
                      CasoRiga{"r7_left", 7, {{183, 127}}, {}, "\x1b", {}, "DISINSERITO"}),
    [](const auto& p) { return std::string(p.param.nome); });

// Row 7 answers ENTER according to what it holds. The factory position is -5, so the first ENTER
// switches the row off without asking for a value; the second finds it off and opens the entry.
TEST_F(SoftwareDiProva, CruiseChangingAPositionTakesTwoEnters) {
  Tasti().giu(7).invio().invio().testo("-20\r").esc();
  EXPECT_EQ(Esegui(ConfigurazioneFuoriMinimo), 0);
  // Both writes must appear, in this order: 127 from the first ENTER, then 128 + 20 = 148 for the
  // -20 typed. A menu that went straight to the entry would lack the first.
  EXPECT_EQ(Scritture(), (std::vector<Frame>{Dato(183, 127), Dato(183, 148)}));
  // The ECU's memory must hold the second write, not the switched-off mark that preceded it, and
  // the row must show the same position with its sign.
  EXPECT_EQ(memoria().data(183), 148);
  EXPECT_EQ(TestoDa(60, 13), "-20");
}

}  // namespace
