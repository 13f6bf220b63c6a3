// The other-settings menu: the limit just after idle and its two rows, the cut-off type
// written as two settings, the deceleration margin with its own list, the learning band
// in the TPS type's form and the cold-sensor position.
#include <string>
#include <vector>

#include "configurator/altre_configurazioni.h"
#include "platform/memory_console.h"
#include "software_di_prova.h"

namespace {

using namespace software_di_prova;

class RigaAltre : public SoftwareDiProva, public ::testing::WithParamInterface<CasoRiga> {};

TEST_P(RigaAltre, SendsAndShows) { ProvaRiga(AltreConfigurazioni, 61, GetParam()); }

// The factory ECU: the limit on (setting 16 = 0), standard cut-off, margin 3 ("12%"), TPS
// type 0, hysteresis 10, learning band at 64, cold-sensor position 10.
INSTANTIATE_TEST_SUITE_P(
    Righe, RigaAltre,
    ::testing::Values(
        CasoRiga{"r0_off", 0, {}, {}, "", {Settaggio(16, 1)}, "DISINSERITO"},
        CasoRiga{"r0_on", 0, {}, {{16, 1}}, "", {Settaggio(16, 0)}, "INSERITO"},
        CasoRiga{"r1_limit_off", 1, {}, {{16, 1}}, "", {}, "------"},
        CasoRiga{"r1_300_is_255", 1, {}, {}, "300\r", {Dato(185, 255)}, "255"},
        CasoRiga{"r2_limit_off", 2, {}, {{16, 4}}, "", {}, "------"},
        CasoRiga{"r2_150_is_100", 2, {}, {}, "150\r", {Dato(186, 100)}, "100"},
        // Row 3: setting 20 first, then setting 19.
        CasoRiga{"r3_deceleration",
                 3,
                 {},
                 {},
                 "\x1f\x1f\r",
                 {Apre(), Settaggio(20, 1), Settaggio(19, 0), Chiude()},
                 "CON DECELERATA"},
        CasoRiga{"r3_injectors",
                 3,
                 {},
                 {},
                 "\x1f\r",
                 {Apre(), Settaggio(20, 0), Settaggio(19, 1), Chiude()},
                 "CON INIETTORI"},
        // The marker opens on the current type.
        CasoRiga{"r3_standard_from_injectors",
                 3,
                 {},
                 {{19, 1}},
                 "\x1f\x1f\r",
                 {Apre(), Settaggio(20, 0), Settaggio(19, 0), Chiude()},
                 "STANDARD"},
        // A setting 19 that names no type: the list opens on the first.
        CasoRiga{"r3_unknown_opens_on_standard",
                 3,
                 {},
                 {{19, 9}},
                 "\r",
                 {Apre(), Settaggio(20, 0), Settaggio(19, 0), Chiude()},
                 "STANDARD"},
        CasoRiga{"r3_left", 3, {}, {{19, 9}}, "\x1b", {}, "------"},
        // Row 4 counts only with the deceleration cut-off; its list opens on the margin held.
        CasoRiga{"r4_not_deceleration", 4, {}, {{19, 1}}, "", {}, "------"},
        CasoRiga{"r4_12_percent", 4, {{192, 1}}, {{20, 1}}, "\x1f\x1f\r", {Dato(192, 3)}, "12%"},
        CasoRiga{"r4_from_the_current", 4, {{192, 5}}, {{20, 1}}, "\x1f\r", {Dato(192, 6)}, "1.5%"},
        CasoRiga{"r4_unknown_opens_on_50", 4, {{192, 9}}, {{20, 1}}, "\r", {Dato(192, 1)}, "50%"},
        CasoRiga{"r4_left", 4, {{192, 9}}, {{20, 1}}, "\x1b", {}, "------"},
        // Row 5: the slot keeps the count typed; the ECU gets its own form.
        CasoRiga{"r5_type_4", 5, {{193, 10}}, {{3, 4}}, "2.15\r", {Dato(196, 100)}, "2.1 V"},
        CasoRiga{"r5_type_1", 5, {}, {{3, 1}}, "1\r", {Dato(196, 204)}, "1 V"},
        CasoRiga{"r5_type_0", 5, {}, {}, "1\r", {Dato(196, 51)}, "1 V"},
        CasoRiga{"r6_minus_100", 6, {}, {}, "-100\r", {Dato(219, 228)}, "-100"},
        CasoRiga{"r6_left", 6, {{219, 133}}, {}, "\x1b", {}, "-5"},
        CasoRiga{"r6_no_switching_off", 6, {{219, 127}}, {}, "0\r", {Dato(219, 0)}, "0"}),
    [](const auto& p) { return std::string(p.param.nome); });

using Altre = SoftwareDiProva;

TEST_F(Altre, OneEnterOnRow0OpensRows1And2) {
  memoria().set_setting(16, 1);
  Tasti().giu(1).invio().su().invio().giu(2).invio().testo("40\r").esc();
  EXPECT_EQ(Esegui(AltreConfigurazioni), 0);
  EXPECT_EQ(Scritture(), (std::vector<Frame>{Settaggio(16, 0), Dato(186, 40)}));
  EXPECT_EQ(TestoDa(61, 7), "20");
  EXPECT_EQ(TestoDa(61, 8), "40");
}

TEST_F(Altre, TheDecelerationCutOffOpensRow4) {
  Tasti().giu(3).invio().giu(2).invio().giu().invio().giu(5).invio().esc();
  EXPECT_EQ(Esegui(AltreConfigurazioni), 0);
  EXPECT_EQ(Scritture(),
            (std::vector<Frame>{Apre(), Settaggio(20, 1), Settaggio(19, 0), Chiude(), Dato(192, 2)}));
  EXPECT_EQ(memoria().setting(20), 1);
  EXPECT_EQ(memoria().data(192), 2);
  EXPECT_EQ(TestoDa(61, 10), "25%");
}

TEST_F(Altre, TheMarginListHasItsOwnLayout) {
  memoria().set_setting(20, 1);
  memoria().set_data(192, 4);
  Tasti().giu(4).invio();
  EXPECT_THROW(rig().run([] { AltreConfigurazioni(); }), platform::KeysExhausted);
  EXPECT_EQ(TestoDa(21, 3), "MARGINE GIRI PER DECELERATA IN CUT-OFF");
  EXPECT_EQ(rig().attr(21, 3), 0x0C);
  EXPECT_EQ(TestoDa(10, 6), "POSSIBILE SCELTA");
  EXPECT_EQ(rig().attr(10, 6), 0x0E);
  const char* margini[] = {"50%", "25%", "12%", "6%", "3%", "1.5%"};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(TestoDa(16, 8 + k), margini[k]);
    EXPECT_EQ(rig().attr(16, 8 + k), 0x0F);
  }
  EXPECT_EQ(rig().text_at(12, 11, 3), "-->") << "on the margin held, 6%";
}

TEST_F(Altre, TheCutOffListOpensOnTheCurrentType) {
  memoria().set_setting(20, 1);
  Tasti().giu(3).invio();
  EXPECT_THROW(rig().run([] { AltreConfigurazioni(); }), platform::KeysExhausted);
  EXPECT_EQ(TestoDa(10, 8), "POSSIBILE SCELTA");
  EXPECT_EQ(TestoDa(11, 10), "STANDARD");
  EXPECT_EQ(TestoDa(11, 11), "CON INIETTORI");
  EXPECT_EQ(TestoDa(11, 12), "CON DECELERATA");
  EXPECT_EQ(rig().text_at(7, 12, 3), "-->");
}

}  // namespace
