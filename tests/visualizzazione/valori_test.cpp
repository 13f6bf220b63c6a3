// The six values of the live view: what each row shows, and which rows a frame redraws.
#include <string>

#include "configurator/visualizzazione.h"
#include "vista_di_prova.h"

namespace {

using Valori = VistaDiProva;

// Speed, lambda, TPS, minimum TPS, actuator position, default position, the two indicator states.
const harness::Bytes primo = {39, 51, 128, 32, 100, 50, 1, 2};

TEST_F(Valori, TheFirstFrameDrawsAllSixValuesInYellowWithTheDefaultInCyan) {
  Avvia();
  ecu.Frame(primo);
  Apri();

  EXPECT_EQ(rig->text_at(28, 3, 25), "VISUALIZZAZIONE PARAMETRI");
  EXPECT_EQ(rig->attr(28, 3), 0x0C);
  for (int riga = 0; riga < 6; ++riga) {
    EXPECT_EQ(rig->text_at(10, 7 + 2 * riga, 35), testi->menu_view[riga].s);
    EXPECT_EQ(rig->attr(10, 7 + 2 * riga), 0x0F);
  }
  // The volts fit a step of 5/256 V shown with two significant digits: 51 gives 0.996, shown as 1;
  // 128 gives 2.5; 32 gives 0.625, shown as 0.62. The two positions are the plain bytes.
  const char* attesi[] = {"3000 RPM", "1 V", "2.5 V", "0.62 V", "100", "50"};
  for (int riga = 0; riga < 6; ++riga) {
    SCOPED_TRACE(riga);
    EXPECT_EQ(Valore(riga), attesi[riga]);
    EXPECT_EQ(AttributoValore(riga), riga == 5 ? ciano : giallo);
  }
}

TEST_F(Valori, LaterFramesRedrawOnlyTheValuesThatChanged) {
  Avvia();
  harness::Bytes terzo = primo;
  terzo[2] = 140;  // TPS
  terzo[5] = 51;   // default position
  // The repeated frame must draw nothing. The third changes bytes 2 and 5, so just those two rows
  // reach a count of 2 below.
  ecu.Frame(primo).Frame(primo).Frame(terzo);
  Apri();

  // The last of the 14 blanks of a row is written once per drawing of its value; column 60,
  // just past it, only by the clearing of the screen.
  const int disegni[] = {1, 1, 2, 1, 1, 2};
  for (int riga = 0; riga < 6; ++riga) {
    const int y = 7 + 2 * riga;
    EXPECT_EQ(rig->screen().writes(59, y) - rig->screen().writes(60, y), disegni[riga]) << "row " << riga;
  }
  // 140 * 5 / 256 is 2.73, shown as 2.7.
  EXPECT_EQ(Valore(2), "2.7 V");
  EXPECT_EQ(Valore(5), "51");
  EXPECT_EQ(AttributoValore(5), giallo) << "a default position that changed is no longer cyan";
}

TEST_F(Valori, TheDefaultPositionStaysCyanWhileItDoesNotChange) {
  Avvia();
  harness::Bytes secondo = primo;
  // Only the speed changes, so the view has a row to redraw while the default position keeps its
  // first colour.
  secondo[0] = 40;
  ecu.Frame(primo).Frame(secondo).Frame(secondo);
  Apri();
  EXPECT_EQ(AttributoValore(5), ciano);
  EXPECT_EQ(AttributoValore(0), giallo);
}

// Data byte 122 is the status read at the opening, and bit 3 (value 8) decides the colour. 8 and
// 0xFF have it set and give yellow; 0xF7, which has all the other bits set, and 0 give cyan.
TEST_F(Valori, ADefaultPositionTheEcuCallsFixedIsNeverCyan) {
  struct Caso {
    std::uint8_t stato;
    std::uint8_t attributo;
  };
  for (Caso c : {Caso{8, giallo}, Caso{0xFF, giallo}, Caso{0xF7, ciano}, Caso{0, ciano}}) {
    SCOPED_TRACE(int{c.stato});
    Avvia();
    // Set before Apri, because the view reads this byte while it opens, ahead of the first frame.
    ecu.dati[122] = c.stato;
    ecu.Frame(primo);
    Apri();
    EXPECT_EQ(AttributoValore(5), c.attributo);
  }
}

// Inversion shows 5 V minus the value, so 51 turns from 1 V into 4 V. Lambda is inverted for
// sensor types 3 and 4, the minimum for TPS types 1 and 3. TPS type 4 takes its minimum from data
// 193: 100 * 5 / 256 is 1.95, shown as 2. The TPS value itself is the same for each type.
TEST_F(Valori, SensorTypesDecideHowLambdaAndMinimumTpsAreShown) {
  struct Caso {
    const char* nome;
    std::uint8_t tipo_sonda, tipo_tps, dato_193;
    const char *lambda, *tps, *minimo;
  };
  // Lambda, TPS and minimum TPS all carry 51 (1 V); data 193 carries 100 (1.95 V).
  const Caso casi[] = {
      {"0-1 V sensor, linear 0-5 V TPS", 0, 0, 100, "1 V", "1 V", "1 V"},
      {"5-0 V type A sensor is inverted", 3, 0, 100, "4 V", "1 V", "1 V"},
      {"5-0 V type B sensor is inverted", 4, 0, 100, "4 V", "1 V", "1 V"},
      {"0.8-1.6 V sensor is not", 5, 0, 100, "1 V", "1 V", "1 V"},
      {"linear 5-0 V TPS inverts its minimum only", 0, 1, 100, "1 V", "1 V", "4 V"},
      {"switch 12-0 V TPS inverts its minimum only", 0, 3, 100, "1 V", "1 V", "4 V"},
      {"switch 0-12 V TPS", 0, 2, 100, "1 V", "1 V", "1 V"},
      {"mono-Bosch TPS shows data 193 as its minimum", 0, 4, 100, "1 V", "1 V", "2 V"},
      {"no TPS", 0, 5, 100, "1 V", "1 V", "1 V"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    Avvia();
    ecu.settaggi[2] = c.tipo_sonda;
    ecu.settaggi[3] = c.tipo_tps;
    ecu.dati[193] = c.dato_193;
    // With the same byte in all three places, a difference between the rows can come only from the
    // types or from data 193.
    ecu.Frame({39, 51, 51, 51, 100, 50, 1, 2});
    Apri();
    EXPECT_EQ(Valore(1), c.lambda);
    EXPECT_EQ(Valore(2), c.tps);
    EXPECT_EQ(Valore(3), c.minimo);
  }
}

TEST_F(Valori, TheMonoBoschMinimumIsTheOneReadWhenTheViewOpened) {
  Avvia();
  ecu.settaggi[3] = 4;
  ecu.dati[193] = 100;
  harness::Bytes secondo = primo;
  // Shown from the frame, 200 would read 3.9 V, so the 2 V below proves that the value still comes
  // from the opening's read.
  secondo[3] = 200;  // a different minimum in the frame redraws the row, still from data 193
  ecu.Frame(primo).Frame(secondo);
  Apri();
  EXPECT_EQ(Valore(3), "2 V");
  EXPECT_EQ(rig->screen().writes(59, 13) - rig->screen().writes(60, 13), 2);
}

TEST_F(Valori, TheEngineSpeedFollowsTheIgnitionTypeAndAStoppedEngineShowsZero) {
  struct Caso {
    std::uint8_t accensione, giri;
    const char* atteso;
  };
  // Ignition type 3 halves the speed of type 0 for the same byte. A larger byte means a slower
  // engine: 0 gives the highest speed, 29200, while 255 is the stopped engine and shows 0.
  for (Caso c :
       {Caso{0, 39, "3000 RPM"}, Caso{3, 39, "1500 RPM"}, Caso{0, 255, "0 RPM"}, Caso{0, 0, "29200 RPM"}}) {
    SCOPED_TRACE(c.atteso);
    Avvia();
    ecu.settaggi[4] = c.accensione;
    harness::Bytes frame = primo;
    frame[0] = c.giri;
    ecu.Frame(frame);
    Apri();
    EXPECT_EQ(Valore(0), c.atteso);
  }
}

TEST_F(Valori, TheLabelsAndUnitsComeFromTheBuildsLanguage) {
  for (const Catalogo* lingua : {&catalogo_in, &catalogo_pl}) {
    Avvia();
    // The catalogue is chosen before Apri so that the view draws its labels and units from it.
    testi = lingua;
    ecu.Frame(primo);
    Apri();
    EXPECT_EQ(rig->text_at(10, 7, 35), lingua->menu_view[0].s);
    // The unit's text brings its own leading space, so nothing is put between number and unit.
    EXPECT_EQ(Valore(0), std::string("3000") + lingua->unita_giri.s);
    // The length comes from the label itself, as it may differ from one language to another.
    EXPECT_EQ(rig->text_at(64, 7, static_cast<int>(std::strlen(lingua->etichetta_lambda))),
              lingua->etichetta_lambda.s);
  }
}

}  // namespace
