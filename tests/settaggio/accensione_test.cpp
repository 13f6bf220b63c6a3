// The ignition-type change: both engine-speed bytes rescaled and written in one group, and
// the groups of the menu closed on every way out.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "configurator/tabella_settaggi.h"
#include "vettura_di_prova.h"

namespace {

// The rows agree with a constant per ignition type of 30, 24, 20 and 15 for types 0 to 3, and 30
// again for 4 and 5. The new byte is the old one times the new constant over the old one,
// truncated and capped at 255: from type 1 to type 3, 33 * 15 / 24 = 20.6 gives 20.
TEST(CambiaRiferimentiGiri, KeepsTheEngineSpeedOfTheByteAcrossIgnitionTypes) {
  struct Caso {
    std::uint8_t da, a, byte, atteso;
  };
  const Caso casi[] = {
      {0, 3, 39, 19},                    // 4 to 8 cylinders halves, truncated
      {3, 0, 19, 38},                    // and back doubles
      {3, 0, 200, 255},                  // capped
      {3, 5, 128, 255},                  // 256
      {0, 4, 58, 58},                    // 4 cylinders, BIBOBINA and MONOBOBINA share their constant
      {4, 5, 58, 58},   {1, 2, 60, 50},  // 24 to 20
      {2, 1, 50, 60},   {3, 1, 10, 16},  // 15 to 24: 16.0
      {1, 3, 33, 20},                    // 20.6
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(testing::Message() << int{c.da} << " to " << int{c.a} << ", byte " << int{c.byte});
    AzzeraTabellaSettaggi();
    buffer_dati[0] = c.da;
    buffer_dati[12] = c.byte;
    CambiaRiferimentiGiri(c.a, 12);
    EXPECT_EQ(buffer_dati[12], c.atteso);
    // The ignition type at index 0 is an input to the rescaling and must still hold the old value
    // afterwards; recording the new type is a separate step.
    EXPECT_EQ(buffer_dati[0], c.da);
  }
}

using Accensione = VetturaDiProva;

TEST_F(Accensione, RescalesAndWritesBothSpeedsBetweenTheGroupCommands) {
  struct Caso {
    std::uint8_t da, a, giri_cut_off, giri_potenza, nuovo_cut_off, nuovo_potenza;
    const char* testo;
  };
  const Caso casi[] = {
      {0, 3, 39, 39, 19, 19, "8 CILINDRI"},
      {3, 0, 19, 200, 38, 255, "4 CILINDRI"},
      {0, 4, 58, 33, 58, 33, "BIBOBINA"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.testo);
    Avvia();
    Memoria().set_setting(4, c.da);
    Memoria().set_data(204, c.giri_cut_off);
    Memoria().set_data(213, c.giri_potenza);
    auto t = Tasti();
    t.invio();
    // The list opens with its marker on the type the ECU holds, so the number of key presses is
    // the distance between the two types.
    if (c.a > c.da)
      t.giu(c.a - c.da);
    else
      t.su(c.da - c.a);
    t.invio().esc();
    Esegui();
    // Data 213 is not among the bytes read on entry, so it has to be read here, inside the group,
    // before it can be rescaled. Both speeds are written even when the constants are equal and the
    // bytes do not change, as in the BIBOBINA row.
    const std::vector<Frame> attese = {apri,
                                       LeggiDato(213),
                                       ScriviSettaggio(4, c.a),
                                       ScriviDato(204, c.nuovo_cut_off),
                                       ScriviDato(213, c.nuovo_potenza),
                                       chiudi};
    EXPECT_EQ(DopoLettura(), attese);
    EXPECT_EQ(Memoria().setting(4), c.a);
    EXPECT_EQ(Memoria().data(204), c.nuovo_cut_off);
    EXPECT_EQ(Memoria().data(213), c.nuovo_potenza);
    EXPECT_EQ(Valore(0), c.testo);
  }
}

TEST_F(Accensione, TheCutOffSpeedShownStaysTheSameAcrossTheChange) {
  Avvia();
  Tasti().giu(12).invio().testo("3000\r").su(12).invio().giu(5).invio().esc();
  Esegui();
  EXPECT_EQ(Valore(0), "MONOBOBINA");
  EXPECT_EQ(Valore(12), "3000 RPM");
  EXPECT_EQ(Memoria().data(204), 39);
}

// A write or read that fails inside a group: the group is closed before the menu goes on
// or ends, so the ECU is never left inside it.
TEST_F(Accensione, AFailureInsideAGroupStillClosesIt) {
  struct Caso {
    const char* nome;
    std::function<void(harness::Tastiera&)> tasti;
    Frame muto;
    bool menu_aperto;  // the table comes back after the time-out screen
  };
  // Each silent frame must carry exactly the byte its keys produce, or it would never be sent and
  // nothing would fail: 39 becomes 19 for 8 cylinders, 1 V is 255 / 5 = 51 steps, and 0.3 V is
  // 15.3, stored as 15.
  const Caso casi[] = {
      {"ignition: data 204", [](harness::Tastiera& t) { t.invio().giu(3).invio(); }, ScriviDato(204, 19),
       true},
      {"ignition: data 213", [](harness::Tastiera& t) { t.invio().giu(3).invio(); }, ScriviDato(213, 19),
       true},
      {"ignition: reading data 213", [](harness::Tastiera& t) { t.invio().giu(3).invio(); }, LeggiDato(213),
       false},
      {"line 9: data 167", [](harness::Tastiera& t) { t.giu(9).invio().testo("100\r"); },
       ScriviDato(167, 100), false},
      {"line 9: setting 12", [](harness::Tastiera& t) { t.giu(9).invio().testo("100\r"); },
       ScriviSettaggio(12, 1), false},
      {"line 10 after line 9: data 166",
       [](harness::Tastiera& t) { t.giu(9).invio().testo("100\r").testo("1\r"); }, ScriviDato(166, 51),
       false},
      {"line 16: data 194", [](harness::Tastiera& t) { t.giu(16).invio().testo("0.3\r"); },
       ScriviDato(194, 15), false},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    const Frame muto = c.muto;
    AvviaMuta([muto](const Frame& f) { return f == muto; });
    // Both speeds start at 39, so that the change from type 0 to type 3 yields the 19 named in the
    // ignition rows.
    centralina.dati[204] = centralina.dati[213] = 39;
    auto t = Tasti();
    c.tasti(t);
    // The delay is in microseconds of virtual time: the key must arrive after the repeated
    // attempts have run out, when the time-out screen is waiting for it.
    t.dopo(10'000'000).tasto('x');  // the time-out screen
    if (c.menu_aperto) t.esc();
    Esegui();
    const std::vector<Frame> dopo = DopoLettura();
    // Guards the index two places from the end used below.
    ASSERT_GE(dopo.size(), 2u);
    EXPECT_EQ(dopo[dopo.size() - 2], muto);
    EXPECT_EQ(dopo.back(), chiudi);
    EXPECT_EQ(TabellaInVista(), c.menu_aperto);
  }
}

// The ECU still runs the old type when the type write fails: bytes rescaled for the new one
// would move its cut-off release, so none is sent, and the table keeps what the ECU has.
TEST_F(Accensione, AFailedTypeWriteSendsNoRescaledSpeedAndTheTableKeepsTheOldType) {
  AvviaMuta([](const Frame& f) { return f == ScriviSettaggio(4, 3); });
  centralina.settaggi[0] = 1;  // cut-off on: line 12 shows its speed
  centralina.dati[204] = centralina.dati[213] = 39;
  Tasti().invio().giu(3).invio().dopo(10'000'000).tasto('x').esc();
  Esegui();
  std::vector<Frame> dopo;
  for (const Frame& f : DopoLettura())
    if (dopo.empty() || !(dopo.back() == f)) dopo.push_back(f);
  EXPECT_EQ(dopo, (std::vector<Frame>{apri, LeggiDato(213), ScriviSettaggio(4, 3), chiudi}));
  EXPECT_EQ(centralina.dati[204], 39);
  EXPECT_EQ(centralina.dati[213], 39);
  EXPECT_TRUE(TabellaInVista());
  EXPECT_EQ(Valore(0), "4 CILINDRI");
  EXPECT_EQ(Valore(12), "3000 RPM");
}

// A line that goes dead inside a group: the closing command is still tried, but the whole
// failure shows one time-out screen (a second one would take the next key, and the keys
// would not end with the menu).
TEST_F(Accensione, ALineDeadInsideAGroupShowsOneTimeOutScreen) {
  struct Caso {
    const char* nome;
    std::function<void(harness::Tastiera&)> tasti;
    Frame primo_muto;
    bool menu_aperto;
  };
  const Caso casi[] = {
      {"ignition: data 204", [](harness::Tastiera& t) { t.invio().giu(3).invio(); }, ScriviDato(204, 19),
       true},
      {"ignition: setting 4", [](harness::Tastiera& t) { t.invio().giu(3).invio(); }, ScriviSettaggio(4, 3),
       true},
      {"ignition: reading data 213", [](harness::Tastiera& t) { t.invio().giu(3).invio(); }, LeggiDato(213),
       false},
      {"line 16: data 194", [](harness::Tastiera& t) { t.giu(16).invio().testo("0.3\r"); },
       ScriviDato(194, 15), false},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    const Frame primo = c.primo_muto;
    auto morta = std::make_shared<bool>(false);
    AvviaMuta([primo, morta](const Frame& f) { return *morta || (*morta = f == primo); });
    centralina.dati[204] = centralina.dati[213] = 39;
    auto t = Tasti();
    c.tasti(t);
    t.dopo(10'000'000).tasto('x');  // the one time-out screen
    if (c.menu_aperto) t.dopo(10'000'000).esc();
    Esegui();
    const std::vector<Frame> dopo = DopoLettura();
    ASSERT_GE(dopo.size(), 42u);
    EXPECT_EQ(std::count(dopo.begin(), dopo.end(), primo), 21);
    EXPECT_EQ(std::count(dopo.begin(), dopo.end(), chiudi), 21) << "the closing command is still tried";
    EXPECT_EQ(dopo.back(), chiudi);
    EXPECT_EQ(TabellaInVista(), c.menu_aperto);
  }
}

// With no group opened there is nothing to close, so the closing command must not appear either:
// the only frames after the initial reads are attempts at the opening one.
TEST_F(Accensione, AFailedOpeningSendsNothingMoreAndEndsTheMenu) {
  AvviaMuta([](const Frame& f) { return f == apri; });
  Tasti().invio().giu(3).invio().dopo(10'000'000).tasto('x');
  Esegui();
  const std::vector<Frame> dopo = DopoLettura();
  ASSERT_FALSE(dopo.empty());
  for (const Frame& f : dopo) EXPECT_EQ(f, apri);
  EXPECT_FALSE(TabellaInVista());
}

}  // namespace
