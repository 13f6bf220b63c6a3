#include "platform/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/line.h"
#include "platform/pause.h"
#include "platform/timing.h"

using platform::Micros;
using platform::VirtualClock;

TEST(VirtualClock, RunsEventsInTimeThenSchedulingOrder) {
  VirtualClock clock;
  std::vector<int> order;
  clock.at(300, [&] { order.push_back(3); });
  clock.at(100, [&] { order.push_back(1); });
  clock.at(100, [&] { order.push_back(2); });
  clock.at(301, [&] { order.push_back(4); });
  clock.advance_to(300);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(clock.now(), 300);
  EXPECT_EQ(clock.next_event_time(), 301);
}

TEST(VirtualClock, EventSeesItsOwnTimeAndMayScheduleMore) {
  VirtualClock clock;
  std::vector<Micros> seen;
  clock.at(10, [&] {
    seen.push_back(clock.now());
    clock.after(5, [&] { seen.push_back(clock.now()); });
  });
  clock.advance_to(100);
  EXPECT_EQ(seen, (std::vector<Micros>{10, 15}));
  EXPECT_EQ(clock.now(), 100);
}

TEST(VirtualClock, CancelledEventNeverRuns) {
  VirtualClock clock;
  bool ran = false;
  auto id = clock.at(10, [&] { ran = true; });
  clock.cancel(id);
  clock.cancel(id);  // a second cancel is harmless
  clock.advance_to(20);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(clock.idle());
}

TEST(VirtualClock, RunNextJumpsToTheEarliestEvent) {
  VirtualClock clock;
  int runs = 0;
  clock.at(2'000'000, [&] { ++runs; });
  EXPECT_TRUE(clock.run_next());
  EXPECT_EQ(clock.now(), 2'000'000);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(clock.run_next());
}

TEST(VirtualClock, TimeOfDayStartsWhereTheTestPutsIt) {
  VirtualClock clock(41 * 1'000'000 + 999'000);  // 1 ms before second 42
  EXPECT_EQ(clock.time_of_day_seconds(), 41);
  clock.advance_by(1000);
  EXPECT_EQ(clock.time_of_day_seconds(), 42);
}

TEST(VirtualClock, DelayAdvancesTheActiveClock) {
  VirtualClock clock;
  platform::ScopedClock use(clock);
  delay(28);
  EXPECT_EQ(clock.now(), 28'000);
}

TEST(LineSettings, CharacterTimeCountsEveryBit) {
  EXPECT_EQ(platform::character_time({4800, 8, 'N', 1}), 2084);  // 10 bits, rounded up
  EXPECT_EQ(platform::character_time({2400, 7, 'E', 2}), 4584);  // 11 bits
}

// Short pauses on the system clock that the machine promises no news for run ahead of the
// clock; time is never lost: a pause that sleeps, and a catch-up before the program acts,
// wait until the program's own time.
namespace {
// As a line promises: no byte before a time that does not move (here 10 ms after the start).
Micros quiet_until = 0;
Micros promised_quiet() { return std::max<Micros>(0, quiet_until - platform::active_clock().now()); }

struct PromisedQuiet : ::testing::Test {
  platform::SystemClock& clock = static_cast<platform::SystemClock&>(platform::active_clock());
  Micros start = 0;
  void SetUp() override {
    start = clock.now();
    quiet_until = start + 10'000;
    platform::set_quiet_for(promised_quiet);
  }
  void TearDown() override {
    platform::set_quiet_for(nullptr);
    clock.catch_up();
  }
};
}  // namespace

TEST_F(PromisedQuiet, PausesThatRanAheadAreMadeUpBeforeTheProgramActs) {
  for (int i = 0; i < 5; ++i) delay(1);
  clock.catch_up();
  EXPECT_GE(clock.now() - start, 5'000);
}

TEST_F(PromisedQuiet, APauseBeyondThePromiseSleepsUntilTheProgramsOwnTime) {
  // Nine run ahead; the tenth would end where a byte may come, so it sleeps until then.
  for (int i = 0; i < 10; ++i) delay(1);
  EXPECT_GE(clock.now() - start, 10'000);
}

TEST_F(PromisedQuiet, ATimedPauseMakesUpWhatThePollStepsRanAheadBy) {
  for (int i = 0; i < 8; ++i) delay(1);
  delay(50);
  EXPECT_GE(clock.now() - start, 58'000);
}
