// The square-wave emulation, reached from line 5 of the vehicle table: the standard wave,
// the built wave's four questions and their encodings, and the finish in every case.
#include <string>
#include <vector>

#include "vettura_di_prova.h"

namespace {

// Shared pieces of the expected traffic: a run of the built wave is the opening command, the five
// reads, the bytes that were answered and the finish, so a test only has to spell out the bytes.
class Onda : public VetturaDiProva {
 protected:
  // Line 5, then "ONDA QUADRA" in its list (the ECU holds "MASSA").
  harness::Tastiera ApriOnda() {
    auto t = Tasti();
    t.giu(5).invio().giu().invio();
    return t;
  }
  // What the menu reads of the wave before the built wave's questions.
  static std::vector<Frame> LetturaOnda() {
    return {LeggiDato(169), LeggiDato(170), LeggiDato(171), LeggiDato(173), LeggiDato(172)};
  }
  // The first list is taken by value and extended, so the shared lists passed in stay as they are
  // and calls can be nested.
  static std::vector<Frame> Concatena(std::vector<Frame> a, const std::vector<Frame>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  // The finish stores emulation type 1, the square wave, and closes the group. It is sent even
  // when questions were skipped or a transfer inside the group failed.
  static const inline std::vector<Frame> fine = {ScriviSettaggio(1, 1), chiudi};
};

TEST_F(Onda, TheMenuOffersBothWavesWithTheMarkerOnTheBuiltOne) {
  Avvia();
  ApriOnda();
  EseguiFinoAllaFineDeiTasti();
  EXPECT_EQ(Da(27, 3), "MENU EMULAZIONE ONDA QUADRA");
  EXPECT_EQ(rig->attr(27, 3), rosso_chiaro);
  EXPECT_EQ(Da(11, 8), "STANDARD");
  EXPECT_EQ(Da(11, 10), "ONDA COSTRUITA");
  EXPECT_EQ(rig->attr(11, 10), bianco);
  EXPECT_EQ(rig->text_at(7, 10, 3), "-->");
  EXPECT_EQ(rig->text_at(7, 8, 3), "   ");
}

TEST_F(Onda, TheSpaceBarStartsTheChoiceAgainOnTheBuiltWave) {
  Avvia();
  ApriOnda().su().spazio();
  EseguiFinoAllaFineDeiTasti();
  EXPECT_EQ(rig->text_at(7, 10, 3), "-->");
  EXPECT_EQ(rig->text_at(7, 8, 3), "   ");
  EXPECT_TRUE(rig->tones().empty());
}

// The first ESC leaves the choice and the second the table. The group is opened only after a wave
// has been chosen, so not even an opening command is expected.
TEST_F(Onda, EscAtTheChoiceSendsNothingAndKeepsTheOldEmulation) {
  Avvia();
  ApriOnda().esc().esc();
  Esegui();
  EXPECT_TRUE(Scritture().empty());
  EXPECT_EQ(Valore(5), "MASSA");
}

// Both bytes are preset to values the standard wave does not use: 169 must be overwritten, while
// 172 must survive. Times count steps of 0.02 s, so 24 and 20 are 0.48 s high and 0.4 s low; the
// zeros in 171 and 173 mean no disconnected phase.
TEST_F(Onda, TheStandardWaveWritesFourBytesLeavesTheWaveCountAloneAndSetsTheSquareWave) {
  Avvia();
  Memoria().set_data(172, 7);
  Memoria().set_data(169, 99);
  ApriOnda().su().invio().esc();
  Esegui();
  const std::vector<Frame> attese = {apri,
                                     ScriviDato(169, 24),
                                     ScriviDato(170, 20),
                                     ScriviDato(171, 0),
                                     ScriviDato(173, 0),
                                     ScriviSettaggio(1, 1),
                                     chiudi};
  EXPECT_EQ(Scritture(), attese);
  EXPECT_EQ(Memoria().data(172), 7);
  EXPECT_EQ(Memoria().data(169), 24);
  EXPECT_EQ(Memoria().setting(1), 1);
  EXPECT_EQ(Valore(5), "ONDA QUADRA");
  EXPECT_FALSE(rig->ecu().model().group_open());
}

TEST_F(Onda, TheBuiltWavesAnswersBecomeItsBytes) {
  struct Caso {
    const char* nome;
    // h is data 173, the number of periods of 256 steps, and l is data 171, the remainder.
    std::uint8_t h, l;                  // the disconnected-sensor time the ECU holds
    std::vector<const char*> risposte;  // ENTER included; "\x1b" skips a question
    std::vector<Frame> scritture;
  };
  // Times are in steps of 0.02 s. The high and low times are held between 1 and 255, so 0 s
  // becomes 1 and 9 s becomes 255. A disconnected time of 6 s is 300 steps, 256 + 44: remainder
  // 44, and 2 periods because the started one counts. 5.12 s is exactly 256 steps, giving 0 and 1.
  // The top answer, 1305 s, is stored as 255 periods with remainder 0. The number of waves is
  // truncated and held between 1 and 255.
  const Caso casi[] = {
      {"lowest times, one period, no waves",
       0,
       0,
       {"0\r", "5.1\r", "5.12\r", "0\r"},
       {ScriviDato(169, 1), ScriviDato(170, 255), ScriviDato(171, 0), ScriviDato(173, 1),
        ScriviDato(172, 1)}},
      {"above the ranges",
       0,
       0,
       {"9\r", "\x1b", "1305\r", "300\r"},
       {ScriviDato(169, 255), ScriviDato(171, 0), ScriviDato(173, 255), ScriviDato(172, 255)}},
      {"a remainder adds a period",
       0,
       0,
       {"\x1b", "\x1b", "6\r", "2.5\r"},
       {ScriviDato(171, 44), ScriviDato(173, 2), ScriviDato(172, 2)}},
      {"no disconnected phase: no question on the waves",
       3,
       10,
       {"\x1b", "0.02\r", "0\r"},
       {ScriviDato(170, 1), ScriviDato(171, 0), ScriviDato(173, 0)}},
      {"skipped with a phase held: the waves are asked",
       3,
       10,
       {"\x1b", "\x1b", "\x1b", "12\r"},
       {ScriviDato(172, 12)}},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    Avvia();
    Memoria().set_data(173, c.h);
    Memoria().set_data(171, c.l);
    auto t = ApriOnda();
    t.invio();
    // Each answer carries its own ENTER or ESC, so a row must hold one entry for each question
    // really asked; a surplus one would be taken by the table.
    for (const char* r : c.risposte) t.testo(r);
    t.esc();
    Esegui();
    EXPECT_EQ(DopoLettura(), Concatena(Concatena(Concatena({apri}, LetturaOnda()), c.scritture), fine));
    EXPECT_EQ(Valore(5), "ONDA QUADRA");
  }
}

// Four ESC for the questions and one for the table. The preset 2 in data 173 matters: with a phase
// held, the fourth question is asked although the third was skipped.
TEST_F(Onda, EscOnEveryQuestionStillSetsTheSquareWave) {
  Avvia();
  Memoria().set_data(173, 2);
  ApriOnda().invio().esc().esc().esc().esc().esc();
  Esegui();
  EXPECT_EQ(DopoLettura(), Concatena(Concatena({apri}, LetturaOnda()), fine));
  EXPECT_EQ(Memoria().setting(1), 1);
  EXPECT_EQ(Memoria().data(173), 2);
  EXPECT_EQ(Valore(5), "ONDA QUADRA");
}

TEST_F(Onda, EachQuestionShowsTheCurrentWaveItsLabelAndItsPrompt) {
  struct Caso {
    int domanda;  // answered before it
    std::vector<const char*> prima;
    const char* etichetta;
    std::uint8_t colore;
    const char* prompt;
  };
  const Caso casi[] = {
      {0, {}, "DURATA LIVELLO ALTO", rosso_chiaro, "IMMETTERE UN VALORE [0 - 5.1 sec]"},
      {1, {"\x1b"}, "DURATA LIVELLO BASSO", verde, "IMMETTERE UN VALORE [0 - 5.1 sec]"},
      {2, {"\x1b", "\x1b"}, "DURATA SONDA SCONNESSA", grigio, "IMMETTERE UN VALORE [0 - 1305 sec]"},
      {3,
       {"\x1b", "\x1b", "5\r"},
       "NUMERO ONDE PRIMA DI SONDA SCONNESSA",
       ciano,
       "IMMETTERE UN VALORE [1 - 255]"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.domanda);
    Avvia();
    auto t = ApriOnda();
    t.invio();
    for (const char* r : c.prima) t.testo(r);
    // A digit without ENTER keeps the question open, so its echo can be checked together with the
    // rest of the screen.
    t.testo("1");
    EseguiFinoAllaFineDeiTasti();
    EXPECT_EQ(Da(29, 3), "COSTRUZIONE ONDA QUADRA");
    EXPECT_EQ(rig->attr(29, 3), rosso_chiaro);
    EXPECT_EQ(Da(10, 5), "TEMPO DI ALTO = 0.48 sec");
    EXPECT_EQ(Da(10, 7), "TEMPO DI BASSO = 0.4 sec");
    EXPECT_EQ(Da(14, 15), c.etichetta);
    EXPECT_EQ(rig->attr(14, 15), c.colore);
    EXPECT_EQ(Da(10, 17), c.prompt);
    EXPECT_EQ(rig->attr(10, 17), bianco);
    EXPECT_EQ(rig->text_at(14, 19, 2), "1 ");
    // The rows are read from column 2, well left of where the text would start, to show that they
    // are blank and not merely shifted.
    if (c.domanda < 3) {  // the factory wave has no disconnected-sensor phase
      EXPECT_EQ(Da(2, 9), "");
      EXPECT_EQ(Da(2, 11), "");
    } else {  // 5 s: one period, remainder 250 steps
      EXPECT_EQ(Da(10, 9), "TEMPO DI SONDA SCONNESSA = 5 sec");
      EXPECT_EQ(Da(10, 11), "NUMERO IMPULSI PRIMA DI SONDA SCONNESSA = 1");
    }
  }
}

TEST_F(Onda, TheSummaryShowsTheDisconnectedTimeAndTheWaves) {
  struct Caso {
    std::uint8_t h, l, onde;
    const char* tempo;
    const char* numero;
  };
  // With a remainder of 0 the time is h * 256 steps, otherwise (h - 1) * 256 + l: for 2 and 1 that
  // is 257 steps of 0.02 s, or 5.14 s. A wave count of 0 is shown as 1.
  const Caso casi[] = {
      {255, 0, 0, "1306 sec", "1"},  // 1305.6
      {1, 0, 9, "5.12 sec", "9"},
      {2, 1, 255, "5.14 sec", "255"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(int{c.h});
    Avvia();
    Memoria().set_data(173, c.h);
    Memoria().set_data(171, c.l);
    Memoria().set_data(172, c.onde);
    ApriOnda().invio();
    EseguiFinoAllaFineDeiTasti();
    EXPECT_EQ(Da(10, 9), std::string("TEMPO DI SONDA SCONNESSA = ") + c.tempo);
    EXPECT_EQ(Da(10, 11), std::string("NUMERO IMPULSI PRIMA DI SONDA SCONNESSA = ") + c.numero);
  }
}

TEST_F(Onda, AFailedReadOrWriteGoesStraightToTheFinish) {
  struct Caso {
    const char* nome;
    Frame muto;
    std::vector<const char*> risposte;
  };
  // The three rows fail at different stages: while the current wave is read, after an answer (1 s
  // is 50 steps), and at the second byte of the standard wave.
  const Caso casi[] = {
      {"reading data 171", LeggiDato(171), {}},
      {"writing data 169", ScriviDato(169, 50), {"1\r"}},
      {"writing the standard wave", ScriviDato(170, 20), {}},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    const Frame muto = c.muto;
    AvviaMuta([muto](const Frame& f) { return f == muto; });
    auto t = Tasti();
    t.giu(5).invio().giu().invio();
    // The marker starts on the built wave, so only the standard-wave row has to move it.
    if (muto == ScriviDato(170, 20)) t.su();
    t.invio();
    for (const char* r : c.risposte) t.testo(r);
    t.dopo(10'000'000).tasto('x').esc();
    Esegui();
    const std::vector<Frame> dopo = DopoLettura();
    ASSERT_GE(dopo.size(), 3u);
    // The silent frame comes directly before the two frames of the finish: after a failure no
    // further wave byte is read or written.
    EXPECT_EQ(dopo[dopo.size() - 3], muto);
    EXPECT_EQ(std::vector<Frame>(dopo.end() - 2, dopo.end()), fine);
    EXPECT_EQ(Valore(5), "ONDA QUADRA");
    EXPECT_EQ(centralina.settaggi[1], 1);
  }
}

// Unlike a failure inside the group, a failed opening skips the finish, so the table keeps the old
// emulation type.
TEST_F(Onda, AFailedOpeningReturnsAtOnce) {
  AvviaMuta([](const Frame& f) { return f == apri; });
  auto t = Tasti();
  t.giu(5).invio().giu().invio().invio().dopo(10'000'000).tasto('x').esc();
  Esegui();
  for (const Frame& f : DopoLettura()) EXPECT_EQ(f, apri);
  EXPECT_EQ(Valore(5), "MASSA");
}

}  // namespace
