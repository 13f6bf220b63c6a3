// Resynchronisation: what the parser drops and how it finds the next good request.
#include "ecusim/frame_parser.h"

#include <gtest/gtest.h>

namespace ecusim {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Fed {
  std::vector<Request> requests;
  std::vector<DroppedBytes> dropped;
};

Fed feed(FrameParser& p, const Bytes& bytes, Micros at, Micros spacing = 0) {
  Fed out;
  for (std::uint8_t b : bytes) {
    for (ParserEvent& e : p.feed(b, at)) {
      if (auto* r = std::get_if<Request>(&e))
        out.requests.push_back(*r);
      else
        out.dropped.push_back(std::get<DroppedBytes>(e));
    }
    at += spacing;
  }
  return out;
}

TEST(FrameParser, DecodesRequestsWithTheirArgumentsAndTimes) {
  FrameParser p(5000);
  Fed f = feed(p, {8, 204, 20, 232}, 1000, 2084);
  ASSERT_EQ(f.requests.size(), 1u);
  EXPECT_EQ(f.requests[0], (Request{8, {204, 20}, 1000, 1000 + 3 * 2084}));
  EXPECT_TRUE(f.dropped.empty());
}

struct Garbage {
  const char* what;
  Bytes bytes;  // garbage, then the read 7, 193, 200
  std::vector<std::string> reasons;
};

class Resync : public ::testing::TestWithParam<Garbage> {};

TEST_P(Resync, FindsTheGoodRequestAfterGarbage) {
  FrameParser p(5000);
  Bytes stream = GetParam().bytes;
  stream.insert(stream.end(), {7, 193, 200});
  Fed f = feed(p, stream, 0);
  ASSERT_EQ(f.requests.size(), 1u) << GetParam().what;
  EXPECT_EQ(f.requests[0].opcode, 7);
  EXPECT_EQ(f.requests[0].args, Bytes{193});
  std::vector<std::string> reasons;
  for (auto& d : f.dropped) reasons.push_back(d.reason);
  EXPECT_EQ(reasons, GetParam().reasons) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Garbage, Resync,
    ::testing::Values(
        Garbage{"byte that is no opcode", {0x55}, {"not an opcode"}},
        // 4 looks like a read; its frame 4, 7, 193 fails its checksum and the
        // bytes after the 4 are read again
        Garbage{"stray opcode in front", {4}, {"checksum mismatch"}},
        Garbage{"request with a bad checksum", {9, 8}, {"checksum mismatch", "checksum mismatch"}},
        Garbage{"several bytes", {0, 255, 130}, {"not an opcode", "not an opcode", "not an opcode"}}));

TEST(FrameParser, PartialRequestIsDroppedAfterSilence) {
  FrameParser p(5000);
  Fed first = feed(p, {8, 204}, 0);
  EXPECT_TRUE(first.requests.empty());
  EXPECT_TRUE(first.dropped.empty()) << "still waiting for the rest";

  // Within the limit the frame goes on; beyond it, the partial frame is dropped and the new
  // byte starts afresh.
  Fed late = feed(p, {7, 193, 200}, 5001);
  ASSERT_EQ(late.dropped.size(), 1u);
  EXPECT_EQ(late.dropped[0].bytes, (Bytes{8, 204}));
  EXPECT_EQ(late.dropped[0].reason, "incomplete frame");
  ASSERT_EQ(late.requests.size(), 1u);
  EXPECT_EQ(late.requests[0].opcode, 7);
}

TEST(FrameParser, GapWithinTheLimitKeepsTheFrame) {
  FrameParser p(5000);
  Fed f = feed(p, {7, 193, 200}, 0, 5000);
  ASSERT_EQ(f.requests.size(), 1u);
  EXPECT_TRUE(f.dropped.empty());
}

}  // namespace
}  // namespace ecusim
