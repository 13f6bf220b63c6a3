#include <gtest/gtest.h>

#include <string>

#include "configurator/conversioni.h"

namespace {

std::string Formatta(double valore, int cifre, std::size_t dimensione = LUNGHEZZA_NUMERO) {
  char testo[LUNGHEZZA_NUMERO + 1];
  testo[dimensione] = 'X';  // a guard just past the room given
  FormattaNumero(testo, dimensione, valore, cifre);
  EXPECT_EQ(testo[dimensione], 'X') << "wrote past the room given";
  return testo;
}

struct Caso {
  double valore;
  int cifre;
  const char* testo;
};

TEST(FormattaNumero, RoundsToSignificantDigitsInFixedNotation) {
  const Caso casi[] = {
      {0.0, 2, "0"},           {0.01953125, 2, "0.02"},
      {0.0390625, 2, "0.039"}, {0.99609375, 2, "1"},  // rounding carries into a new digit
      {9.96, 2, "10"},         {0.0996, 2, "0.1"},
      {0.625, 2, "0.62"},  // exact binary ties go to the even digit
      {0.375, 2, "0.38"},      {1.25, 2, "1.2"},
      {3.75, 2, "3.8"},        {0.1171875, 2, "0.12"},  // above the tie: up
      {5.12, 4, "5.12"},       {1305.6, 4, "1306"},
      {1275.0, 4, "1275"},     {5.0, 4, "5"},
      {-2.5, 4, "-2.5"},       {12345.0, 4, "12340"},  // beyond the digits: zeros, never an exponent
      {12355.0, 4, "12360"},   {100000.0, 2, "100000"},
      {0.00001, 2, "0.00001"}, {0.000012345, 4, "0.00001234"},
      {7.5, 0, "8"},  // fewer than one digit counts as one
  };
  for (const auto& c : casi) EXPECT_EQ(Formatta(c.valore, c.cifre), c.testo) << c.valore << " / " << c.cifre;
}

TEST(FormattaNumero, CutsShortWhatDoesNotFitAndStaysTerminated) {
  EXPECT_EQ(Formatta(1305.6, 4, 4), "130");
  EXPECT_EQ(Formatta(0.039, 2, 3), "0.");
  EXPECT_EQ(Formatta(5.0, 2, 1), "");
}

}  // namespace
