#include "platform/clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/line.h"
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
