// Faults: what each one does to a reply, and that a seed reproduces the same faults.
#include "ecusim/faults.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

#include "ecu_test_util.h"
#include "ecusim/ecu.h"

namespace ecusim {
namespace {

using testing::send;
using testing::send_timed;
using Bytes = std::vector<std::uint8_t>;

// Each spec goes through the parser that the FaultRules tests check, so a misspelt one throws
// std::invalid_argument instead of leaving the ECU without its fault.
Ecu with_faults(std::vector<std::string> specs, std::uint64_t seed = 1) {
  EcuConfig config;
  config.faults.seed = seed;
  for (auto& s : specs) config.faults.rules.push_back(parse_fault_rule(s));
  return Ecu(config);
}

struct Spoilt {
  const char* fault;
  Bytes reply;  // to the read 7, 193, 200 (honest reply 130, 10, 140)
};

class ScheduledFault : public ::testing::TestWithParam<Spoilt> {};

// The requests before and after the second must get the honest reply, which shows that the fault
// neither starts early nor lingers.
TEST_P(ScheduledFault, SpoilsOnlyTheScheduledRequest) {
  Ecu ecu = with_faults({std::string(GetParam().fault) + "@2"});
  EXPECT_EQ(send(ecu, {7, 193, 200}), (Bytes{130, 10, 140}));
  EXPECT_EQ(send(ecu, {7, 193, 200}), GetParam().reply);
  EXPECT_EQ(send(ecu, {7, 193, 200}), (Bytes{130, 10, 140}));
}

// The wrong status leaves the checksum as it was: 131 + 10 would need 141, yet 140 is sent. The
// bad checksum is the honest one plus 1. A slow reply has honest bytes; its delay is checked in
// SlowReplyIsHeldBackByTheDelay.
INSTANTIATE_TEST_SUITE_P(Kinds, ScheduledFault,
                         ::testing::Values(Spoilt{"silent", {}}, Spoilt{"busy", {124, 124}},
                                           Spoilt{"wrong-status", {131, 10, 140}},
                                           Spoilt{"bad-checksum", {130, 10, 141}},
                                           Spoilt{"slow", {130, 10, 140}}));

// The write puts 20 at address 204, which starts at 58. After busy or silent the 58 must still be
// there. A bad checksum spoils only the answer, 130, 131 instead of 130, 130, so the write itself
// has taken place.
TEST(Faults, BusyAndSilentRequestsHaveNoEffectOthersDo) {
  for (const char* fault : {"busy@1", "silent@1"}) {
    Ecu ecu = with_faults({fault});
    send(ecu, {8, 204, 20, 232});
    EXPECT_EQ(ecu.memory().data(204), 58) << fault;
  }
  Ecu ecu = with_faults({"bad-checksum@1"});
  EXPECT_EQ(send(ecu, {8, 204, 20, 232}), (Bytes{130, 131}));
  EXPECT_EQ(ecu.memory().data(204), 20);
}

TEST(Faults, WrongStatusOfAnAcknowledgementIsNeitherAckNorBusy) {
  Ecu ecu = with_faults({"wrong-status@1,2"});
  Bytes reply = send(ecu, {9, 9});
  ASSERT_EQ(reply.size(), 2u);
  EXPECT_NE(reply[0], 130);
  EXPECT_NE(reply[0], 124);
  // The identification's status is the code itself: a wrong one differs from the second byte.
  Bytes ident = send(ecu, {1, 1});
  EXPECT_NE(ident[0], ident[1]);
}

// The honest reply to 11, 11 has ten bytes, so one lost leaves 9 and one added makes 11.
TEST(Faults, LostAndStrayBytesChangeTheLength) {
  Ecu lost = with_faults({"lost-byte@1"});
  EXPECT_EQ(send(lost, {11, 11}, 2'000'000).size(), 9u);
  Ecu stray = with_faults({"stray-byte@1"});
  EXPECT_EQ(send(stray, {11, 11}, 2'000'000).size(), 11u);
}

// Over many seeds a flipped bit lands on every byte of the reply and on every bit, one bit
// at a time; the exchange keeps the reply as the ECU meant it.
TEST(Faults, FlippedBitInvertsOneBitOfAnyByte) {
  const Bytes honest{130, 10, 140};
  // Pairs of byte index and bit number. Three bytes of eight bits make 24 pairs, and 400 seeds
  // give each pair many chances to turn up.
  std::set<std::pair<std::size_t, int>> hit;
  for (std::uint64_t seed = 1; seed <= 400; ++seed) {
    Ecu ecu = with_faults({"flipped-bit@1"}, seed);
    // Made afresh for each seed, so the check below proves that the listener was called for this
    // request and not for an earlier one.
    std::optional<Exchange> made;
    ecu.set_listener({[&](const Exchange& x, const std::vector<TimedByte>&) { made = x; }, nullptr});
    Bytes reply = send(ecu, {7, 193, 200});
    ASSERT_EQ(reply.size(), honest.size());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->honest_reply, honest);
    EXPECT_EQ(made->reply, reply);
    int bits = 0;
    for (std::size_t i = 0; i < reply.size(); ++i) {
      for (int bit = 0; bit < 8; ++bit) {
        // XOR leaves a 1 where the two bytes differ: 14 against an honest 10 gives 4, which is bit
        // 2.
        if (((reply[i] ^ honest[i]) >> bit) & 1) {
          ++bits;
          hit.insert({i, bit});
        }
      }
    }
    EXPECT_EQ(bits, 1) << "seed " << seed;
  }
  EXPECT_EQ(hit.size(), honest.size() * 8);
}

TEST(Faults, NewPlanTakesEffectFromTheNextRequest) {
  Ecu ecu = with_faults({});
  EXPECT_EQ(send(ecu, {7, 193, 200}), (Bytes{130, 10, 140}));
  // A new plan counts requests from 1 again. One request has already been made, so if the count
  // ran on, the next would be number 2 and get the busy reply; instead it is honest and the one
  // after it is busy.
  ecu.set_faults({{parse_fault_rule("busy@2")}, 1});
  EXPECT_EQ(send(ecu, {7, 193, 200}), (Bytes{130, 10, 140}));
  EXPECT_EQ(send(ecu, {7, 193, 200}), (Bytes{124, 124}));
  ecu.set_faults({});
  EXPECT_EQ(send(ecu, {7, 193, 200}), (Bytes{130, 10, 140}));
}

// The schedule numbers count requests of every opcode, and the opcode then filters them. Request 1
// is scheduled but is not a 7, so it is answered normally, and its turn is not passed on to
// request 3.
TEST(Faults, AnOpcodeKeepsTheFaultToItsRequestsAndTheNumbersCountThemAll) {
  Ecu ecu = with_faults({"busy@1,2#7", "silent=1#4"});
  EXPECT_EQ(send(ecu, {9, 9}), (Bytes{130, 130}));         // 1: a disconnection, not a read
  EXPECT_EQ(send(ecu, {7, 193, 200}), (Bytes{124, 124}));  // 2: a data read, scheduled
  EXPECT_EQ(send(ecu, {7, 193, 200}), (Bytes{130, 10, 140}));
  EXPECT_EQ(send(ecu, {4, 0, 4}), Bytes{});  // every settings read goes unanswered
  EXPECT_EQ(send(ecu, {4, 0, 4}), Bytes{});
}

TEST(Faults, SlowReplyIsHeldBackByTheDelay) {
  Ecu ecu = with_faults({"slow@1:50"});
  auto timed = send_timed(ecu, {9, 9}, 1'000'000);
  ASSERT_EQ(timed.size(), 2u);
  // The delay in the spec is in milliseconds and the times are in microseconds; it comes on top of
  // the usual reaction time.
  EXPECT_EQ(timed[0].at, 1'000'000 + ecu.config().timing.reaction + 50'000);
}

// The sequence of replies to 300 identical requests under rated faults.
std::vector<Bytes> run(std::uint64_t seed) {
  Ecu ecu = with_faults({"busy=0.1", "silent=0.05", "lost-byte=0.05", "stray-byte=0.05"}, seed);
  std::vector<Bytes> replies;
  // Requests are 100 ms apart, so each exchange is over before the next begins.
  for (int i = 0; i < 300; ++i) replies.push_back(send(ecu, {7, 193, 200}, 1000 + i * 100'000));
  return replies;
}

TEST(Faults, ASeedReproducesTheSameFaults) {
  // The expected counts are about 30 busy and 15 silent replies. The seed is fixed, so the counts
  // are the same on every run and the wide limits cannot fail by chance.
  auto a = run(42);
  EXPECT_EQ(a, run(42));
  EXPECT_NE(a, run(43));
  int busy = 0, silent = 0;
  for (auto& r : a) {
    busy += r == Bytes{124, 124};
    silent += r.empty();
  }
  // Rates of 10 % and 5 % over 300 requests: far from none and far from all.
  EXPECT_GT(busy, 10);
  EXPECT_LT(busy, 60);
  EXPECT_GT(silent, 3);
  EXPECT_LT(silent, 40);
}

TEST(FaultRules, Parse) {
  FaultRule r = parse_fault_rule("busy=0.25@3,7");
  EXPECT_EQ(r.kind, FaultKind::kBusy);
  EXPECT_DOUBLE_EQ(r.rate, 0.25);
  EXPECT_EQ(r.schedule, (std::set<std::uint64_t>{3, 7}));
  FaultRule slow = parse_fault_rule("slow=0.5:45");
  EXPECT_EQ(slow.kind, FaultKind::kSlow);
  EXPECT_EQ(slow.delay, 45'000);
  EXPECT_EQ(parse_fault_rule("flipped-bit@4").kind, FaultKind::kFlippedBit);
  EXPECT_FALSE(r.opcode);
  EXPECT_EQ(parse_fault_rule("silent=1#4").opcode, 4);
  // The parts come in a fixed order here: schedule after @, delay after the colon, opcode after #.
  FaultRule slow_reads = parse_fault_rule("slow@2,3:60#7");
  EXPECT_EQ(slow_reads.delay, 60'000);
  EXPECT_EQ(slow_reads.opcode, 7);
  EXPECT_EQ(slow_reads.schedule, (std::set<std::uint64_t>{2, 3}));
}

// A rule needs a rate or a schedule, so a kind alone or with just an opcode is refused. Rates stay
// within 0 to 1, request numbers start at 1, only slow takes a delay, an opcode must fit a byte
// (256 does not), and a trailing blank is not skipped.
TEST(FaultRules, RefuseMalformedText) {
  for (const char* bad :
       {"", "loud=0.1", "busy", "busy=1.5", "busy=-0.1", "busy=x", "busy@0", "busy@1,,2", "busy=0.1:30",
        "slow=0.1:x", "busy=0.1 ", "busy#4", "busy=0.1#256", "busy=0.1#", "busy=0.1#x"}) {
    EXPECT_THROW(parse_fault_rule(bad), std::invalid_argument) << '"' << bad << '"';
  }
}

}  // namespace
}  // namespace ecusim
