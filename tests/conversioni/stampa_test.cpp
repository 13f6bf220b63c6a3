/*
 * Runs the value printers on an in-memory console and compares the text they leave with tables of
 * expected strings. A helper places the cursor, calls one printer and reads back what lies between
 * the start and the final cursor position. The printers take their units from the global catalogue
 * pointer, which the fixture puts back after each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "configurator/conversioni.h"
#include "configurator/stampa_valori.h"
#include "messages/catalogo.h"
#include "platform/console.h"
#include "platform/memory_console.h"

namespace {

class Stampa : public ::testing::Test {
 protected:
  // One test switches this global to Polish; left so, later tests in the same process would read
  // "msek".
  void TearDown() override { testi = &catalogo_it; }

  // What `stampa` writes from column 5 of row 3, up to where it leaves the cursor.
  std::string Scritto(const std::function<void()>& stampa) {
    platform::MemoryConsole console;
    platform::ScopedConsole use(console);
    gotoxy(5, 3);
    stampa();
    // The length comes from the cursor, so a trailing blank the printer added would show up in the
    // comparison.
    const auto& schermo = console.screen();
    EXPECT_EQ(schermo.cursor_y(), 3) << "no line break";
    return schermo.text_at(5, 3, schermo.cursor_x() - 5);
  }
};

struct Caso {
  unsigned value;
  const char* testo;
};

TEST_F(Stampa, AnalogicoPrintsVoltsWithTwoSignificantDigits) {
  // Volts are value x 5 / 256: 32 gives 0.625, an exact tie that goes to the even digit, 0.62,
  // while 255 gives 4.98, which rounds to 5.
  const Caso casi[] = {
      {0, "0 V"},    {1, "0.02 V"},  {2, "0.039 V"}, {6, "0.12 V"},  {32, "0.62 V"}, {51, "1 V"},
      {64, "1.2 V"}, {128, "2.5 V"}, {192, "3.8 V"}, {200, "3.9 V"}, {204, "4 V"},   {255, "5 V"},
  };
  for (const auto& c : casi)
    EXPECT_EQ(Scritto([&] { StampaAnalogico(static_cast<std::uint8_t>(c.value)); }), c.testo) << c.value;
}

TEST_F(Stampa, TempoPrintsSecondsWithTwoSignificantDigits) {
  const struct {
    unsigned base_ms, value;
    const char* testo;
  } casi[] = {
      {4, 1, "0.004 sec"},  {4, 127, "0.51 sec"}, {4, 255, "1 sec"}, {20, 25, "0.5 sec"},
      {20, 127, "2.5 sec"}, {20, 255, "5.1 sec"}, {20, 0, "0 sec"},
  };
  // The product is in milliseconds: 4 x 127 = 508 ms prints as 0.51 sec.
  for (const auto& c : casi)
    EXPECT_EQ(Scritto([&] {
                StampaTempo(static_cast<std::uint8_t>(c.value), static_cast<std::uint8_t>(c.base_ms));
              }),
              c.testo)
        << c.base_ms << " x " << c.value;
}

TEST_F(Stampa, PosizioneAndMilliPrintTheByteInDecimal) {
  EXPECT_EQ(Scritto([] { StampaPosizione(0, 0); }), "0");
  EXPECT_EQ(Scritto([] { StampaPosizione(255, 0); }), "255");
  // With a nonzero flag the low seven bits are the magnitude: 133 - 128 = 5.
  EXPECT_EQ(Scritto([] { StampaPosizione(133, 1); }), "-5");
  EXPECT_EQ(Scritto([] { StampaPosizione(228, 0x80); }), "-100");
  EXPECT_EQ(Scritto([] { StampaPosizione(128, 1); }), "-0");
  EXPECT_EQ(Scritto([] { StampaMilli(0); }), "0 msec");
  EXPECT_EQ(Scritto([] { StampaMilli(20); }), "20 msec");
  EXPECT_EQ(Scritto([] { StampaMilli(255); }), "255 msec");
}

TEST_F(Stampa, PosizioneWithASignFlagTheByteDoesNotMatchPrintsItsMagnitude) {
  EXPECT_EQ(Scritto([] { StampaPosizione(5, 1); }), "-5");
  EXPECT_EQ(Scritto([] { StampaPosizione(0, 1); }), "-0");
  EXPECT_EQ(Scritto([] { StampaPosizione(127, 1); }), "-127");
}

TEST_F(Stampa, UnitsComeFromTheBuildsCatalogue) {
  testi = &catalogo_pl;
  EXPECT_EQ(Scritto([] { StampaMilli(20); }), "20 msek");
  EXPECT_EQ(Scritto([] { StampaTempo(25, 20); }), "0.5 sek");
}

TEST_F(Stampa, WritesInTheCurrentColour) {
  platform::MemoryConsole console;
  platform::ScopedConsole use(console);
  textcolor(12);
  gotoxy(1, 1);
  StampaAnalogico(128);
  for (int x = 1; x <= 5; ++x) EXPECT_EQ(console.screen().cell(x, 1).attr, 0x0C) << x;
  // Counting writes catches even a blank, which would look the same as an untouched cell.
  EXPECT_EQ(console.screen().writes(6, 1), 0u) << "nothing padded after the text";
}

}  // namespace
