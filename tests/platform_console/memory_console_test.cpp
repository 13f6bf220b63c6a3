// The test console: keys scripted on the virtual clock, the tone recorder, installation.
#include "platform/memory_console.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/speaker.h"
#include "platform/timing.h"

namespace {

using platform::Micros;
using platform::Tone;

// Members are built in this order and destroyed in reverse, so each scope object ends before the
// clock or console it was given. The free functions such as kbhit, getch and cprintf take no
// console argument; they reach these two objects through the scopes.
class MemoryConsoleKeys : public ::testing::Test {
 protected:
  platform::VirtualClock clock;
  platform::ScopedClock use_clock{clock};
  platform::MemoryConsole console;
  platform::ScopedConsole use_console{console};
};

TEST_F(MemoryConsoleKeys, KbhitSeesAKeyOnlyFromItsTimeAndNeverTakesIt) {
  console.keys().at(1000, 'a');
  // Starting at 997 shows that a poll pays its 1 us before it looks: the three calls look at 998,
  // 999 and 1000, and the third already finds the key.
  clock.advance_to(997);
  EXPECT_EQ(kbhit(), 0);
  EXPECT_EQ(clock.now(), 998) << "a keyboard poll costs 1 us";
  EXPECT_EQ(kbhit(), 0);
  EXPECT_EQ(kbhit(), 1) << "due at 1000";
  EXPECT_EQ(kbhit(), 1);
  EXPECT_EQ(console.keys().size(), 1u);
  EXPECT_EQ(getch(), 'a');
  EXPECT_EQ(kbhit(), 0);
}

TEST_F(MemoryConsoleKeys, GetchMovesTheClockToTheKeyAndRunsEventsOnTheWay) {
  std::vector<Micros> ran;
  clock.at(400, [&] { ran.push_back(clock.now()); });
  // Lies beyond the key at 1500, so it must still be pending when getch returns.
  clock.at(2000, [&] { ran.push_back(clock.now()); });
  console.keys().at(1500, '7');
  EXPECT_EQ(getch(), '7');
  EXPECT_EQ(clock.now(), 1500);
  EXPECT_EQ(ran, (std::vector<Micros>{400}));
}

TEST_F(MemoryConsoleKeys, GetchOfAKeyAlreadyDueDoesNotMoveTheClock) {
  console.keys().at(100, 'x');
  clock.advance_to(5000);
  EXPECT_EQ(getch(), 'x');
  EXPECT_EQ(clock.now(), 5000);
}

TEST_F(MemoryConsoleKeys, ExtendedKeyArrivesAsZeroThenItsScanCode) {
  // The Enter behind the arrow proves that the second half is kept: if the scan code were dropped,
  // the second getch would return 13 instead of 72.
  console.keys().extended(platform::scan::kUp).press(13);
  EXPECT_EQ(getch(), 0);
  EXPECT_EQ(kbhit(), 1) << "the scan code is waiting";
  EXPECT_EQ(getch(), 72);
  EXPECT_EQ(getch(), 13);
}

TEST_F(MemoryConsoleKeys, TypedTextAndLaterKeysComeInScriptOrder) {
  clock.advance_to(50);
  // The typed text has no time of its own, and the last key asks for 10, which is before both the
  // clock (50) and 'q' (3000). A key is held back to the time of the one before it, so all six are
  // read at 3000.
  console.keys().at(3000, 'q').type("2.5\r").at(10, 27);
  std::vector<int> codes;
  std::vector<Micros> times;
  for (int i = 0; i < 6; ++i) {
    codes.push_back(getch());
    times.push_back(clock.now());
  }
  EXPECT_EQ(codes, (std::vector<int>{'q', '2', '.', '5', '\r', 27}));
  EXPECT_EQ(times, (std::vector<Micros>{3000, 3000, 3000, 3000, 3000, 3000}))
      << "no key overtakes the one before";
}

TEST_F(MemoryConsoleKeys, EmptyScriptMakesGetchThrowWithTheScreen) {
  // Column 12 leaves eleven blanks before the text. The search below includes them, so it also
  // checks that the message keeps the screen's layout.
  gotoxy(12, 12);
  cprintf("PREMERE UN TASTO");
  console.keys().press('a');
  EXPECT_EQ(getch(), 'a');
  try {
    getch();
    FAIL() << "getch returned with no key left";
  } catch (const platform::KeysExhausted& error) {
    std::string message = error.what();
    EXPECT_NE(message.find("key script is empty"), std::string::npos) << message;
    EXPECT_NE(message.find("           PREMERE UN TASTO"), std::string::npos) << message;
  }
}

// A resize is the terminal's business: the console takes it where it falls due, in a kbhit
// or a getch, and the program reads the keys around it in their order.
TEST_F(MemoryConsoleKeys, ResizesAreTakenInWaitsAndNeverReadAsKeys) {
  console.keys().at(100, 'a').resize_at(200, {100, 40}).at(300, 'b').resize_at(400, {60, 20});
  EXPECT_EQ(getch(), 'a');
  clock.advance_to(250);
  // The resize due at 200 is taken by this poll, yet the answer is 0 because 'b' is not due until
  // 300.
  EXPECT_EQ(kbhit(), 0);
  EXPECT_EQ(console.resizes(), (std::vector<platform::TerminalSize>{{100, 40}}));
  EXPECT_EQ(getch(), 'b');
  EXPECT_EQ(clock.now(), 300);
  // The wait takes the resize due at 400 before it finds that no key is left, so the list below
  // holds both sizes even though getch threw.
  EXPECT_THROW(getch(), platform::KeysExhausted) << "a resize is no key";
  EXPECT_EQ(console.resizes(), (std::vector<platform::TerminalSize>{{100, 40}, {60, 20}}));
}

// A driver that makes up keys as the program asks for them: the refill runs whenever kbhit
// or getch finds the script empty, and hears of every key taken with its time.
TEST_F(MemoryConsoleKeys, AnEmptyScriptIsRefilledAndEveryKeyTakenIsReported) {
  int refills = 0;
  std::vector<bool> reading;
  console.when_empty([&](bool waits) {
    reading.push_back(waits);
    // Supplies '1' and then '2'. The third call adds nothing, which leaves the script empty and
    // makes the last getch throw.
    if (++refills <= 2) console.keys().at(clock.now() + 1000, '0' + refills);
  });
  std::vector<std::pair<int, Micros>> taken;
  console.when_taken([&](const platform::ScriptedKey& k) {
    // Stores how long the key had been due. The kbhit at 1 us sets '1' for 1001 and it is read at
    // 3001, so 2000; '2' is set for 4001 and getch waits exactly until then, so 0.
    taken.push_back({k.key.code, clock.now() - k.due});
  });
  EXPECT_EQ(kbhit(), 0) << "refilled, but not due yet";
  EXPECT_EQ(refills, 1);
  clock.advance_by(3000);
  EXPECT_EQ(getch(), '1');
  EXPECT_EQ(getch(), '2');
  EXPECT_THROW(getch(), platform::KeysExhausted);
  EXPECT_EQ(taken, (std::vector<std::pair<int, Micros>>{{'1', 2000}, {'2', 0}}))
      << "the first was waiting, the second was read when due";
  EXPECT_EQ(reading, (std::vector<bool>{false, true, true}));
}

TEST_F(MemoryConsoleKeys, ScopedConsoleBringsThePreviousConsoleBack) {
  {
    platform::MemoryConsole inner;
    platform::ScopedConsole use_inner(inner);
    cprintf("inner");
    EXPECT_EQ(inner.screen().text_at(1, 1, 5), "inner");
  }
  // Landing in column 1 shows that the inner text did not move the outer console's cursor either.
  cprintf("outer");
  EXPECT_EQ(console.screen().text_at(1, 1, 5), "outer");
}

// Adds nothing to the fixture; it only gives the tone tests a suite name of their own.
class MemoryConsoleTones : public MemoryConsoleKeys {};

TEST_F(MemoryConsoleTones, EachSoundToNosoundIsOneToneOnTheClock) {
  clock.advance_to(1000);
  sound(138);
  delay(50);
  nosound();
  delay(10);
  sound(200);
  delay(50);
  nosound();
  // Each tone is frequency, start and length, the last two in microseconds while delay takes
  // milliseconds. The second starts at 1000 + 50'000 + 10'000 = 61'000.
  EXPECT_EQ(console.tones(), (std::vector<Tone>{{138, 1000, 50'000}, {200, 61'000, 50'000}}));
}

TEST_F(MemoryConsoleTones, NewFrequencyEndsTheToneThatPlaysAndSilenceRecordsNothing) {
  nosound();
  sound(10);
  delay(5);
  // Closes the first tone at 5000 us and opens the next at the same instant, with no nosound
  // between them. The extra nosound calls at both ends find no tone playing and leave no entry.
  sound(426);
  EXPECT_TRUE(console.speaker().sounding());
  delay(50);
  nosound();
  nosound();
  EXPECT_EQ(console.tones(), (std::vector<Tone>{{10, 0, 5000}, {426, 5000, 50'000}}));
}

}  // namespace
