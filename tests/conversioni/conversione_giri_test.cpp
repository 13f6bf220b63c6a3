#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <set>
#include <tuple>
#include <utility>

#include "configurator/conversioni.h"

namespace {

unsigned Numeratore(unsigned n_cil) {
  switch (n_cil) {
    case 1:
      return 24000;
    case 2:
      return 20000;
    case 3:
      return 15000;
    default:
      return 30000;
  }
}

unsigned Quoziente(unsigned digitale, unsigned n_cil) { return Numeratore(n_cil) / std::max(digitale, 4u); }

// The double nearest to 3.9 is m / 2^51 exactly; these are m and 39 x 2^51 - 10 x m, the
// amount (in units of 1 / (10 x 2^51)) by which it falls short of 3.9.
struct FattoreEsatto {
  std::uint64_t mantissa;
  std::uint64_t difetto;
};

FattoreEsatto Fattore() {
  auto bits = std::bit_cast<std::uint64_t>(3.9);
  auto esponente = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  EXPECT_EQ(esponente, 1);  // 3.9 lies in [2, 4): value = m / 2^51 with a 53-bit m
  std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  std::uint64_t tre_e_nove = 39 * (std::uint64_t{1} << 51);
  EXPECT_LT(10 * m, tre_e_nove) << "the double 3.9 is expected below 3.9";
  return {m, tre_e_nove - 10 * m};
}

// rpm from exact rational arithmetic with the binary value of the double 3.9:
// q x 3.9 + 50 - q x shortfall, truncated, then down to the hundred. q x 3.9 is a multiple
// of 0.1 and the shortfall is positive and below 0.1 for every q used, so the truncation
// only drops one unit where q x 3.9 is a whole number.
unsigned GiriEsatti(unsigned q, const FattoreEsatto& f) {
  EXPECT_LT(q * f.difetto, std::uint64_t{1} << 51) << "shortfall of q x 3.9 must stay below 0.1";
  unsigned decimi = q * 39;  // q x 3.9 in tenths
  unsigned t = decimi / 10 + 50 - (decimi % 10 == 0 && q > 0 ? 1 : 0);
  return t / 100 * 100;
}

// q x 3.9 brought to the nearest hundred, a half going up, with the true 3.9.
unsigned GiriArrotondati(unsigned q) { return (q * 39 + 500) / 1000 * 100; }

TEST(ConversioneGiri, MatchesExactArithmeticOfTheDouble39ForEveryByteAndIgnitionType) {
  auto fattore = Fattore();
  for (unsigned n_cil = 0; n_cil < 256; ++n_cil) {
    for (unsigned digitale = 0; digitale < 255; ++digitale) {
      ASSERT_EQ(ConversioneGiri(static_cast<std::uint8_t>(digitale), static_cast<std::uint8_t>(n_cil)),
                GiriEsatti(Quoziente(digitale, n_cil), fattore))
          << "digitale " << digitale << " n_cil " << n_cil;
    }
  }
}

TEST(ConversioneGiri, EngineStoppedByteGivesZeroForEveryIgnitionType) {
  for (unsigned n_cil = 0; n_cil < 256; ++n_cil)
    EXPECT_EQ(ConversioneGiri(255, static_cast<std::uint8_t>(n_cil)), 0u) << "n_cil " << n_cil;
}

// Numerator classes: 0 stands for four cylinders and both coil types (every code but 1..3).
int Classe(unsigned n_cil) { return (n_cil >= 1 && n_cil <= 3) ? static_cast<int>(n_cil) : 0; }

TEST(ConversioneGiri, ExactlyTheHalfwayProductsComeOutOneHundredLower) {
  const std::set<std::pair<int, unsigned>> attesi = {
      {0, 0},  {0, 1},  {0, 2}, {0, 3},  {0, 4}, {0, 12}, {0, 20}, {0, 60},
      {1, 16}, {1, 48}, {2, 8}, {2, 40}, {3, 6}, {3, 10}, {3, 30},
  };
  std::set<std::pair<int, unsigned>> trovati;
  for (unsigned n_cil = 0; n_cil < 256; ++n_cil) {
    for (unsigned digitale = 0; digitale < 255; ++digitale) {
      unsigned giri = ConversioneGiri(static_cast<std::uint8_t>(digitale), static_cast<std::uint8_t>(n_cil));
      unsigned arrotondati = GiriArrotondati(Quoziente(digitale, n_cil));
      if (giri == arrotondati) continue;
      EXPECT_EQ(giri + 100, arrotondati) << "digitale " << digitale << " n_cil " << n_cil;
      trovati.emplace(Classe(n_cil), digitale);
    }
  }
  EXPECT_EQ(trovati, attesi);
}

TEST(ConversioneGiri, ExamplesOfTheConversionTable) {
  const std::tuple<unsigned, unsigned, unsigned> casi[] = {
      // n_cil, digitale, rpm
      {0, 0, 29200}, {0, 4, 29200},  {4, 4, 29200}, {5, 12, 9700}, {0, 20, 5800},
      {7, 60, 1900}, {1, 16, 5800},  {1, 48, 1900}, {2, 8, 9700},  {2, 40, 1900},
      {3, 6, 9700},  {3, 10, 5800},  {3, 30, 1900}, {0, 5, 23400}, {0, 10, 11700},
      {0, 50, 2300}, {0, 100, 1200}, {0, 128, 900}, {0, 200, 600}, {0, 254, 500},
      {1, 100, 900}, {3, 100, 600},  {1, 0, 23400}, {2, 3, 19500}, {3, 1, 14600},
  };
  for (auto [n_cil, digitale, giri] : casi)
    EXPECT_EQ(ConversioneGiri(static_cast<std::uint8_t>(digitale), static_cast<std::uint8_t>(n_cil)), giri)
        << "digitale " << digitale << " n_cil " << n_cil;
}

TEST(ConversioneDigitaleAnalogica, IsTheExactFractionOfFiveVoltsForEveryByte) {
  for (unsigned digitale = 0; digitale < 256; ++digitale)
    EXPECT_EQ(static_cast<double>(ConversioneDigitaleAnalogica(static_cast<std::uint8_t>(digitale))),
              digitale * 5 / 256.0)
        << digitale;
}

}  // namespace
