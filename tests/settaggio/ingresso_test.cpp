// Entering the vehicle configuration: the reads in their order, the table they fill, and
// what a failed read or a byte beyond an option list does.
#include <string>
#include <vector>

#include "vettura_di_prova.h"

namespace {

using Ingresso = VetturaDiProva;

TEST_F(Ingresso, ReadsEverySettingInOrderThenClosesAnyGroupAndShowsTheTable) {
  Avvia();
  Memoria().set_setting(5, 90);  // a fixed default position: data 168 is read as well
  Tasti().esc();
  Esegui();
  const std::vector<Frame> attese = {
      LeggiSettaggio(4),  LeggiSettaggio(15), LeggiDato(216),
      LeggiSettaggio(3),  LeggiSettaggio(2),  LeggiSettaggio(1),
      LeggiDato(205),     LeggiDato(207),     LeggiDato(208),
      LeggiSettaggio(12), LeggiDato(167),     LeggiDato(193),
      LeggiDato(166),     LeggiSettaggio(0),  LeggiDato(204),
      LeggiDato(206),     LeggiSettaggio(5),  LeggiDato(168),
      LeggiSettaggio(11), LeggiDato(194),     chiudi,
  };
  EXPECT_EQ(Tutte(), attese);

  EXPECT_TRUE(TabellaInVista());
  const char* valori[18] = {
      "4 CILINDRI", "STANDARD", "0.5 sec",  "LINEARE 0-5 V", "0-1 V", "MASSA", "10 sec",  "200",   "20",
      "150",        "4 V",      "INSERITO", "2000 RPM",      "40",    "90",    "NORMALE", "0.2 V", "",
  };
  for (int riga = 0; riga < 18; ++riga) EXPECT_EQ(Valore(riga), valori[riga]) << "line " << riga;
  EXPECT_EQ(rig->text_at(6, prima_riga, 3), "-->");
  EXPECT_EQ(rig->attr(6, prima_riga), 0x0A);
}

TEST_F(Ingresso, FunctionsThatAreOffSkipTheirBytesOrShowTheMark) {
  Avvia();
  Memoria().set_setting(12, 0);  // full-throttle position off
  Memoria().set_setting(0, 0);   // cut-off off
  Memoria().set_setting(5, 0);   // default position learnt
  Tasti().esc();
  Esegui();
  EXPECT_EQ(Valore(9), "DISINSERITO");
  EXPECT_EQ(Valore(10), "------");
  EXPECT_EQ(Valore(11), "DISINSERITO");
  EXPECT_EQ(Valore(12), "------");
  EXPECT_EQ(Valore(13), "------");
  EXPECT_EQ(Valore(14), "DISINSERITO");
  for (const Frame& f : Tutte()) EXPECT_NE(f, LeggiDato(168));
}

TEST_F(Ingresso, TheTpsBytesAreShownByTheTpsType) {
  struct Caso {
    std::uint8_t tipo, isteresi, byte;
    const char* mostrato;
  };
  const Caso casi[] = {
      {1, 10, 127, "2.5 V"},   // 5-0 V: 255 - 127 = 128
      {3, 10, 204, "1 V"},     // 12-0 V: 51
      {4, 20, 31, "1 V"},      // MONOBOSCH: 31 + 20 = 51
      {4, 20, 250, "0.27 V"},  // (250 + 20) modulo 256 = 14
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(int{c.tipo});
    Avvia();
    Memoria().set_setting(3, c.tipo);
    Memoria().set_data(193, c.isteresi);
    Memoria().set_data(166, c.byte);
    Tasti().esc();
    Esegui();
    EXPECT_EQ(Valore(10), c.mostrato);
  }
}

TEST_F(Ingresso, AByteBeyondAnOptionListShowsTheMarkAndTheListOpensOnItsFirstOption) {
  Avvia();
  Memoria().set_setting(1, 7);  // emulation type: three options
  Memoria().set_setting(4, 9);  // ignition type: six
  Memoria().set_setting(0, 2);  // cut-off: two
  Memoria().set_setting(11, 200);
  Tasti().giu(5).invio();
  EseguiFinoAllaFineDeiTasti();
  EXPECT_EQ(rig->text_at(7, 8, 3), "-->");  // on "MASSA"

  Avvia();
  Memoria().set_setting(1, 7);
  Memoria().set_setting(4, 9);
  Memoria().set_setting(0, 2);
  Memoria().set_setting(11, 200);
  Tasti().esc();
  Esegui();
  EXPECT_EQ(Valore(0), "------");
  EXPECT_EQ(Valore(5), "------");
  EXPECT_EQ(Valore(11), "------");
  EXPECT_EQ(Valore(15), "------");
  // A cut-off byte that is not 0 is not off: its two lines keep their values. An unknown
  // ignition type counts speeds as four cylinders do.
  EXPECT_EQ(Valore(12), "2000 RPM");
  EXPECT_EQ(Valore(13), "40");
}

TEST_F(Ingresso, TheFirstFailedReadEndsTheMenuBeforeAnyTableIsShown) {
  AvviaMuta([](const Frame& f) { return f == LeggiDato(167); });
  centralina.settaggi[12] = 1;
  // The key for the time-out screen comes after the 21 timed-out waits.
  Tasti().dopo(10'000'000).tasto('x');
  Esegui();
  EXPECT_FALSE(TabellaInVista());
  EXPECT_EQ(Da(12, 12), "ERRORE DI TIMEOUT");
  const std::vector<Frame> tutte = Tutte();
  ASSERT_FALSE(tutte.empty());
  EXPECT_EQ(tutte.back(), LeggiDato(167));  // nothing after it, not even the closing command
  EXPECT_EQ(tutte.size(), 10u + 21u);       // nine reads before it, then 21 attempts
}

}  // namespace
