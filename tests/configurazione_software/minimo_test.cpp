// The idle menu's rows: what each typed value sends, the two toggles, the references'
// limit and the adjustment of data 195.
#include <string>
#include <vector>

#include "configurator/configurazione_minimo.h"
#include "configurator/tabella_settaggi.h"
#include "software_di_prova.h"

namespace {

using namespace software_di_prova;

// GoogleTest builds a new fixture object for each case, and its constructor a new rig, so the
// bytes one row writes cannot change what the next case starts from.
class RigaMinimo : public SoftwareDiProva, public ::testing::WithParamInterface<CasoRiga> {};

TEST_P(RigaMinimo, SendsAndShows) { ProvaRiga(ConfigurazioneMinimo, 61, GetParam()); }

// The factory ECU: cruise reference 23, TPS type 0, mono-Bosch hysteresis 10, data 195 at
// 15, the idle-entry position off (127).
INSTANTIATE_TEST_SUITE_P(
    Righe, RigaMinimo,
    ::testing::Values(
        // Row 0: at least 26 counts; data 198 follows the larger reference plus 2.
        CasoRiga{
            "r0_0_3_volt", 0, {}, {}, "0.3\r", {Apre(), Dato(199, 26), Dato(198, 28), Chiude()}, "0.51 V"},
        CasoRiga{"r0_1_volt", 0, {}, {}, "1\r", {Apre(), Dato(199, 51), Dato(198, 53), Chiude()}, "1 V"},
        CasoRiga{"r0_cruise_higher",
                 0,
                 {{200, 40}},
                 {},
                 "0.3\r",
                 {Apre(), Dato(199, 26), Dato(198, 42), Chiude()},
                 "0.51 V"},
        // Neither the reference nor the limit wraps round in the byte.
        CasoRiga{"r0_5_volt_held_at_255",
                 0,
                 {},
                 {},
                 "5\r",
                 {Apre(), Dato(199, 255), Dato(198, 255), Chiude()},
                 "5 V"},
        CasoRiga{"r0_limit_held_at_255",
                 0,
                 {{200, 254}},
                 {},
                 "1\r",
                 {Apre(), Dato(199, 51), Dato(198, 255), Chiude()},
                 "1 V"},
        CasoRiga{"r1_1_is_2", 1, {}, {}, "1\r", {Dato(174, 2)}, "2 msec"},
        CasoRiga{"r1_300_is_255", 1, {}, {}, "300\r", {Dato(174, 255)}, "255 msec"},
        CasoRiga{"r2_0_is_2", 2, {}, {}, "0\r", {Dato(175, 2)}, "2 msec"},
        CasoRiga{"r2_decimal_point_refused", 2, {}, {}, "1.5\r", {Dato(175, 15)}, "15 msec"},
        CasoRiga{"r3_300_is_255", 3, {}, {}, "300\r", {Dato(184, 255)}, "255"},
        CasoRiga{"r4_0", 4, {}, {}, "0\r", {Dato(187, 0)}, "0"},
        // Row 5: a position is switched off at once; off, ENTER asks for one.
        CasoRiga{"r5_switched_off", 5, {{182, 10}}, {}, "", {Dato(182, 127)}, "DISINSERITO"},
        CasoRiga{"r5_minus_5", 5, {}, {}, "-5\r", {Dato(182, 133)}, "-5"},
        CasoRiga{"r5_minus_0", 5, {}, {}, "-0\r", {Dato(182, 128)}, "-0"},
        CasoRiga{"r5_150_is_100", 5, {}, {}, "150\r", {Dato(182, 100)}, "100"},
        CasoRiga{"r5_left", 5, {}, {}, "\x1b", {}, "DISINSERITO"},
        // Row 6: the count without the + 0.5, in the TPS type's form.
        CasoRiga{"r6_type_0", 6, {}, {}, "2.5\r", {Settaggio(21, 128)}, "2.5 V"},
        CasoRiga{"r6_type_1", 6, {}, {{3, 1}}, "2.5\r", {Settaggio(21, 127)}, "2.5 V"},
        CasoRiga{"r6_type_3", 6, {}, {{3, 3}}, "2.5\r", {Settaggio(21, 127)}, "2.5 V"},
        CasoRiga{"r6_type_4", 6, {}, {{3, 4}}, "2.5\r", {Settaggio(21, 118)}, "2.5 V"},
        // A byte of 0 is no fixed minimum to the ECU: the row shows what was sent.
        CasoRiga{
            "r6_type_4_not_above_hysteresis", 6, {}, {{3, 4}}, "0.1\r", {Settaggio(21, 0)}, "DISINSERITO"},
        CasoRiga{"r6_type_1_9_volt", 6, {}, {{3, 1}}, "9\r", {Settaggio(21, 0)}, "DISINSERITO"},
        CasoRiga{"r6_released", 6, {}, {{21, 90}}, "", {Settaggio(21, 0)}, "DISINSERITO"},
        CasoRiga{"r6_left", 6, {}, {}, "\x1b", {}, "DISINSERITO"},
        // Row 7: a raise is added to data 195, a cut leaves it alone.
        CasoRiga{"r7_raised",
                 7,
                 {{195, 40}},
                 {},
                 "0.3\r",
                 {Apre(), Dato(194, 15), Dato(195, 45), Chiude()},
                 "0.29 V"},
        CasoRiga{
            "r7_cut", 7, {{194, 15}, {195, 40}}, {}, "0.2\r", {Apre(), Dato(194, 10), Chiude()}, "0.2 V"},
        CasoRiga{"r7_same", 7, {}, {}, "0.2\r", {Apre(), Dato(194, 10), Chiude()}, "0.2 V"},
        CasoRiga{
            "r7_0_6_is_25", 7, {}, {}, "0.6\r", {Apre(), Dato(194, 25), Dato(195, 30), Chiude()}, "0.49 V"},
        CasoRiga{"r7_195_held_at_255",
                 7,
                 {{195, 250}},
                 {},
                 "0.5\r",
                 {Apre(), Dato(194, 25), Dato(195, 255), Chiude()},
                 "0.49 V"},
        CasoRiga{"r7_left", 7, {}, {}, "\x1b", {}, "0.2 V"},
        CasoRiga{"r8_2_5_volt", 8, {}, {}, "2.5\r", {Dato(193, 128)}, "2.5 V"},
        CasoRiga{"r8_3_volt_is_128", 8, {}, {}, "3\r", {Dato(193, 128)}, "2.5 V"},
        CasoRiga{"r8_empty", 8, {}, {}, "\r", {}, "0.2 V"}),
    [](const auto& p) { return std::string(p.param.nome); });

using GuastoMinimo = SoftwareDiProva;

// Row 7 sends data 194 before it reads data 195, so a failed read leaves the new reference in
// place and must only suppress the second write.
TEST_F(GuastoMinimo, AFailedReadOfData195OnlySkipsItsAdjustment) {
  CentralinaFinta ecu;
  // The filter sees the request without its checksum, so it matches {7, 195} exactly. A write to
  // 195 would still be answered and stored, and the checks below would catch it.
  ecu.silenzio = [](const Frame& f) { return f == LeggiDato(195); };
  // This replaces the rig made by the constructor, so Tasti() has to come after it. The peer holds
  // ecu by reference, which lets the test inspect its memory after the run.
  AvviaFinta(ecu);
  // The pause is 10 virtual seconds: a key arriving while the unanswered read is still waiting
  // would end that transaction early.
  Tasti().giu(7).invio().testo("0.4\r").dopo(10'000'000).tasto('x').esc();
  EXPECT_EQ(Esegui(ConfigurazioneMinimo), 0);
  // Back-to-back repeats of a request are merged, so the number of retries for data 195 does not
  // matter here.
  const std::vector<Frame> frames = FramesSenzaRipetizioni();
  const std::vector<Frame> attese = {Apre(), Dato(194, 20), LeggiDato(195), Chiude()};
  // The scripted log starts right after the connection and includes the menu's entry reads, so
  // only the last four frames are compared. They also show that the group is closed despite the
  // failure.
  EXPECT_EQ(std::vector<Frame>(frames.end() - 4, frames.end()), attese);
  // With an answered read, the raise from 10 to 20 would have made this 25.
  EXPECT_EQ(ecu.memoria.data(195), 15);
  EXPECT_EQ(TestoDa(61, 13), "0.39 V");
}

}  // namespace
