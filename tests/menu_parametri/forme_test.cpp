// The forms in which a typed number becomes an ECU byte, and the TPS conversions both ways.
#include <gtest/gtest.h>

#include <cstdint>

#include "configurator/conversioni.h"
#include "configurator/menu_parametri.h"

namespace {

TEST(ByteEntro, HoldsToTheLimitsThenTruncatesTowardZero) {
  struct Caso {
    float x, minimo, massimo;
    int atteso;
  };
  const Caso casi[] = {
      {254.99f, 0, 255, 254}, {300, 0, 255, 255}, {10, 20, 240, 20}, {250, 20, 240, 240},
      {19.99f, 20, 240, 20},  {0.5f, 1, 255, 1},  {-3, 0, 100, 0},   {239.9f, 20, 240, 239},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(ByteEntro(c.x, c.minimo, c.massimo), c.atteso);
  }
}

TEST(ConteggioTensione, ScalesVoltsToCountsWithOrWithoutTheHalf) {
  // 0.3 V is 15.36 counts; with the half it is 15.86, still 15 once truncated.
  EXPECT_EQ(ByteEntro(ConteggioTensione(0.3f, true), 0, 25), 15);
  EXPECT_EQ(ByteEntro(ConteggioTensione(0.5f, true), 0, 25), 25);  // 26.1 before the cap
  EXPECT_EQ(ByteEntro(ConteggioTensione(2.5f, false), 0, 255), 128);
  EXPECT_EQ(ByteEntro(ConteggioTensione(1.0f, false), 0, 255), 51);
  EXPECT_EQ(ByteEntro(ConteggioTensione(1.0f, true), 0, 255), 51);    // 51.7
  EXPECT_EQ(ByteEntro(ConteggioTensione(0.7f, true), 26, 255), 36);   // 36.34
  EXPECT_EQ(ByteEntro(ConteggioTensione(0.3f, true), 26, 255), 26);   // the lower limit
  EXPECT_EQ(ByteEntro(ConteggioTensione(5.0f, false), 0, 255), 255);  // 256 counts
}

TEST(PeriodoGiri, IsKOverTheSpeedTimes3Point9ForTheIgnitionType) {
  struct Caso {
    float giri;
    std::uint8_t n_cil;
    int atteso;
  };
  const Caso casi[] = {
      {3000, 0, 39},                 // 4 cylinders: 30000 / 3000 x 3.9
      {1200, 0, 97},                 // 97.5
      {3000, 4, 39},                 // both coil types share the four-cylinder constant
      {3000, 5, 39}, {3000, 1, 31},  // 5 cylinders: 24000 / 3000 x 3.9 = 31.2
      {3000, 2, 26},                 // 6 cylinders: 26
      {3000, 3, 19},                 // 8 cylinders: 19.5
      {300, 0, 255},                 // 390 is capped
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(testing::Message() << c.giri << " rpm, type " << int{c.n_cil});
    EXPECT_EQ(ByteEntro(PeriodoGiri(c.giri, c.n_cil), 0, 255), c.atteso);
  }
}

TEST(PosizioneConSegno, IsSignAndMagnitudeWithTheMagnitudeHeldTo100) {
  struct Caso {
    const char* testo;
    int atteso;
  };
  const Caso casi[] = {
      {"5", 5},      {"-5", 133}, {"-0", 128},   {"0", 0},     {"150", 100}, {"-100", 228},
      {"-150", 228}, {"7.9", 7},  {"-7.9", 135}, {"--5", 128},  // a second minus sign cannot make the
                                                                // magnitude negative
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.testo);
    EXPECT_EQ(PosizioneConSegno(c.testo), c.atteso);
  }
}

TEST(Tps, ConvertsBetweenTheCountShownAndTheEcusByteByTpsType) {
  struct Caso {
    std::uint8_t tipo, isteresi, mostrato, ecu;
  };
  const Caso casi[] = {
      {0, 20, 128, 128},  // LINEARE 0-5 V
      {2, 20, 128, 128},  // SWITCH 0-12 V
      {5, 20, 128, 128},  // SENZA TPS
      {1, 20, 128, 127},  // LINEARE 5-0 V runs backwards
      {3, 20, 51, 204},   // SWITCH 12-0 V as well
      {4, 20, 51, 31},    // MONOBOSCH: relative to the hysteresis
      {4, 10, 128, 118},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(testing::Message() << "type " << int{c.tipo} << ", count " << int{c.mostrato});
    EXPECT_EQ(TpsVersoEcu(c.mostrato, c.tipo, c.isteresi), c.ecu);
    EXPECT_EQ(TpsDaEcu(c.ecu, c.tipo, c.isteresi), c.mostrato);
  }
}

TEST(Tps, AMonoBoschCountNotAboveTheHysteresisIsSentAs0AndTheAdditionWraps) {
  EXPECT_EQ(TpsVersoEcu(15, 4, 20), 0);
  EXPECT_EQ(TpsVersoEcu(20, 4, 20), 0);
  EXPECT_EQ(TpsVersoEcu(21, 4, 20), 1);
  EXPECT_EQ(TpsDaEcu(250, 4, 10), 4);  // modulo 256
}

}  // namespace
