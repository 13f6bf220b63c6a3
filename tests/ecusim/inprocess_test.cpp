// The model as the far end of an in-process line on the virtual clock.
#include "ecusim/inprocess.h"

#include <gtest/gtest.h>

namespace ecusim {
namespace {

struct Received {
  platform::Micros at;
  std::uint8_t value;
  bool operator==(const Received&) const = default;
};

// Ties the model to a virtual clock and notes when each reply byte comes out. Time moves only
// through advance_by, so the expected times are exact.
class InProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    ecu_.attach(clock_, [this](std::uint8_t b) { got_.push_back({clock_.now(), b}); });
  }
  void send(std::vector<std::uint8_t> bytes) {
    for (auto b : bytes) {
      clock_.advance_by(2084);  // one byte time on the line
      ecu_.on_byte(b);
    }
  }

  // Declared before ecu_ and so destroyed after it: the model cancels its queued replies on this
  // clock when it goes.
  platform::VirtualClock clock_;
  InProcessEcu ecu_;
  std::vector<Received> got_;
};

TEST_F(InProcess, RepliesAreSentAfterTheReactionTime) {
  send({7, 193, 200});
  const platform::Micros end = clock_.now();
  EXPECT_TRUE(got_.empty()) << "nothing before the clock runs";
  clock_.advance_by(10'000);
  // The line is not paced here, so the three bytes leave together: the request ends at 3 x 2084 =
  // 6252 and they come at 6552.
  EXPECT_EQ(got_, (std::vector<Received>{{end + 300, 130}, {end + 300, 10}, {end + 300, 140}}));
}

TEST_F(InProcess, RecordsDecodedRequestsAndGivesMemoryAccess) {
  ecu_.memory().set_data(204, 39);
  send({7, 204, 211});
  send({8, 193, 20, 221});
  clock_.advance_by(10'000);
  ASSERT_EQ(ecu_.requests().size(), 2u);
  EXPECT_EQ(ecu_.requests()[0].opcode, 7);
  EXPECT_EQ(ecu_.requests()[0].args, (std::vector<std::uint8_t>{204}));
  EXPECT_EQ(ecu_.requests()[1].args, (std::vector<std::uint8_t>{193, 20}));
  EXPECT_EQ(ecu_.requests()[1].at, 7 * 2084);  // its checksum byte, the seventh on the line
  // The first read's reply went out while the second request was being sent, so got_[1] is its
  // value byte.
  EXPECT_EQ(got_[1].value, 39);
  EXPECT_EQ(ecu_.memory().data(193), 20);
  send({0x55});
  EXPECT_EQ(ecu_.dropped().size(), 1u);
  ecu_.clear_log();
  EXPECT_TRUE(ecu_.requests().empty());
}

// The two 9s arrive 8.3 ms apart. If the silence limit did not grow with the byte time, the first
// could be dropped as an incomplete frame.
TEST_F(InProcess, SlowerLineLengthensTheSilenceThatEndsARequest) {
  platform::LineSettings slow{.baud = 1200};  // 8.3 ms a byte
  ecu_.on_settings(slow);
  for (auto b : {std::uint8_t{9}, std::uint8_t{9}}) {
    clock_.advance_by(platform::character_time(slow));
    ecu_.on_byte(b);
  }
  clock_.advance_by(100'000);
  EXPECT_EQ(got_.size(), 2u);
  EXPECT_TRUE(ecu_.dropped().empty());
}

TEST(InProcessLifetime, RepliesStillQueuedAreCancelledWhenThePeerGoes) {
  platform::VirtualClock clock;
  int sent = 0;
  {
    InProcessEcu ecu;
    ecu.attach(clock, [&](std::uint8_t) { ++sent; });
    ecu.on_byte(9);
    ecu.on_byte(9);
    // Proves that a reply is waiting; without it, the zero count below would also hold if nothing
    // had been queued.
    EXPECT_FALSE(clock.idle());
  }
  clock.advance_by(10'000);
  EXPECT_EQ(sent, 0);
  EXPECT_TRUE(clock.idle());
}

}  // namespace
}  // namespace ecusim
