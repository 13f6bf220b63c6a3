// The fault soak of the ECU link (bench/soak) on fixed seeds and small counts: the rules it
// holds every transaction to, and that it reports a link that breaks them. The benchmark run
// with the full count is link_soak.
#include "soak/link_soak.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "drive_fixture.h"
#include "harness/thread_sanitizer.h"

namespace {

using ecusim::FaultKind;

std::string listed(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

class LinkSoak : public DriveTest {};

// Every fault, a dead line now and then: every rule holds, and each kind of transaction,
// each fault and each way of ending was met.
TEST_F(LinkSoak, EveryRuleHoldsUnderEveryFault) {
  if (harness::kThreadSanitizer)
    GTEST_SKIP() << "one thread on the virtual clock: nothing for ThreadSanitizer";
  soak::Figures total;
  for (std::uint64_t seed : {1, 2}) {
    soak::Options options;
    options.seed = seed;
    options.per_kind = 60;
    options.fault_rate = 0.2;
    options.dead_rate = 0.05;
    const soak::Figures figures = soak::run(options);
    EXPECT_TRUE(figures.violations.empty()) << listed(figures.violations);
    soak::add(total, figures);
  }
  for (int k = 0; k < soak::kKinds; ++k) {
    const auto& f = total.kinds[k];
    const char* kind = soak::kind_name(static_cast<soak::Kind>(k));
    EXPECT_EQ(f.transactions, 120u) << kind;
    EXPECT_GT(f.succeeded, 60u) << kind;
    EXPECT_GT(f.spoilt, 10u) << kind;
  }
  for (int k = 0; k < soak::kFaultClasses - 1; ++k)
    EXPECT_GT(total.faults[k], 5u) << soak::fault_name(static_cast<soak::Fault>(k));
  EXPECT_GT(total.dead_lines, 5u);
  const auto timed_out =
      std::accumulate(total.kinds.begin(), total.kinds.end(), std::uint64_t{0},
                      [](std::uint64_t n, const soak::KindFigures& f) { return n + f.timed_out; });
  EXPECT_EQ(timed_out, total.dead_lines);
  // A spoilt acknowledgement is asked for again, and the ECU carries out the request again.
  EXPECT_GT(total.kinds[static_cast<int>(soak::Kind::kDataWrite)].duplicates, 3u);
}

// Faults that change one byte of a reply and leave its length alone never get through: the
// sum, the status and the acknowledgement catch every one of them (the soak counts one that
// gets through as a broken rule). Only two of them in the same reply can cancel out in the
// sum.
TEST_F(LinkSoak, NoFaultOfOneByteGetsThrough) {
  if (harness::kThreadSanitizer)
    GTEST_SKIP() << "one thread on the virtual clock: nothing for ThreadSanitizer";
  soak::Options options;
  options.seed = 3;
  options.per_kind = 60;
  options.fault_rate = 0.5;
  options.dead_rate = 0;
  options.faults = {FaultKind::kWrongStatus, FaultKind::kBadChecksum, FaultKind::kFlippedBit};
  const soak::Figures figures = soak::run(options);
  EXPECT_TRUE(figures.violations.empty()) << listed(figures.violations);
  for (const auto& wrong : figures.undetectable)
    EXPECT_NE(wrong.find("two faults that compensate"), std::string::npos) << wrong;
  for (const auto& f : figures.kinds) EXPECT_GT(f.spoilt, 20u);
}

// An ECU that stops answering while the soak takes the line for alive: the time-out screen
// waits for a key nobody was going to press, and the soak reports it instead of hanging.
TEST_F(LinkSoak, ReportsAnEcuThatStopsAnswering) {
  soak::Options options;
  options.per_kind = 1;
  options.fault_rate = 1;
  options.dead_rate = 0;
  options.faults = {FaultKind::kSilent};
  const soak::Figures figures = soak::run(options);
  ASSERT_FALSE(figures.violations.empty());
  EXPECT_NE(figures.violations.front().find("the key script is empty"), std::string::npos)
      << listed(figures.violations);
}

}  // namespace
