// The lines of the vehicle table: typed values and the bytes sent, the choice lists, the
// toggles and the lines that depend on them, ESC, the live view and the EEPROM erase.
#include <string>
#include <vector>

#include "configurator/tasti.h"
#include "vettura_di_prova.h"

namespace {

using Righe = VetturaDiProva;

struct CasoValore {
  int riga;
  const char* testo;  // typed, ENTER included
  Frame scrittura;
  const char* mostrato;  // the table's value afterwards
  std::uint8_t accensione = 0;
};

class Valori : public VetturaDiProva, public ::testing::WithParamInterface<CasoValore> {};

TEST_P(Valori, TheTypedNumberBecomesTheByteSentAndShown) {
  const CasoValore& c = GetParam();
  Avvia();
  // Memory has to be changed after Avvia, which builds a new rig with factory contents, and before
  // Esegui, because the menu reads the ECU's values as it opens.
  Memoria().set_setting(4, c.accensione);
  Memoria().set_setting(5, 0);   // default position off: line 14 asks for a value
  Memoria().set_setting(12, 1);  // full-throttle position on
  Tasti().giu(c.riga).invio().testo(c.testo).esc();
  Esegui();
  // Comparing the whole list also proves that a plain value line sends one write and no group
  // commands around it.
  EXPECT_EQ(Scritture(), std::vector<Frame>{c.scrittura});
  EXPECT_EQ(Valore(c.riga), c.mostrato);
  EXPECT_EQ(rig->text_at(6, prima_riga + c.riga, 3), "-->");
}

// Results are cut down to whole units, then limited: 99 s / 5 = 19.8 gives 19, shown as 95 sec,
// and 1.5 s / 4 ms = 375 gives 255. The cut-off bytes fit 117000 / rpm, or 58500 / rpm with 8
// cylinders: 117000 / 1200 = 97.5 gives 97. The table shows the speed worked back from the byte,
// to the nearest hundred: 58500 / 19 = 3079 reads 3100 RPM, not the 3000 typed.
INSTANTIATE_TEST_SUITE_P(
    Vettura, Valori,
    ::testing::Values(
        // Overlap time, 4 ms units: 0 gives 1, above 255 gives 255.
        CasoValore{2, "0\r", ScriviDato(216, 1), "0.004 sec"},
        CasoValore{2, "0.5\r", ScriviDato(216, 125), "0.5 sec"},
        CasoValore{2, "1.5\r", ScriviDato(216, 255), "1 sec"},
        // Sensor read delay, 5 s units, 1 to 255.
        CasoValore{6, "3\r", ScriviDato(205, 1), "5 sec"},
        CasoValore{6, "2000\r", ScriviDato(205, 255), "1275 sec"},
        CasoValore{6, "99\r", ScriviDato(205, 19), "95 sec"},
        // Actuator limits, through settings 13 and 14.
        CasoValore{7, "300\r", ScriviSettaggio(13, 255), "255"},
        CasoValore{8, "7\r", ScriviSettaggio(14, 7), "7"},
        // Cut-off release speed by the ignition type; below 1200 rpm counts as 1200.
        CasoValore{12, "3000\r", ScriviDato(204, 39), "3000 RPM"},
        CasoValore{12, "1000\r", ScriviDato(204, 97), "1200 RPM"},
        CasoValore{12, "3000\r", ScriviDato(204, 19), "3100 RPM", 3},  // 8 cylinders: 19.5
        CasoValore{12, "5000\r", ScriviDato(204, 23), "5100 RPM", 4},  // BIBOBINA as 4 cylinders: 23.4
        // Positions held to 20..240.
        CasoValore{13, "10\r", ScriviDato(206, 20), "20"},
        CasoValore{13, "250\r", ScriviDato(206, 240), "240"},
        CasoValore{14, "10\r", ScriviSettaggio(5, 20), "20"},
        CasoValore{14, "250\r", ScriviSettaggio(5, 240), "240"}),
    [](const ::testing::TestParamInfo<CasoValore>& caso) {
      std::string nome = "line" + std::to_string(caso.param.riga) + "_";
      // The loop stops at the ENTER character and not at the end of the string, so each testo in
      // the table must contain one.
      for (const char* p = caso.param.testo; *p != '\r'; ++p) nome += *p == '.' ? 'p' : *p;
      return nome + "_type" + std::to_string(caso.param.accensione);
    });

TEST_F(Righe, ValueScreensShowTheLinesNameThePromptAndTheField) {
  struct Caso {
    int riga;
    std::uint8_t colore;
    const char* prompt;
  };
  const Caso casi[] = {
      {2, rosso_chiaro, "IMMETTERE UN VALORE [0 - 1 sec]"},
      {6, rosso_chiaro, "IMMETTERE UN VALORE [5 - 1275 sec]"},
      {7, rosso_chiaro, "IMMETTERE UN VALORE [0 - 255]"},
      {10, giallo, "IMMETTERE UN VALORE [0 - 5 V]"},
      {12, giallo, "IMMETTERE UN VALORE [1200 - 5000 rpm]"},
      {13, ciano, "IMMETTERE UN VALORE [20 - 240]"},
      {16, rosso_chiaro, "IMMETTERE UN VALORE [0 - 0.5 V]"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.riga);
    Avvia();
    // No ENTER follows the digit, so the keys run out inside the field and the value screen is
    // still there to be read.
    Tasti().giu(c.riga).invio().testo("1");
    EseguiFinoAllaFineDeiTasti();
    const std::string nome = testi->menu_vettura[c.riga].s;
    // Names are centred on column 40, with half the length rounded down: the 17 characters of
    // "TIPO SONDA LAMBDA" start at 40 - 8 = 32.
    const int x = 40 - static_cast<int>(nome.size() / 2);
    EXPECT_EQ(rig->text_at(x, 3, static_cast<int>(nome.size())), nome);
    EXPECT_EQ(rig->attr(x, 3), c.colore);
    EXPECT_EQ(Da(10, 8), c.prompt);
    EXPECT_EQ(rig->attr(10, 8), bianco);
    EXPECT_EQ(rig->text_at(14, 10, 2), "1 ");
  }
}

TEST_F(Righe, TheDecimalPointIsTakenOnlyWhereTheLineAllowsIt) {
  // "2.5" on line 6 is typed as 25: the point is refused with its tone.
  Avvia();
  // With the point refused, 25 s in 5 s units is the byte 5. Had it been accepted, 2.5 s would
  // have been raised to the minimum, 1.
  Tasti().giu(6).invio().testo("2.5\r").esc();
  Esegui();
  EXPECT_EQ(Scritture(), std::vector<Frame>{ScriviDato(205, 5)});
  // Two tones in all means that the digits and the final ESC are silent. The pitch follows the
  // character code: 46 for the point gives 102, 13 for ENTER gives 36.
  ASSERT_EQ(rig->tones().size(), 2u);  // the field sounds ENTER too
  EXPECT_EQ(rig->tones()[0].frequency, 2u * '.' + 10u);
  EXPECT_EQ(rig->tones()[1].frequency, 2u * '\r' + 10u);
}

TEST_F(Righe, ChoiceListsOpenOnTheCurrentOptionAndWriteTheChosenOne) {
  struct Caso {
    int riga;
    std::uint8_t settaggio;
    // The count is relative, so it leads to scelta only if the list opens on the option now set.
    // In these cases it equals scelta, which fits a factory setting of 0.
    int giu;  // from the current option
    std::uint8_t scelta;
    const char* testo;
  };
  const Caso casi[] = {
      {1, 15, 1, 1, "SEGNALE DEBOLE"}, {3, 3, 4, 4, "MONOBOSCH"},   {4, 2, 5, 5, "0.8-1.6 V"},
      {5, 1, 2, 2, "CIRCUITO APERTO"}, {15, 11, 1, 1, "ECONOMICA"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.riga);
    Avvia();
    Tasti().giu(c.riga).invio().giu(c.giu).invio().esc();
    Esegui();
    EXPECT_EQ(Scritture(), std::vector<Frame>{ScriviSettaggio(c.settaggio, c.scelta)});
    EXPECT_EQ(Memoria().setting(c.settaggio), c.scelta);
    EXPECT_EQ(Valore(c.riga), c.testo);
  }
}

TEST_F(Righe, AChoiceListShowsItsOptionsUnderTheLinesName) {
  Avvia();
  // A setting other than 0 shows that the arrow follows the ECU's value: options start at row 8,
  // so option 3 puts it on row 11.
  Memoria().set_setting(2, 3);
  Tasti().giu(4).invio();
  EseguiFinoAllaFineDeiTasti();
  EXPECT_EQ(Da(32, 3), "TIPO SONDA LAMBDA");
  EXPECT_EQ(rig->attr(32, 3), rosso_chiaro);
  EXPECT_EQ(Da(10, 6), "POSSIBILE SCELTA");
  EXPECT_EQ(rig->attr(10, 6), giallo);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(Da(11, 8 + k), testi->scelte_sonda[k].s);
    EXPECT_EQ(rig->attr(11, 8 + k), bianco);
  }
  EXPECT_EQ(rig->text_at(7, 11, 3), "-->");  // "5-0 V tipo A", the option set
}

TEST_F(Righe, EscOnAnyScreenSendsNothingAndShowsTheOldValue) {
  struct Caso {
    int riga;
    const char* prima;  // typed before ESC
  };
  const Caso casi[] = {{0, ""},   {1, ""},   {2, "7"}, {3, ""},     {4, ""},   {5, ""},
                       {6, "7"},  {7, "7"},  {8, "7"}, {9, "7"},    {10, "1"}, {12, "7"},
                       {13, "7"}, {14, "7"}, {15, ""}, {16, "0.1"}, {17, ""}};
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.riga);
    Avvia();
    Memoria().set_setting(12, 0);  // line 9 off: its value screen
    Memoria().set_setting(5, 0);   // line 14 off: its value screen
    Tasti().esc();
    Esegui();
    // The first run leaves the menu without touching a line, and its 18 values are the reference
    // for the second run.
    std::vector<std::string> prima;
    for (int r = 0; r < 18; ++r) prima.push_back(Valore(r));

    Avvia();
    // The second Avvia has discarded the changes made for the first run, so they are made again.
    Memoria().set_setting(5, 0);
    // Line 10 has a screen only while line 9 is on.
    const bool affondata = c.riga == 10;
    Memoria().set_setting(12, affondata ? 1 : 0);
    if (affondata) {
      prima[9] = "150";
      prima[10] = "4 V";
    }
    // The first ESC leaves the line's screen and the second ends the menu. Esegui would report a
    // key left over if the screen had not opened.
    Tasti().giu(c.riga).invio().testo(c.prima).esc().esc();
    Esegui();
    EXPECT_EQ(Scritture(), std::vector<Frame>{});
    EXPECT_TRUE(TabellaInVista());
    for (int r = 0; r < 18; ++r) EXPECT_EQ(Valore(r), prima[r]) << "line " << r;
    EXPECT_EQ(rig->text_at(6, prima_riga + c.riga, 3), "-->");
  }
}

TEST_F(Righe, WhileCutOffIsOffItsTwoLinesDoNothingAtAll) {
  // Each line is run twice, with and without the final ENTER, and both runs stop when the keys run
  // out, so the two screens can be compared whole.
  for (int riga : {12, 13}) {
    SCOPED_TRACE(riga);
    Avvia();
    Memoria().set_setting(0, 0);
    Tasti().giu(riga);
    EseguiFinoAllaFineDeiTasti();
    const std::string prima = rig->screen().dump();

    Avvia();
    Memoria().set_setting(0, 0);
    Tasti().giu(riga).invio();
    EseguiFinoAllaFineDeiTasti();
    EXPECT_EQ(rig->screen().dump(), prima);
    // DopoLettura is used rather than Scritture, so that even a read caused by ENTER would fail
    // the test.
    EXPECT_TRUE(DopoLettura().empty());
    EXPECT_TRUE(rig->tones().empty());
  }
}

TEST_F(Righe, TheCutOffToggleWritesItsNewStateAndTheDependentLinesFollow) {
  Avvia();
  Tasti().giu(11).invio().giu().invio().su().invio().giu().invio().testo("2000\r").esc();
  Esegui();
  const std::vector<Frame> attese = {ScriviSettaggio(0, 0), ScriviSettaggio(0, 1), ScriviDato(204, 58)};
  EXPECT_EQ(Scritture(), attese);
  EXPECT_EQ(Valore(11), "INSERITO");
  EXPECT_EQ(Valore(12), "2000 RPM");
  EXPECT_EQ(Memoria().setting(0), 1);
}

TEST_F(Righe, LineNineOnLeadsStraightIntoLineTenInOneGroup) {
  struct Caso {
    const char* nome;
    std::uint8_t tipo_tps, isteresi;
    const char* volt;
    std::uint8_t inviato;
    const char* mostrato;
  };
  // A volt is 51 steps, 255 for 5 V. 2.5 V is 127.5, rounded to 128; type 1 sends 255 - 128 = 127,
  // and type 3 sends 255 - 51 = 204 for 1 V. Type 4 subtracts the hysteresis: 51 - 20 = 31. 0.3 V
  // is 15 steps, not above 20, so 0 is sent, yet the table shows those 15 steps as 0.29 V.
  const Caso casi[] = {
      {"LINEARE 0-5 V", 0, 10, "2.5\r", 128, "2.5 V"},
      {"LINEARE 5-0 V", 1, 10, "2.5\r", 127, "2.5 V"},
      {"SWITCH 12-0 V", 3, 10, "1\r", 204, "1 V"},
      {"MONOBOSCH", 4, 20, "1\r", 31, "1 V"},
      {"MONOBOSCH, not above the hysteresis", 4, 20, "0.3\r", 0, "0.29 V"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    Avvia();
    Memoria().set_setting(12, 0);
    Memoria().set_setting(3, c.tipo_tps);
    Memoria().set_data(193, c.isteresi);
    Tasti().giu(9).invio().testo("100\r").testo(c.volt).esc();
    Esegui();
    const std::vector<Frame> attese = {apri, ScriviDato(167, 100), ScriviSettaggio(12, 1),
                                       ScriviDato(166, c.inviato), chiudi};
    EXPECT_EQ(Scritture(), attese);
    EXPECT_EQ(Valore(9), "100");
    EXPECT_EQ(Valore(10), c.mostrato);
    EXPECT_EQ(Memoria().data(166), c.inviato);  // committed by the closing command
    EXPECT_FALSE(rig->ecu().model().group_open());
  }
}

TEST_F(Righe, EscOnLineTenAfterSwitchingLineNineOnStillClosesTheGroup) {
  Avvia();
  Memoria().set_setting(12, 0);
  Tasti().giu(9).invio().testo("250\r").esc().esc();
  Esegui();
  const std::vector<Frame> attese = {apri, ScriviDato(167, 240), ScriviSettaggio(12, 1), chiudi};
  EXPECT_EQ(Scritture(), attese);
  EXPECT_FALSE(rig->ecu().model().group_open());
  EXPECT_EQ(Memoria().setting(12), 1);
  EXPECT_EQ(Valore(9), "240");
  EXPECT_EQ(Valore(10), "4 V");  // the value read on entry
}

TEST_F(Righe, LineNineOffAndLineTenAloneAndLineTenWhileNineIsOff) {
  Avvia();  // line 9 on at the factory
  Tasti().giu(9).invio().giu().invio().su().invio().testo("20\r").testo("2\r").esc();
  Esegui();
  // Off; line 10 then does nothing; on again with 20 steps and 2 V.
  const std::vector<Frame> attese = {ScriviSettaggio(12, 0), apri,
                                     ScriviDato(167, 20),    ScriviSettaggio(12, 1),
                                     ScriviDato(166, 102),   chiudi};
  EXPECT_EQ(Scritture(), attese);

  Avvia();
  Tasti().giu(10).invio().testo("1\r").esc();
  Esegui();
  // On its own the line writes its byte and the command that ends a group.
  EXPECT_EQ(Scritture(), (std::vector<Frame>{ScriviDato(166, 51), chiudi}));
}

TEST_F(Righe, TheDefaultPositionLineSwitchesOffAtOnceAndOnWithAValue) {
  Avvia();
  // Setting 5 holds both the position and the on/off state, with 0 for off, so the second ENTER
  // switches off by writing 0 and asks for nothing.
  Tasti().giu(14).invio().testo("90\r").invio().esc();
  Esegui();
  EXPECT_EQ(Scritture(), (std::vector<Frame>{ScriviSettaggio(5, 90), ScriviSettaggio(5, 0)}));
  EXPECT_EQ(Valore(14), "DISINSERITO");
}

TEST_F(Righe, TheIdleHysteresisRaisesData195ByTheIncreaseOnly) {
  struct Caso {
    const char* nome;
    std::uint8_t prima;
    const char* volt;
    std::vector<Frame> attese;
  };
  const Caso casi[] = {
      {"raised from 10 to 15", 10, "0.3\r", {apri, ScriviDato(194, 15), ScriviDato(195, 35), chiudi}},
      {"lowered from 15 to 10", 15, "0.2\r", {apri, ScriviDato(194, 10), chiudi}},
      {"0.5 V capped at 25", 25, "0.5\r", {apri, ScriviDato(194, 25), chiudi}},
      // Raised past the top, the margin is held at 255 instead of wrapping round below the hysteresis.
      {"held at 255", 0, "0.5\r", {apri, ScriviDato(194, 25), ScriviDato(195, 255), chiudi}},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    Avvia();
    Memoria().set_data(194, c.prima);
    Memoria().set_data(195, c.prima == 0 ? 235 : 30);
    Tasti().giu(16).invio().testo(c.volt).esc();
    Esegui();
    std::vector<Frame> letture_195;
    for (const Frame& f : DopoLettura())
      if (f == LeggiDato(195)) letture_195.push_back(f);
    EXPECT_EQ(Scritture(), c.attese);
    EXPECT_EQ(letture_195.size(), c.attese.size() == 4 ? 1u : 0u);
  }
}

TEST_F(Righe, TheSpaceBarOpensTheLiveViewAndTheTableComesBackOnTheSameLine) {
  Avvia();
  // The x closes the live view, so the ESC after it reaches the table and ends the menu.
  Tasti().giu(7).spazio().tasto('x').esc();
  Esegui();
  bool vivo = false;
  for (const Frame& f : DopoLettura()) vivo = vivo || f.op == 11;
  EXPECT_TRUE(vivo);
  EXPECT_TRUE(TabellaInVista());
  EXPECT_EQ(rig->text_at(6, prima_riga + 7, 3), "-->");
  EXPECT_TRUE(Scritture().empty());
}

TEST_F(Righe, TheEepromEraseIgnoresOtherKeysAndEndsTheMenu) {
  Avvia();
  // 77 differs from the factory byte, so its return to 58 proves that the erase took place.
  Memoria().set_data(204, 77);
  Tasti().su().invio().tasto('x').giu().tasto(' ').invio();
  Esegui();  // no ESC: the menu has ended
  EXPECT_EQ(Scritture(), std::vector<Frame>{ScriviSettaggio(8, 1)});
  EXPECT_EQ(Memoria().data(204), 58);  // the factory byte again
  EXPECT_EQ(Da(10, 6), "PREMERE <ENTER> PER ESEGUIRE LA CANCELLAZIONE");
  EXPECT_EQ(Da(10, 8), "O <ESC> PER USCIRE");
  EXPECT_EQ(Da(30, 3), "CANCELLAZIONE EEPROM");
  EXPECT_TRUE(rig->tones().empty());
}

// ENTER ENTER typed together on the erase line: the second was typed before the question
// appeared and is thrown away, so nothing is erased; ESC, typed once the question shows,
// goes back to the table.
TEST_F(Righe, TheEepromEraseTakesNoKeyTypedBeforeItsQuestion) {
  Avvia();
  Tasti().su();
  rig->keys().press(TASTO_ENTER).press(TASTO_ENTER);
  const platform::Micros dopo = rig->keys().front().due + 5'000'000;
  rig->keys().at(dopo, TASTO_ESC).at(dopo + 1'000'000, TASTO_ESC);
  Esegui();
  EXPECT_TRUE(Scritture().empty());
  EXPECT_TRUE(TabellaInVista());
}

TEST_F(Righe, AFailedWriteEndsTheMenuWhereItsResultCounts) {
  struct Caso {
    const char* nome;
    std::function<void(harness::Tastiera&)> tasti;
    Frame muto;
  };
  const Caso casi[] = {
      {"line 6", [](harness::Tastiera& t) { t.giu(6).invio().testo("10\r"); }, ScriviDato(205, 2)},
      {"line 7", [](harness::Tastiera& t) { t.giu(7).invio().testo("10\r"); }, ScriviSettaggio(13, 10)},
      {"line 12", [](harness::Tastiera& t) { t.giu(12).invio().testo("3000\r"); }, ScriviDato(204, 39)},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    const Frame muto = c.muto;
    // The predicate is stored in centralina and outlives this pass of the loop, so it captures its
    // own copy of the frame.
    AvviaMuta([muto](const Frame& f) { return f == muto; });
    centralina.settaggi[0] = 1;
    auto t = Tasti();
    c.tasti(t);
    // The delay, in virtual time, holds the key back until the write has timed out; it then
    // answers the time-out screen.
    t.dopo(10'000'000).tasto('x');  // the time-out screen
    Esegui();                       // no ESC needed: the menu has ended
    EXPECT_EQ(Da(12, 12), "ERRORE DI TIMEOUT");
  }
}

TEST_F(Righe, WritesWhoseResultIsNotExaminedLeaveTheMenuOpen) {
  // Setting and data writes go unanswered and are not stored, while reads and command 12 still
  // work, so the entry completes.
  AvviaMuta([](const Frame& f) { return f.op == 5 || f.op == 8; });
  centralina.settaggi[0] = 1;
  // Line 2, then the cut-off toggle: each write times out, each time-out screen takes a
  // key, and the table comes back with the new values.
  Tasti()
      .giu(2)
      .invio()
      .testo("0.5\r")
      .dopo(10'000'000)
      .tasto('x')
      .giu(9)
      .invio()
      .dopo(10'000'000)
      .tasto('x')
      .esc();
  Esegui();
  EXPECT_TRUE(TabellaInVista());
  // The ECU kept neither write, so the values shown can only be the menu's own copies.
  EXPECT_EQ(Valore(2), "0.5 sec");
  EXPECT_EQ(Valore(11), "DISINSERITO");
}

}  // namespace
