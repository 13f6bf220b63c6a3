/*
 * Registers three cleanups, withdraws one and ends the program through an ending that throws, so
 * that control comes back to the test. The recorded order and a second run show that each
 * remaining cleanup ran once.
 */
#include "platform/program.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Program, CleanupsRunLatestFirstOnceAndThenTheEnding) {
  std::vector<int> order;
  platform::add_cleanup([&] { order.push_back(1); });
  int removed = platform::add_cleanup([&] { order.push_back(99); });
  platform::add_cleanup([&] { order.push_back(2); });
  platform::remove_cleanup(removed);
  platform::set_ending(platform::throw_program_ended);
  try {
    platform::end_program(1);
    FAIL() << "end_program returned";
  } catch (const platform::ProgramEnded& e) {
    EXPECT_EQ(e.status, 1);
  }
  platform::set_ending(nullptr);
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
  platform::run_cleanups();  // nothing left to run
  EXPECT_EQ(order.size(), 2u);
}
