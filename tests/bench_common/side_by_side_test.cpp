#include "bench/side_by_side.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(Split, SharesAddUpToTheWorkAndNeverOutnumberIt) {
  const struct {
    std::uint64_t total;
    std::size_t jobs;
    std::vector<std::uint64_t> shares;
  } cases[] = {
      // The first total % runs take one more.
      {10, 3, {4, 3, 3}},
      {9, 3, {3, 3, 3}},
      {7, 1, {7}},
      // No run without work, but one run when there is nothing to split.
      {2, 5, {1, 1}},
      {0, 4, {0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bench::split(c.total, c.jobs), c.shares) << c.total << " in " << c.jobs;
  }
}

TEST(RunSideBySide, EachRunsTextComesBackWholeAndInOrder) {
  // More than a pipe holds, so that a run blocks until the whole reads it.
  const auto text_of = [](std::size_t i) {
    return std::string(200'000, static_cast<char>('a' + i)).append("end");
  };
  const std::vector<bench::Finished> finished = bench::run_side_by_side(3, text_of);
  ASSERT_EQ(finished.size(), 3u);
  for (std::size_t i = 0; i < finished.size(); ++i) {
    EXPECT_EQ(finished[i].text, text_of(i)) << "run " << i;
    EXPECT_TRUE(finished[i].ended_normally()) << "run " << i;
  }
}

TEST(RunSideBySide, ARunThatExitsWithAFailureIsToldApart) {
  const std::vector<bench::Finished> finished = bench::run_side_by_side(2, [](std::size_t i) {
    if (i == 1) ::_exit(3);
    return std::string("whole");
  });
  ASSERT_EQ(finished.size(), 2u);
  EXPECT_TRUE(finished[0].ended_normally());
  EXPECT_EQ(finished[0].text, "whole");
  EXPECT_FALSE(finished[1].ended_normally());
  EXPECT_TRUE(finished[1].text.empty());
}

}  // namespace
