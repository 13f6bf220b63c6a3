// The in-process line on the virtual clock: both directions keep the character pace.
#include "platform/virtual_line.h"

#include <gtest/gtest.h>

#include "recording_peer.h"

namespace {

using platform::LineSettings;
using platform::Micros;

// Checks that a simulated serial line carries bytes both ways at the pace set by its rate and
// frame format. Bytes from `peer.send` queue in the line and reach the receiver installed by
// `listen`, which stores each with its arrival time; bytes given to `line.write` come out in
// `peer.received`. Nothing arrives until the test advances the clock. Each test creates its own
// line, which is destroyed before the fixture's clock and peer.
struct Delivery {
  std::uint8_t byte;
  Micros at;
};

class VirtualLineTest : public ::testing::Test {
 protected:
  void listen(platform::VirtualLine& line) {
    line.set_receiver([this](std::uint8_t b, std::uint8_t errors) {
      EXPECT_EQ(errors, 0);
      delivered.push_back({b, clock.now()});
    });
  }
  platform::VirtualClock clock;
  hardware_test::RecordingPeer peer;
  std::vector<Delivery> delivered;
};

TEST_F(VirtualLineTest, PeerBurstReachesTheUartOneCharacterTimeApart) {
  platform::VirtualLine line(clock, peer);
  listen(line);
  LineSettings s{4800, 8, 'N', 1};
  line.apply(s);
  Micros ct = platform::character_time(s);
  clock.advance_to(1000);
  peer.send(1);
  peer.send(2);
  peer.send(3);
  EXPECT_EQ(line.backlog(), 3u);
  clock.advance_by(10 * ct);
  ASSERT_EQ(delivered.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(delivered[i].byte, i + 1);
    // Sent together at 1000, the bytes arrive at 1000 + ct, 1000 + 2 ct and 1000 + 3 ct.
    EXPECT_EQ(delivered[i].at, 1000 + static_cast<Micros>(i + 1) * ct);
  }
  // A byte sent after the line went quiet again waits one character time, not less.
  peer.send(4);
  Micros sent = clock.now();
  clock.advance_by(10 * ct);
  ASSERT_EQ(delivered.size(), 4u);
  EXPECT_EQ(delivered[3].at, sent + ct);
}

TEST_F(VirtualLineTest, ByteFromTheUartReachesThePeerAfterItsCharacterTime) {
  platform::VirtualLine line(clock, peer);
  LineSettings s{1200, 7, 'E', 2};
  line.apply(s);
  ASSERT_EQ(peer.settings.size(), 1u);
  EXPECT_EQ(peer.settings[0], s);
  line.write(0x41);
  // Stops one microsecond short, so the single step below proves the exact arrival time.
  clock.advance_by(platform::character_time(s) - 1);
  EXPECT_TRUE(peer.received.empty());
  clock.advance_by(1);
  ASSERT_EQ(peer.received.size(), 1u);
  EXPECT_EQ(peer.received[0].byte, 0x41);
  EXPECT_EQ(peer.received[0].at, platform::character_time(s));
}

TEST_F(VirtualLineTest, RateChangeMidBurstPacesTheBytesNotYetOnTheWire) {
  platform::VirtualLine line(clock, peer);
  listen(line);
  LineSettings slow{1200, 8, 'N', 1};
  LineSettings fast{9600, 8, 'N', 1};
  Micros slow_ct = platform::character_time(slow);
  line.apply(slow);
  peer.send(1);
  peer.send(2);
  peer.send(3);
  // Byte 1 arrives at this moment and byte 2 starts at once, so only byte 3 is paced by the new
  // rate.
  clock.advance_by(slow_ct);
  line.apply(fast);  // byte 2 is already on its way at the old rate
  clock.advance_by(3 * slow_ct);
  ASSERT_EQ(delivered.size(), 3u);
  EXPECT_EQ(delivered[1].at, 2 * slow_ct);
  EXPECT_EQ(delivered[2].at, 2 * slow_ct + platform::character_time(fast));
}

TEST_F(VirtualLineTest, DestroyedLineLeavesNoEventsAndIgnoresThePeer) {
  {
    platform::VirtualLine line(clock, peer);
    listen(line);
    peer.send(1);
    line.write(2);
  }
  // The destructor has to withdraw the events of both directions, or they would fire later on a
  // dead line.
  EXPECT_TRUE(clock.idle());
  peer.send(3);  // the peer outlives the line
  clock.advance_by(100'000);
  EXPECT_TRUE(delivered.empty());
  EXPECT_TRUE(peer.received.empty());
}

}  // namespace
