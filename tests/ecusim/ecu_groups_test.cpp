// Groups of writes bracketed by command 12, command 13, and how a session's end treats them.
#include <gtest/gtest.h>

#include "ecu_test_util.h"
#include "ecusim/ecu.h"

namespace ecusim {
namespace {

using testing::send;
using Bytes = std::vector<std::uint8_t>;

// Sends whole frames to an Ecu model and checks when the writes inside a group reach its memory. A
// frame's last byte is the sum of those before it modulo 256, as in 8 + 204 + 20 = 232. Data byte
// 204 starts at 58, so finding 20 there means the held write was committed and 58 means it was
// not.
const Bytes kOpen{12, 1, 13};
const Bytes kClose{12, 0, 12};
const Bytes kWrite204{8, 204, 20, 232};
const Bytes kWriteSetting3{5, 3, 1, 9};

TEST(Groups, WritesAreHeldUntilTheGroupIsClosed) {
  Ecu ecu;
  send(ecu, kOpen);
  send(ecu, kWrite204);
  send(ecu, kWriteSetting3);
  EXPECT_TRUE(ecu.group_open());
  EXPECT_EQ(ecu.memory().data(204), 58) << "not committed yet";
  EXPECT_EQ(ecu.memory().setting(3), 0);
  // A read request sees the held value, while memory() still shows the committed one.
  EXPECT_EQ(send(ecu, {7, 204, 211}), (Bytes{130, 20, 150})) << "read back as written";
  EXPECT_EQ(send(ecu, {4, 3, 7}), (Bytes{130, 1, 131}));
  EXPECT_FALSE(ecu.dirty());

  send(ecu, kClose);
  EXPECT_FALSE(ecu.group_open());
  EXPECT_EQ(ecu.memory().data(204), 20);
  EXPECT_EQ(ecu.memory().setting(3), 1);
  EXPECT_TRUE(ecu.dirty());
}

TEST(Groups, ASecondOpenKeepsTheWritesOfTheFirst) {
  Ecu ecu;
  send(ecu, kOpen);
  send(ecu, kWrite204);
  // Groups do not nest: one close is enough after two opens.
  send(ecu, kOpen);
  send(ecu, kClose);
  EXPECT_EQ(ecu.memory().data(204), 20);
}

TEST(Groups, SessionEndCommitsButANewSessionDiscards) {
  {
    Ecu ecu;
    send(ecu, kOpen);
    send(ecu, kWrite204);
    EXPECT_EQ(send(ecu, {9, 9}), (Bytes{130, 130}));
    EXPECT_EQ(ecu.memory().data(204), 20) << "disconnection commits";
  }
  {
    Ecu ecu;
    send(ecu, kOpen);
    send(ecu, kWrite204);
    send(ecu, {1, 1});
    EXPECT_FALSE(ecu.group_open());
    // This close finds no group, so it must not bring the dropped write back.
    send(ecu, kClose);
    EXPECT_EQ(ecu.memory().data(204), 58) << "a new identification drops the stale group";
  }
}

TEST(Groups, EraseInsideAGroupDropsItsWrites) {
  Ecu ecu;
  send(ecu, kOpen);
  send(ecu, kWrite204);
  send(ecu, {5, 8, 1, 14});
  send(ecu, kClose);
  EXPECT_EQ(ecu.memory().data(204), 58);
}

// A configuration load: 12/1, the block 162..220 except 168, 13, 12/0. The learnt default
// position is relearnt from the block's values once the group is committed.
TEST(Groups, ConfigurationLoadCommitsTheBlockAndRelearns) {
  Ecu ecu;
  const Micros t0 = 40'000'000;  // well past the cold-sensor phase, default learnt
  ecu.live_values(t0);
  // Without this flag set beforehand, the last check would pass even if nothing were relearnt.
  ASSERT_TRUE(ecu.memory().data(address::kStatusFlags) & 8);

  send(ecu, kOpen, t0);
  for (unsigned a = 162; a <= 220; ++a) {
    if (a == 168) continue;
    auto addr = static_cast<std::uint8_t>(a);
    // Only 207 changes, from 200 to 180; the other bytes are written back as they are. The
    // checksum below wraps: 8 + 207 + 180 = 395, sent as 139.
    std::uint8_t value = static_cast<std::uint8_t>(a == 207 ? 180 : ecu.memory().data(a));
    ASSERT_EQ(send(ecu, {8, addr, value, static_cast<std::uint8_t>(8 + addr + value)}, t0),
              (Bytes{130, 130}));
  }
  send(ecu, {13, 13}, t0);
  EXPECT_TRUE(ecu.memory().data(address::kStatusFlags) & 8) << "nothing happens before the commit";
  EXPECT_EQ(ecu.memory().data(207), 200);
  send(ecu, kClose, t0);
  EXPECT_EQ(ecu.memory().data(207), 180);
  // The flag is looked at after the model has been run again, 1000 microseconds later.
  ecu.live_values(t0 + 1000);
  EXPECT_FALSE(ecu.memory().data(address::kStatusFlags) & 8) << "default position to be learnt again";
}

}  // namespace
}  // namespace ecusim
