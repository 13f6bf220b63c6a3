// The wait for reply bytes on a pause that ends early: a reply that comes in pieces is taken the
// moment its last byte is in, a byte that trickles in shortens a wait by one pause at most, a
// silent line still takes every pause, and a key is seen as it comes. Timed on the virtual
// clock, where a byte is in the receive buffer one character time after the far end sent it.
#include <gtest/gtest.h>

#include "configurator/protocollo.h"
#include "harness/rig.h"
#include "platform/line.h"
#include "seriale.h"

namespace {

using harness::Bytes;
using harness::Rig;
using harness::scripted_com1;

constexpr platform::Micros kMs = 1000;
// Port accesses and takes of the interrupt flag cost a microsecond each on the virtual clock:
// what the driver does between a byte's arrival and the wait's end stays well under this.
constexpr platform::Micros kAtOnce = 100;

struct Wait : ::testing::Test {
  Rig rig{scripted_com1()};
  platform::Micros character = platform::character_time({4800, 8, 'N', 1});
  void SetUp() override { rig.connect(); }
  // Sends `bytes` one by one at the given times after now; returns when the last one is in.
  platform::Micros trickle(const std::vector<std::pair<platform::Micros, std::uint8_t>>& bytes) {
    platform::Micros last_in = 0;
    for (const auto& [after, byte] : bytes) {
      rig.clock().after(after, [this, value = byte] { rig.peer().send({value}); });
      last_in = rig.now() + after + character;
    }
    return last_in;
  }
};

TEST_F(Wait, AReplyInPiecesIsTakenTheMomentItsLastByteIsIn) {
  platform::Micros last_in = 0;
  rig.peer(0).respond([&](const Bytes& request) -> std::optional<Bytes> {
    if (request[0] != 4) return rig.peer(0).default_reply(request);
    last_in = trickle({{3'300, 130}, {9'700, 55}, {15'200, 185}});
    return std::nullopt;
  });
  EXPECT_EQ(ValoreSettaggio(4), 0);
  EXPECT_EQ(recived_byte, 55);
  EXPECT_EQ(num_timeout, 0);
  ASSERT_GT(last_in, 0);
  EXPECT_GE(rig.now(), last_in);
  EXPECT_LT(rig.now(), last_in + kAtOnce) << "the checksum waited for the end of a pause";
}

TEST_F(Wait, ATrickleShortensAWaitByOnePauseAtMostForEachByte) {
  // Two bytes of three: the wait counts its 2 x 3 + 25 steps, two of them ended by a byte.
  const platform::Micros start = rig.now();
  trickle({{4'500, 130}, {16'100, 7}});
  EXPECT_EQ(AspettaCaratteri(3), 1);
  EXPECT_EQ(num_timeout, 1);
  EXPECT_EQ(pressed, 0);
  EXPECT_EQ(NumCarR(), 2);
  EXPECT_GE(rig.now() - start, (30 - 2) * kMs);
  EXPECT_LE(rig.now() - start, 30 * kMs + kAtOnce);
}

TEST_F(Wait, ASilentLineTakesEveryPauseOfTheWait) {
  const platform::Micros start = rig.now();
  EXPECT_EQ(AspettaCaratteri(2), 1);
  EXPECT_EQ(num_timeout, 1);
  EXPECT_GE(rig.now() - start, 28 * kMs);
  EXPECT_LE(rig.now() - start, 28 * kMs + kAtOnce);
}

TEST_F(Wait, AKeyEndsTheWaitAsItComes) {
  const platform::Micros key_at = rig.now() + 7'400;
  rig.keys().at(key_at, 'k');
  EXPECT_EQ(AspettaCaratteri(2), 1);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(num_timeout, 0);
  EXPECT_GE(rig.now(), key_at);
  EXPECT_LT(rig.now(), key_at + kAtOnce);
}

TEST_F(Wait, ThePauseAfterAWrongStatusTakesItsFullTimeWhileTheRestOfTheReplyComesIn) {
  // A read answered with a wrong status and more bytes behind it: the bytes that come during
  // the 100 ms pause do not cut it short.
  rig.peer(0).reply({7, 7, 7, 7, 7}).reply({130, 200, 74});
  const std::size_t before = rig.peer(0).requests().size();
  EXPECT_EQ(ValoreSettaggio(4), 0);
  const auto& requests = rig.peer(0).requests();
  ASSERT_EQ(requests.size(), before + 2);
  EXPECT_GE(requests[before + 1].first - requests[before].last, 100 * kMs);
}

}  // namespace
