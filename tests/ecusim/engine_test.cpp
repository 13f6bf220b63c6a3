// The live model: the drive cycle, the lambda loop and how the ECU's parameters steer it.
// Parameters are changed through the protocol, as the configurator would.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "ecu_test_util.h"
#include "ecusim/ecu.h"

namespace ecusim {
namespace {

using testing::send;

struct Sample {
  Phase phase;
  LiveValues live;
};

// Samples the model every 10 ms, with to_s itself left out. A run from 0 to 60 gives 6000 samples,
// and when from_s is 0 the index is the second times 100: second 31 is s[3100].
std::vector<Sample> run(Ecu& ecu, double from_s, double to_s) {
  std::vector<Sample> out;
  for (Micros t = static_cast<Micros>(from_s * 1e6); t < static_cast<Micros>(to_s * 1e6); t += 10'000) {
    // phase() takes no time of its own, so live_values(t) has to bring the model to t first. Read
    // the other way round, each phase would belong to the sample before.
    LiveValues v = ecu.live_values(t);
    out.push_back({ecu.phase(), v});
  }
  return out;
}

// The closing byte is the sum of the others modulo 256: 8 + 174 + 80 = 262 goes out as 6. A failed
// ASSERT leaves only this helper, so the calling test carries on.
void write_data(Ecu& ecu, std::uint8_t address, std::uint8_t value) {
  ASSERT_EQ(send(ecu, {8, address, value, static_cast<std::uint8_t>(8 + address + value)}, 0),
            (std::vector<std::uint8_t>{130, 130}));
}

void write_setting(Ecu& ecu, std::uint8_t index, std::uint8_t value) {
  ASSERT_EQ(send(ecu, {5, index, value, static_cast<std::uint8_t>(5 + index + value)}, 0),
            (std::vector<std::uint8_t>{130, 130}));
}

// The second cycle's idle, after the cold-sensor phase and a deceleration.
constexpr double kIdleFrom = 31.0, kIdleTo = 36.0;
constexpr Micros kIdleAt = static_cast<Micros>(kIdleFrom * 1e6);

// Needs at least one sample: on an empty vector both iterators are end() and must not be
// dereferenced.
int actuator_swing(const std::vector<Sample>& s) {
  auto [lo, hi] = std::minmax_element(s.begin(), s.end(),
                                      [](auto& a, auto& b) { return a.live.actuator < b.live.actuator; });
  return hi->live.actuator - lo->live.actuator;
}

double mean_actuator(const std::vector<Sample>& s) {
  double sum = 0;
  for (auto& x : s) sum += x.live.actuator;
  return sum / static_cast<double>(s.size());
}

TEST(Engine, DriveCycleGoesThroughEveryPhase) {
  Ecu ecu;
  auto s = run(ecu, 0, 60);
  for (Phase p : {Phase::kColdSensor, Phase::kIdle, Phase::kCruise, Phase::kFullThrottle, Phase::kCutOff})
    EXPECT_TRUE(std::any_of(s.begin(), s.end(), [p](auto& x) { return x.phase == p; })) << int(p);
  // Idle near 850 rpm: the period count 30000 x 3.9 / 850 = 137; flat out above 4000 rpm.
  EXPECT_NEAR(s[static_cast<std::size_t>(kIdleFrom * 100)].live.speed, 137, 2);
  // The speed is a period count, so the fastest moment has the smallest value: a count of 29 is
  // 117000 / 29 = 4034 rpm.
  EXPECT_LT(std::min_element(s.begin(), s.end(), [](auto& a, auto& b) { return a.live.speed < b.live.speed; })
                ->live.speed,
            30);
  std::set<int> tps_states;
  for (auto& x : s) tps_states.insert(x.live.tps_state);
  EXPECT_EQ(tps_states, (std::set<int>{0, 1, 2, 3}));
}

// A drive cycle of another length runs the same course in its own time: the speed and the
// throttle at each point of a 2-second cycle are those at the same point of the 30-second one,
// and once the sensor is warm one short cycle goes through every phase.
TEST(Engine, AShortDriveCycleRunsTheWholeCourseInItsOwnTime) {
  EcuConfig short_cycle;
  short_cycle.cycle = 2'000'000;
  Ecu quick(short_cycle), normal;
  for (double point : {0.1, 0.3, 0.55, 0.6, 0.7, 0.8}) {
    const LiveValues q = quick.live_values(static_cast<Micros>(10e6 + point * 2e6));
    const LiveValues n = normal.live_values(static_cast<Micros>(30e6 + point * 30e6));
    EXPECT_NEAR(q.speed, n.speed, 1) << point;
    EXPECT_NEAR(q.tps, n.tps, 1) << point;
  }
  Ecu ecu(short_cycle);
  auto s = run(ecu, 12, 14);
  for (Phase p : {Phase::kIdle, Phase::kCruise, Phase::kFullThrottle, Phase::kCutOff})
    EXPECT_TRUE(std::any_of(s.begin(), s.end(), [p](auto& x) { return x.phase == p; })) << int(p);
}

TEST(Engine, LambdaSwingsRichAndLeanAtIdle) {
  Ecu ecu;
  auto s = run(ecu, kIdleFrom, kIdleTo);
  // A window that reached into another phase could show a swing that is not the idle loop's, so
  // the test stops here if one does.
  ASSERT_TRUE(std::all_of(s.begin(), s.end(), [](auto& x) { return x.phase == Phase::kIdle; }));
  auto [lo, hi] =
      std::minmax_element(s.begin(), s.end(), [](auto& a, auto& b) { return a.live.lambda < b.live.lambda; });
  EXPECT_LT(lo->live.lambda, 12);  // below 0.23 V
  EXPECT_GT(hi->live.lambda, 33);  // above 0.64 V
  std::set<int> states;
  for (auto& x : s) states.insert(x.live.lambda_state);
  EXPECT_TRUE(states.contains(0) && states.contains(2));
}

TEST(Engine, ShorterStepTimesSwingTheActuatorWider) {
  Ecu slow, fast;
  for (std::uint8_t a : {std::uint8_t{174}, std::uint8_t{175}}) {
    write_data(slow, a, 80);
    write_data(fast, a, 8);
  }
  // Only the two step times differ between the ECUs, 80 against 8. The margin of 5 counts keeps a
  // chance difference of a count or two from passing.
  EXPECT_GT(actuator_swing(run(fast, kIdleFrom, kIdleTo)), actuator_swing(run(slow, kIdleFrom, kIdleTo)) + 5);
}

// The actuator keeps swinging at idle, so single samples say little; the means over the same five
// seconds show where each loop settles.
TEST(Engine, HigherReferenceHoldsTheMixtureRicher) {
  Ecu low, high;
  write_data(high, 199, 35);  // 0.68 V against the factory 0.45 V
  EXPECT_GT(mean_actuator(run(high, kIdleFrom, kIdleTo)), mean_actuator(run(low, kIdleFrom, kIdleTo)) + 1.5);
}

TEST(Engine, CutOffHoldsItsPositionUnlessSwitchedOff) {
  Ecu on, off;
  write_data(on, 206, 77);
  write_setting(off, 0, 0);
  // Both windows lie inside the first cycle's deceleration, so the ECU with setting 0 at its
  // default must report cut-off in each of the 150 samples.
  auto with = run(on, 22.5, 24);
  auto without = run(off, 22.5, 24);
  EXPECT_TRUE(std::all_of(with.begin(), with.end(),
                          [](auto& x) { return x.phase == Phase::kCutOff && x.live.actuator == 77; }));
  EXPECT_TRUE(
      std::none_of(without.begin(), without.end(), [](auto& x) { return x.phase == Phase::kCutOff; }));
  EXPECT_LT(with.back().live.lambda, 5) << "no fuel: the sensor reads lean";
}

TEST(Engine, MinimumTpsIsLearntOrFixed) {
  Ecu learnt, fixed;
  write_setting(fixed, 21, 40);
  EXPECT_EQ(learnt.live_values(kIdleAt).min_tps, 25);  // the closed-throttle reading
  EXPECT_EQ(fixed.live_values(kIdleAt).min_tps, 40);
  // A 5-0 V sensor reports the same minimum inverted.
  write_setting(learnt, 3, 1);
  // One millisecond later the throttle is still closed, so the reading and its minimum agree: both
  // go from 25 to 255 - 25 = 230.
  LiveValues v = learnt.live_values(kIdleAt + 1000);
  EXPECT_EQ(v.min_tps, 255 - 25);
  EXPECT_EQ(v.tps, 255 - 25);
}

TEST(Engine, IgnitionTypeScalesTheSpeedByte) {
  Ecu four, eight;
  write_setting(eight, 4, 3);
  // Halving the count rounds it: 137 becomes 68 or 69, which doubles to 136 or 138, hence the
  // tolerance of 1.
  EXPECT_NEAR(eight.live_values(kIdleAt).speed * 2, four.live_values(kIdleAt).speed, 1);
}

TEST(Engine, LearntDefaultPositionIsFlaggedAndFixedOneIsKept) {
  Ecu ecu;
  // The returned values are not needed; the call moves the model to 5 s, which is what updates the
  // status flags in its memory.
  ecu.live_values(5'000'000);
  EXPECT_FALSE(ecu.memory().data(address::kStatusFlags) & 8) << "cold sensor: nothing learnt yet";
  ecu.live_values(20'000'000);
  EXPECT_TRUE(ecu.memory().data(address::kStatusFlags) & 8);
  write_setting(ecu, 5, 90);
  auto s = run(ecu, 38, 46);  // cruise
  EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](auto& x) { return x.live.default_position == 90; }));
}

// A drive of two cycles: the learning ECU rewrites the bytes it keeps up to date, the one that
// holds still keeps its whole memory as it started, while its live values still move.
TEST(Engine, AnEcuThatDoesNotLearnKeepsItsMemoryWhileTheEngineRuns) {
  MemoryImage start = factory_defaults();
  start.data[address::kDefaultPosition] = 140;
  start.data[address::kPowerThresholdInUse] = 90;
  EcuConfig still;
  still.learns = false;
  Ecu learning(EcuConfig{}, Memory(start)), holding(still, Memory(start));
  run(learning, 0, 60);
  const std::vector<Sample> s = run(holding, 0, 60);
  EXPECT_NE(learning.memory().image(), start);
  EXPECT_NE(learning.memory().data(address::kDefaultPosition), 140);
  EXPECT_EQ(holding.memory().image(), start);
  EXPECT_GT(actuator_swing(s), 5);
  EXPECT_TRUE(std::any_of(s.begin(), s.end(), [](auto& x) { return x.phase == Phase::kFullPower; }))
      << "the file's threshold (90) is what the engine goes by";
}

}  // namespace
}  // namespace ecusim
