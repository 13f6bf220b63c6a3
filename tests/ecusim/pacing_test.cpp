// Reply timing: the reaction time, and the 4800-baud pacing of a real line.
#include <gtest/gtest.h>

#include "ecu_test_util.h"
#include "ecusim/ecu.h"

namespace ecusim {
namespace {

using testing::send_timed;

EcuConfig paced() {
  EcuConfig config;
  config.timing = LineTiming{true, 2084, 300};
  return config;
}

TEST(Pacing, OffAllReplyBytesLeaveAfterTheReactionTime) {
  Ecu ecu;
  auto timed = send_timed(ecu, {7, 193, 200}, 1'000'000);
  ASSERT_EQ(timed.size(), 3u);
  for (auto& t : timed) EXPECT_EQ(t.at, 1'000'000 + 300);
  EXPECT_LT(ecu.config().timing.reaction, 1000) << "well inside the PC's 28 ms wait";
}

TEST(Pacing, OnRequestBurstIsTimedAsIfOnTheWire) {
  // A pty delivers the three request bytes at once; on the wire they take three byte times.
  Ecu ecu(paced());
  auto timed = send_timed(ecu, {7, 193, 200}, 1'000'000);
  ASSERT_EQ(timed.size(), 3u);
  const Micros start = 1'000'000 + 3 * 2084 + 300;
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(timed[i].at, start + static_cast<Micros>(i + 1) * 2084);
}

TEST(Pacing, OnBytesSentSlowerThanTheLineAreNotDelayedFurther) {
  Ecu ecu(paced());
  std::vector<TimedByte> timed;
  Micros at = 1'000'000;
  for (std::uint8_t b : {std::uint8_t{9}, std::uint8_t{9}}) {
    at += 4500;  // slower than 2084 a byte, within the silence limit
    for (auto& t : ecu.receive(b, at)) timed.push_back(t);
  }
  ASSERT_EQ(timed.size(), 2u);
  EXPECT_EQ(timed[0].at, at + 300 + 2084);
}

TEST(Pacing, OnAReplyWaitsForTheLineToBeFree) {
  Ecu ecu(paced());
  auto first = send_timed(ecu, {11, 11}, 1'000'000);
  auto second = send_timed(ecu, {9, 9}, 1'000'001);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_GE(second.front().at, first.back().at + 2084);
}

}  // namespace
}  // namespace ecusim
