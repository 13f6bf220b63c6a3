// What each parameter menu reads on entry, where it keeps it, and the end of the menu at
// the first read that fails.
#include <string>
#include <vector>

#include "configurator/altre_configurazioni.h"
#include "configurator/configurazione_fuori_minimo.h"
#include "configurator/configurazione_minimo.h"
#include "configurator/configurazione_sbananata.h"
#include "configurator/tabella_settaggi.h"
#include "configurator/visualizzazione.h"
#include "software_di_prova.h"

namespace {

using namespace software_di_prova;

// Opens the four parameter menus against a prepared ECU memory and checks the requests sent on
// entry, the buffer slots filled and the rows drawn. A first group of tests cuts the ECU off at
// each read in turn and expects the menu to end with 1 and no table. The others let the reads
// succeed and follow single values from ECU address to slot to text. Some reads depend on earlier
// answers, so the expected request lists are shortened or extended to suit.
struct Menu {
  const char* nome;
  std::int16_t (*apri)();
  // Points to the list of entry reads in the order they are sent; its length also decides how many
  // failure cases the menu gets.
  const std::vector<Frame>* letture;
};

const Menu MENU[] = {
    {"idle", ConfigurazioneMinimo, &LETTURE_MINIMO},
    {"cruise", ConfigurazioneFuoriMinimo, &LETTURE_CROCIERA},
    {"power", ConfigurazioneSbananata, &LETTURE_POTENZA},
    {"others", AltreConfigurazioni, &LETTURE_ALTRE},
};

struct CasoLettura {
  Menu menu;
  std::size_t fallita;  // the read the ECU leaves unanswered, from 0
};

// Pairs each menu with each position in its read list: a list of n reads gives n cases, failing at
// 0 up to n - 1. A read added to a list gets its failure case without a change here.
std::vector<CasoLettura> CasiLettura() {
  std::vector<CasoLettura> casi;
  for (const Menu& m : MENU)
    for (std::size_t k = 0; k < m.letture->size(); ++k) casi.push_back({m, k});
  return casi;
}

class LetturaFallita : public SoftwareDiProva, public ::testing::WithParamInterface<CasoLettura> {};

// Whichever read fails, the menu must stop there, leave the time-out message and not draw a table
// from half-filled slots.
TEST_P(LetturaFallita, EndsTheMenuAtOnceWithoutATable) {
  const CasoLettura& c = GetParam();
  CentralinaFinta ecu;
  // Counts all requests, repeats included; the lambda changes it by reference, so it has to
  // outlive the run.
  std::size_t richieste = 0;
  // The old count is compared before it grows: with fallita 2, requests 0 and 1 are answered and
  // the third is not. An equality test would let the repeat of the failed read through.
  ecu.silenzio = [&](const Frame&) { return richieste++ >= c.fallita; };  // silent from then on
  AvviaFinta(ecu);
  // The key that leaves the time-out screen, long after the last wait has timed out.
  rig().keys().at(rig().now() + 60'000'000, 'x');
  EXPECT_EQ(Esegui(c.menu.apri), 1);
  // The + 1 takes in the failed read itself, which was sent though not answered; with fallita 0
  // one frame is expected.
  const std::vector<Frame> attese(c.menu.letture->begin(), c.menu.letture->begin() + c.fallita + 1);
  EXPECT_EQ(FramesSenzaRipetizioni(), attese);
  EXPECT_TRUE(TabellaMaiDisegnata());
  EXPECT_EQ(TestoDa(12, 12), "ERRORE DI TIMEOUT");
}

// Builds names such as idle_read_0, so a failure tells both the menu and the read.
INSTANTIATE_TEST_SUITE_P(Menu, LetturaFallita, ::testing::ValuesIn(CasiLettura()), [](const auto& p) {
  return std::string(p.param.menu.nome) + "_read_" + std::to_string(p.param.fallita);
});

using Letture = SoftwareDiProva;

// Slot 36 takes the cruise reference here, the counterpart of the menu's own. Setting 21 is kept
// twice, in slot 6 and in mintpslocked, and the minimum's row adds the hysteresis of slot 8 to it.
TEST_F(Letture, IdleKeepsTheCruiseReferenceTheTpsTypeAndTheFixedMinimum) {
  memoria().set_data(200, 40);
  memoria().set_setting(3, 4);
  memoria().set_setting(21, 90);
  Tasti().esc();
  EXPECT_EQ(Esegui(ConfigurazioneMinimo), 0);
  EXPECT_EQ(Frames(), LETTURE_MINIMO);
  EXPECT_EQ(buffer_dati[36], 40);
  EXPECT_EQ(buffer_dati[39], 4);
  EXPECT_EQ(buffer_dati[6], 90);
  EXPECT_EQ(mintpslocked, 90);
  EXPECT_EQ(buffer_dati[8], 10) << "the factory mono-Bosch hysteresis";
  EXPECT_EQ(TestoDa(61, 12), "2 V") << "90 + 10 counts, 1.95 V";

  // A learnt minimum: no fixed value to keep, the row shows it off.
  memoria().set_setting(21, 0);
  // A marker value: if 77 survives the run, the menu did not write slot 6 when setting 21 was 0,
  // while mintpslocked did go back to 0.
  buffer_dati[6] = 77;
  Tasti().esc();
  Esegui(ConfigurazioneMinimo);
  EXPECT_EQ(mintpslocked, 0);
  EXPECT_EQ(buffer_dati[6], 77);
  EXPECT_EQ(TestoDa(61, 12), "DISINSERITO");
}

// Slot 36 now holds the idle reference, data 199, and slot 0 the menu's own, data 200. Row 0 needs
// both to work out the limit in data 198.
TEST_F(Letture, CruiseKeepsTheIdleReference) {
  memoria().set_data(199, 30);
  memoria().set_data(200, 36);
  Tasti().esc();
  EXPECT_EQ(Esegui(ConfigurazioneFuoriMinimo), 0);
  EXPECT_EQ(Frames(), LETTURE_CROCIERA);
  EXPECT_EQ(buffer_dati[36], 30);
  EXPECT_EQ(buffer_dati[0], 36);
  EXPECT_EQ(TestoDa(60, 6), "0.7 V") << "one column left of the other tables";
}

// Setting 10 decides: at 60 the threshold is fixed, slot 30 becomes 1 and slot 6 takes the 60. At
// 0 the value in use comes from data 197 instead. Setting 6 works alike for slots 11 and 12.
TEST_F(Letture, PowerReadsTheThresholdInUseOnlyWhileNoneIsFixed) {
  memoria().set_setting(10, 60);
  memoria().set_setting(6, 150);
  memoria().set_setting(4, 3);
  Tasti().esc();
  EXPECT_EQ(Esegui(ConfigurazioneSbananata), 0);
  std::vector<Frame> attese = LETTURE_POTENZA;
  // Removing this one read leaves the order of the others as it was, so the comparison still
  // checks the full sequence.
  attese.erase(std::find(attese.begin(), attese.end(), LeggiDato(197)));
  EXPECT_EQ(Frames(), attese) << "nor is it refreshed";
  EXPECT_EQ(buffer_dati[6], 60);
  EXPECT_EQ(buffer_dati[30], 1);
  EXPECT_EQ(buffer_dati[11], 1);
  EXPECT_EQ(buffer_dati[12], 150);
  EXPECT_EQ(buffer_dati[38], 3);
  EXPECT_EQ(TestoDa(61, 11), "BLOCCATO");
  EXPECT_EQ(TestoDa(61, 17), "INSERITO");
  EXPECT_EQ(TestoDa(61, 18), "150");

  memoria().set_setting(10, 0);
  memoria().set_setting(6, 0);
  // Another marker: with setting 6 at 0, slot 12 must keep its old content and the row shows
  // dashes rather than 77.
  buffer_dati[12] = 77;
  Tasti().esc();
  Esegui(ConfigurazioneSbananata);
  // The extra request follows the entry reads: once the table is up, the menu refreshes the
  // threshold in use before it takes the ESC.
  EXPECT_EQ(Frames(), LETTURE_POTENZA + SOGLIA_IN_USO);
  EXPECT_EQ(buffer_dati[30], 0);
  EXPECT_EQ(buffer_dati[6], memoria().data(197));
  EXPECT_EQ(buffer_dati_old[37], memoria().data(197)) << "the value the refresh showed";
  EXPECT_EQ(buffer_dati[11], 0);
  EXPECT_EQ(buffer_dati[12], 77);
  EXPECT_EQ(TestoDa(61, 11), "STANDARD");
  EXPECT_EQ(TestoDa(61, 18), "------");
}

struct CasoCutoff {
  const char* nome;
  std::uint8_t impostazione_19, impostazione_20;
  // False when setting 19 alone settles the type, so that setting 20 is not requested.
  bool legge_20;
  // The type as kept in buffer_dati[3]: 0 standard, 1 injectors, 2 deceleration, 3 for bytes that
  // match no type.
  std::uint8_t slot;
  const char* riga_3;
};

class CutoffLetto : public SoftwareDiProva, public ::testing::WithParamInterface<CasoCutoff> {};

// Setting 19 is looked at first: 1 is injectors whatever setting 20 holds, and a value above 1 is
// no type. At 0, setting 20 is read and any nonzero byte, such as 7, means deceleration.
TEST_P(CutoffLetto, FromSettings19And20) {
  const CasoCutoff& c = GetParam();
  memoria().set_setting(19, c.impostazione_19);
  memoria().set_setting(20, c.impostazione_20);
  // A valid margin, 25%, in every case; row 4 may show it only for slot 2, so dashes there come
  // from the type and not from a bad margin.
  memoria().set_data(192, 2);
  Tasti().esc();
  EXPECT_EQ(Esegui(AltreConfigurazioni), 0);
  std::vector<Frame> attese = LETTURE_ALTRE;
  if (!c.legge_20) attese.erase(std::find(attese.begin(), attese.end(), LeggiSettaggio(20)));
  EXPECT_EQ(Frames(), attese);
  EXPECT_EQ(buffer_dati[3], c.slot);
  EXPECT_EQ(TestoDa(61, 9), c.riga_3);
  EXPECT_EQ(TestoDa(61, 10), c.slot == 2 ? "25%" : "------");
}

INSTANTIATE_TEST_SUITE_P(
    Casi, CutoffLetto,
    ::testing::Values(CasoCutoff{"standard", 0, 0, true, 0, "STANDARD"},
                      CasoCutoff{"injectors", 1, 0, false, 1, "CON INIETTORI"},
                      CasoCutoff{"both_set_is_injectors", 1, 1, false, 1, "CON INIETTORI"},
                      CasoCutoff{"deceleration", 0, 1, true, 2, "CON DECELERATA"},
                      CasoCutoff{"deceleration_any_byte", 0, 7, true, 2, "CON DECELERATA"},
                      // No type has these bytes: the mark instead of a wrong type.
                      CasoCutoff{"setting_19_is_2", 2, 0, false, 3, "------"},
                      CasoCutoff{"setting_19_is_200", 200, 1, false, 3, "------"}),
    [](const auto& p) { return std::string(p.param.nome); });

// With TPS type 4 the band is stored without the hysteresis: 100 from data 196 plus 10 from data
// 193 gives 110 counts, shown as 2.1 V. The position 133 reads as 128 - 133 = -5.
TEST_F(Letture, OthersShowTheLearningBandInTheDriversForm) {
  memoria().set_setting(3, 4);
  memoria().set_data(193, 10);
  memoria().set_data(196, 100);
  memoria().set_data(219, 133);
  Tasti().esc();
  Esegui(AltreConfigurazioni);
  EXPECT_EQ(buffer_dati[5], 110);
  EXPECT_EQ(buffer_dati[22], 4);
  EXPECT_EQ(buffer_dati[23], 10);
  EXPECT_EQ(TestoDa(61, 11), "2.1 V");
  EXPECT_EQ(TestoDa(61, 12), "-5");
}

}  // namespace
