// A start-up that ends the program under the rig: a failure of the current test in a test
// program, a message and an abort where no report was set (a benchmark's).
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "harness/rig.h"

namespace {

harness::Options no_ecu_anywhere() {
  harness::Options options;
  options.com = {harness::Wiring::kNothing, harness::Wiring::kNothing};
  return options;
}

TEST(RigFailureReport, AStartUpThatEndsTheProgramFailsTheCurrentTest) {
  harness::Rig rig(no_ecu_anywhere());
  rig.keys().at(3'000'000, 'x');
  EXPECT_NONFATAL_FAILURE(rig.connect(), "the start-up ended the program with status 1");
}

TEST(RigFailureReport, WithoutAReportSetTheMessageGoesToTheStandardErrorAndTheProcessAborts) {
  EXPECT_DEATH(
      {
        harness::set_failure_report(nullptr);
        harness::Rig rig(no_ecu_anywhere());
        rig.keys().at(3'000'000, 'x');
        rig.connect();
      },
      "rig: the start-up ended the program with status 1");
}

}  // namespace
