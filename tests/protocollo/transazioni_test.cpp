// The five transactions: their frames on the line, how each kind of reply is taken, the
// pauses between attempts, the time-out screen and the key that cuts a transaction short.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "configurator/protocollo.h"
#include "harness/rig.h"
#include "platform/console.h"
#include "seriale.h"

namespace {

using harness::Bytes;
using harness::Rig;
using harness::scripted_com1;

constexpr platform::Micros kMs = 1000;

// A connected rig whose ECU answers only what the test queues.
struct Link : ::testing::Test {
  Rig rig{scripted_com1()};
  void SetUp() override {
    rig.connect();
    base = rig.peer(0).requests().size();
  }
  // The requests made since the connection.
  std::vector<harness::Request> requests() {
    const auto& all = rig.peer(0).requests();
    return {all.begin() + static_cast<std::ptrdiff_t>(base), all.end()};
  }
  std::size_t base = 0;
};

struct FrameCase {
  std::string name;
  std::function<std::int16_t()> operation;
  Bytes on_the_line;
  Bytes reply;
};

TEST_F(Link, EachOperationSendsItsFrameWithTheChecksumLast) {
  const FrameCase cases[] = {
      {"read setting 4", [] { return ValoreSettaggio(4); }, {4, 4, 8}, {130, 0, 130}},
      {"read address 193", [] { return RiceviDato(193); }, {7, 193, 200}, {130, 0, 130}},
      {"write 1 into setting 8", [] { return MandaValoreSettaggio(1, 8); }, {5, 8, 1, 14}, {130, 130}},
      {"write 20 at 204", [] { return SendDato(20, 204); }, {8, 204, 20, 232}, {130, 130}},
      {"write 200 at 204", [] { return SendDato(200, 204); }, {8, 204, 200, 156}, {130, 130}},
      {"command 12, 1", [] { return MandaComandoGenerale(12, 1, 1, 0); }, {12, 1, 13}, {130, 130}},
      {"command 12, 0", [] { return MandaComandoGenerale(12, 1, 0, 0); }, {12, 0, 12}, {130, 130}},
      {"command 13", [] { return MandaComandoGenerale(13, 0, 0, 0); }, {13, 13}, {130, 130}},
      {"command with the zero byte",
       [] { return MandaComandoGenerale(12, 1, 5, 1); },
       {12, 0, 5, 17},
       {130, 130}},
  };
  for (const FrameCase& c : cases) {
    std::size_t before = requests().size();
    rig.peer(0).reply(c.reply);
    EXPECT_EQ(c.operation(), 0) << c.name;
    ASSERT_EQ(requests().size(), before + 1) << c.name;
    EXPECT_EQ(requests().back().bytes, c.on_the_line) << c.name;
  }
}

struct ReplyCase {
  std::string name;
  bool read;  // a setting read, else a data write
  std::vector<Bytes> replies;
  std::int16_t result;
  std::size_t attempts;
  bool paused;  // the second attempt came 100 ms after the first one's wait
  std::int16_t timeouts;
};

TEST_F(Link, RepliesAreTakenOrRepeatedAsTheirBytesSay) {
  const ReplyCase cases[] = {
      {"read acknowledged", true, {{130, 200, 74}}, 0, 1, false, 0},
      {"read with a wrong checksum, again at once", true, {{130, 200, 75}, {130, 200, 74}}, 0, 2, false, 0},
      {"read busy, again at once", true, {{124, 124}, {130, 200, 74}}, 0, 2, false, 0},
      {"read with a wrong status, again after 100 ms", true, {{7, 7}, {130, 200, 74}}, 0, 2, true, 0},
      {"read whose checksum never comes counts, no pause",
       true,
       {{130, 200}, {130, 200, 74}},
       0,
       2,
       false,
       1},
      {"write acknowledged", false, {{130, 130}}, 0, 1, false, 0},
      {"write with a wrong second byte, again at once", false, {{130, 131}, {130, 130}}, 0, 2, false, 0},
      {"write busy, again at once", false, {{124, 124}, {130, 130}}, 0, 2, false, 0},
      {"write with a wrong status, again after 100 ms", false, {{73, 73}, {130, 130}}, 0, 2, true, 0},
  };
  for (const ReplyCase& c : cases) {
    std::size_t before = requests().size();
    for (const Bytes& reply : c.replies) rig.peer(0).reply(reply);
    std::int16_t result = c.read ? ValoreSettaggio(4) : SendDato(20, 204);
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(num_timeout, c.timeouts) << c.name;
    ASSERT_EQ(requests().size(), before + c.attempts) << c.name;
    if (c.read && c.result == 0) {
      EXPECT_EQ(recived_byte, 200) << c.name;
    }
    if (c.attempts == 2) {
      platform::Micros gap = requests()[before + 1].first - requests()[before].last;
      if (c.paused) {
        EXPECT_GE(gap, 100 * kMs) << c.name;
        EXPECT_LT(gap, 115 * kMs) << c.name;
      } else {
        EXPECT_LT(gap, 40 * kMs) << c.name;
      }
    }
  }
}

TEST_F(Link, StaleBytesAreDiscardedBeforeTheRequest) {
  // A late reply of an earlier exchange is still in the receive buffer.
  rig.peer(0).respond([](const Bytes&) { return Bytes{130, 9, 139, 55, 55}; });
  EXPECT_EQ(ValoreSettaggio(4), 0);
  rig.clock().advance_by(20 * kMs);
  ASSERT_EQ(NumCarR(), 2);
  std::size_t before = requests().size();
  EXPECT_EQ(RiceviDato(4), 0);
  EXPECT_EQ(recived_byte, 9);
  EXPECT_EQ(requests().size(), before + 1);
}

// The reply to a write carries two bytes too many, which are still on the line when the
// next write starts at once. They are not taken for its acknowledgement: the ECU refuses
// that write as busy, and it is asked again until the ECU takes it.
TEST_F(Link, BytesStillOnTheLineWhenARequestGoesAreNotTakenForItsReply) {
  int busy = 1;
  rig.peer(0).respond([&](const Bytes& request) -> std::optional<Bytes> {
    if (request[1] == 204) return Bytes{130, 130, 130, 130};
    if (busy-- > 0) return Bytes{124, 124};
    return Bytes{130, 130};
  });
  ASSERT_EQ(SendDato(20, 204), 0);
  EXPECT_EQ(SendDato(30, 205), 0);
  ASSERT_EQ(requests().size(), 3u);
  EXPECT_EQ(requests()[1].bytes, requests()[2].bytes);
}

TEST_F(Link, ASilentEcuGivesTheTimeOutScreenAfterTheTwentyFirstWait) {
  rig.keys().at(10'000 * kMs, 'k');
  platform::Micros start = rig.now();
  EXPECT_EQ(ValoreSettaggio(4), 1);
  EXPECT_EQ(num_timeout, 21);
  EXPECT_EQ(requests().size(), 21u);
  // Each attempt: a wait of 28 ms, then a pause of 100 ms; then the screen waits for the key.
  platform::Micros last = requests().back().first;
  EXPECT_GE(last - start, 20 * 128 * kMs);
  EXPECT_LT(last - start, 20 * 135 * kMs);
  EXPECT_EQ(rig.text_at(12, 12, 17), "ERRORE DI TIMEOUT");
  EXPECT_EQ(rig.text_at(12, 14, 31), "Premere un tasto per continuare");
  EXPECT_EQ(rig.attr(12, 12), 0x0F);
  EXPECT_EQ(rig.ch(1, 1), 218);
  EXPECT_TRUE(rig.keys().empty());  // the screen's key was consumed
}

TEST_F(Link, EachWaitForTwoBytesLastsTwentyEightMilliseconds) {
  rig.keys().at(10'000 * kMs, 'k');
  ValoreSettaggio(4);
  auto sent = requests();
  ASSERT_GE(sent.size(), 3u);
  // From the end of one request to the start of the next: its wait (which starts when the
  // last byte has been handed to the UART, one byte time before it ends on the line) and
  // the pause.
  platform::Micros gap = sent[2].first - sent[1].last;
  EXPECT_GE(gap, (28 + 100 - 3) * kMs);
  EXPECT_LE(gap, (28 + 100 + 3) * kMs);
}

TEST_F(Link, AnEcuThatIsAlwaysBusyNeverTimesOutAndAKeyEndsIt) {
  rig.peer(0).respond([](const Bytes&) { return Bytes{124, 124}; });
  platform::Micros key_at = rig.now() + 5'000 * kMs;
  rig.keys().at(key_at, 'x');
  EXPECT_EQ(SendDato(1, 2), 1);
  EXPECT_EQ(num_timeout, 0);
  EXPECT_EQ(pressed, 1);
  EXPECT_GT(requests().size(), 100u);
  EXPECT_GE(rig.now(), key_at);
  EXPECT_NE(rig.text_at(12, 12, 17), "ERRORE DI TIMEOUT");
  ASSERT_TRUE(kbhit());
  EXPECT_EQ(getch(), 'x');
}

TEST_F(Link, AKeyDuringSilenceEndsTheTransactionWithoutAMessageAndStaysForTheCaller) {
  platform::Micros key_at = rig.now() + 300 * kMs;
  rig.keys().at(key_at, 'z');
  std::string row12 = rig.row(12);
  EXPECT_EQ(RiceviDato(193), 1);
  EXPECT_EQ(pressed, 1);
  EXPECT_LT(num_timeout, 21);
  // The key came during a pause: the next attempt's wait noticed it at once, and that
  // attempt ended with its own pause.
  EXPECT_GE(rig.now(), key_at + 100 * kMs);
  EXPECT_LT(rig.now(), key_at + 240 * kMs);
  EXPECT_EQ(rig.row(12), row12);
  // Every transaction fails at its first wait while the key is unread.
  std::size_t before = requests().size();
  EXPECT_EQ(ValoreSettaggio(4), 1);
  EXPECT_EQ(requests().size(), before + 1);
  EXPECT_EQ(getch(), 'z');
}

TEST_F(Link, AKeyWaitingMakesEvenAnAnsweredWaitFail) {
  rig.peer(0).reply({130, 130});
  rig.keys().press('a');
  EXPECT_EQ(MandaComandoGenerale(13, 0, 0, 0), 1);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(getch(), 'a');
}

TEST_F(Link, AfterAFailedReadTheValueByteIsKeptAsItArrived) {
  rig.peer(0).respond([](const Bytes&) { return Bytes{130, 42}; });
  rig.keys().at(rig.now() + 500 * kMs, 'k');
  EXPECT_EQ(ValoreSettaggio(3), 1);
  EXPECT_EQ(recived_byte, 42);
}

}  // namespace
