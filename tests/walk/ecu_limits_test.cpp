// The check of what the ECU receives (walk/ecu_limits.h): writes inside and outside their
// rows' limits, the writes that follow from others, a load held to the files' bytes, and the
// groups of writes.
#include "walk/ecu_limits.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "drive_fixture.h"
#include "ecusim/memory.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Puts the first byte in the opcode and the rest in the args, which stay empty for a one-byte
// request such as {9}. An empty request throws from at(0).
ecusim::Exchange exchange(Bytes request) {
  ecusim::Exchange x;
  x.request.opcode = request.at(0);
  x.request.args.assign(request.begin() + 1, request.end());
  return x;
}

// The checker only reads the memory it is given, so the fixture plays the ECU: it applies each
// write itself between one check and the next.
class Limits : public DriveTest {
 protected:
  // Sends each request in turn to a fresh checker, with `memory` as the ECU's; the findings.
  std::vector<std::string> findings(const std::vector<Bytes>& requests, ecusim::Memory memory = {}) {
    // Built over the test's work folder, where the load test puts its file before it calls this.
    walk::EcuLimits limits({work()});
    for (const Bytes& r : requests) {
      // Checked before the write is applied, so the checker sees the value about to be replaced.
      // Both kinds of write need three bytes, as r[1] and r[2] are read unchecked.
      limits.check(exchange(r), memory);
      if (r[0] == ecusim::opcode::kWriteData) memory.set_data(r[1], r[2]);
      if (r[0] == ecusim::opcode::kWriteSetting) memory.set_setting(r[1], r[2]);
    }
    return limits.findings();
  }
  static Bytes write_data(std::uint8_t address, std::uint8_t value) { return {8, address, value}; }
  static Bytes write_setting(std::uint8_t n, std::uint8_t value) { return {5, n, value}; }
};

// `allowed` means that the request, sent alone, leaves no finding.
struct Case {
  const char* name;
  Bytes request;
  bool allowed;
};

TEST_F(Limits, EachRowKeepsItsLimitsAndEncoding) {
  // The entry position is sign and magnitude, not two's complement: -100 is 128 + 100 = 228, and
  // 229 is already -101. 127 stands for off there, but is refused for the cold position.
  const Case cases[] = {
      {"ignition type 5", write_setting(4, 5), true},
      {"ignition type 6", write_setting(4, 6), false},
      {"emulation 2", write_setting(1, 2), true},
      {"emulation 3", write_setting(1, 3), false},
      {"fixed default off", write_setting(5, 0), true},
      {"fixed default 19", write_setting(5, 19), false},
      {"fixed default 240", write_setting(5, 240), true},
      {"erase with 1", write_setting(8, 1), true},
      {"erase with 0", write_setting(8, 0), false},
      {"unused setting 17", write_setting(17, 0), false},
      {"no setting 22", write_setting(22, 0), false},
      {"sensor delay 0", write_data(205, 0), false},
      {"step time 1", write_data(174, 1), false},
      {"step time 2", write_data(174, 2), true},
      {"entry position off", write_data(182, 127), true},
      {"entry position -100", write_data(182, 228), true},
      {"entry position 101", write_data(182, 101), false},
      {"entry position -101", write_data(182, 229), false},
      {"cold position off", write_data(219, 127), false},
      {"margin 6", write_data(192, 6), true},
      {"margin 0", write_data(192, 0), false},
      {"power reference 92", write_data(202, 92), true},
      {"power reference 93", write_data(202, 93), false},
      {"idle hysteresis 26", write_data(194, 26), false},
      {"mono-Bosch hysteresis 129", write_data(193, 129), false},
      {"cut-off release 97 (1200 rpm, four cylinders)", write_data(204, 97), true},
      {"cut-off release 98", write_data(204, 98), false},
      {"default position", write_data(168, 100), false},
      {"a byte only files carry", write_data(176, 0), false},
      {"outside the block", write_data(100, 0), false},
      {"idle-exit margin without the hysteresis growing", write_data(195, 10), false},
  };
  // A new checker and a default memory for each case, so no row depends on the one before it.
  for (const Case& c : cases) EXPECT_EQ(findings({c.request}).empty(), c.allowed) << c.name;
}

TEST_F(Limits, WritesThatFollowFromOthersHaveOneValue) {
  // Passed by value to each call: the requests' writes are dropped afterwards, and only the set_
  // lines here carry over.
  ecusim::Memory m;
  m.set_data(199, 40);  // idle reference
  m.set_data(200, 60);  // cruise reference
  m.set_data(194, 10);
  m.set_data(195, 250);
  EXPECT_TRUE(findings({write_data(198, 62), write_data(201, 60)}, m).empty());
  EXPECT_FALSE(findings({write_data(198, 61)}, m).empty());
  EXPECT_FALSE(findings({write_data(201, 61)}, m).empty());
  // 254 + 2 is 256, which no byte holds: 255 is accepted, and the 0 it would wrap to is not.
  m.set_data(200, 254);
  EXPECT_TRUE(findings({write_data(198, 255)}, m).empty()) << "held at 255";
  EXPECT_FALSE(findings({write_data(198, 0)}, m).empty()) << "wrapped round";
  // 194 grows by 5: 195 grows by 5, held at 255.
  EXPECT_TRUE(findings({write_data(194, 15), write_data(195, 255)}, m).empty());
  // When 195 is checked the memory already holds the new 194, so the growth of 5 has to come from
  // the earlier check.
  EXPECT_FALSE(findings({write_data(194, 15), write_data(195, 254)}, m).empty());
  // 250 + 5 was exactly 255; 253 + 5 is 258, which tells holding at 255 from wrapping to 2.
  m.set_data(195, 253);
  EXPECT_TRUE(findings({write_data(194, 15), write_data(195, 255)}, m).empty());
  EXPECT_FALSE(findings({write_data(194, 15), write_data(195, 2)}, m).empty()) << "wrapped round";
  // From four to eight cylinders the engine-speed bytes halve.
  m.set_data(204, 39);
  // Odd values, to fix the rounding: 39 becomes 19 and 91 becomes 45.
  m.set_data(213, 91);
  EXPECT_TRUE(
      findings({{12, 1}, write_setting(4, 3), write_data(204, 19), write_data(213, 45), {12, 0}}, m).empty());
  EXPECT_FALSE(findings({{12, 1}, write_setting(4, 3), write_data(204, 39)}, m).empty());
  // A mono-Bosch TPS keeps its counts above the hysteresis.
  m.set_setting(3, 4);
  // With a hysteresis of 20 the highest count accepted is 235, as 235 + 20 = 255; 236 and 250
  // would pass the end of a byte.
  m.set_data(193, 20);
  EXPECT_TRUE(findings({write_data(166, 235)}, m).empty());
  EXPECT_FALSE(findings({write_data(166, 236)}, m).empty());
  EXPECT_FALSE(findings({write_setting(21, 250)}, m).empty());
}

TEST_F(Limits, ALoadWritesTheBlockOfAFileInOrder) {
  std::string block;
  // 59 different bytes, 255 down to 197, for addresses 162 to 220, so a byte sent to the wrong
  // address cannot match by chance.
  for (int n = 0; n < 59; ++n) block += static_cast<char>(255 - n);
  write_host(work() / "uno.zel", block + "\n\n");
  std::vector<Bytes> load{{12, 1}};
  // 168 is left out although the file has a byte for it. Inside a load the file decides, not the
  // row: 202 gets 215 here, while 93 alone is refused.
  for (int n = 0; n < 59; ++n)
    if (162 + n != 168)
      load.push_back(write_data(static_cast<std::uint8_t>(162 + n), static_cast<std::uint8_t>(255 - n)));
  load.push_back({13});
  load.push_back({12, 0});
  // front() runs only when the expectation fails, so not on an empty list.
  EXPECT_TRUE(findings(load).empty()) << findings(load).front();

  std::vector<Bytes> wrong = load;
  // Entry 0 opens the group and 168 is missing, so entry 10 is address 172: its 245 becomes 244.
  wrong[10][2] ^= 1;
  EXPECT_FALSE(findings(wrong).empty()) << "a byte that no file holds there";
  std::vector<Bytes> skipped = load;
  skipped.erase(skipped.begin() + 10);
  EXPECT_FALSE(findings(skipped).empty()) << "an address left out";
  EXPECT_FALSE(findings({{13}}).empty()) << "command 13 without a block";
}

TEST_F(Limits, AGroupOpenAtTheEndOfASessionIsAFindingUnlessAKeyCutIn) {
  EXPECT_TRUE(findings({{12, 1}, write_data(206, 30), {12, 0}, {9}}).empty());
  EXPECT_FALSE(findings({{12, 1}, write_data(206, 30), {9}}).empty());
  EXPECT_FALSE(findings({{12, 5}}).empty());
  // Uses the checker directly, since findings() has no way to report a key between two requests.
  // The key comes after the group opens and before {9}, which ends the session.
  walk::EcuLimits limits({work()});
  limits.check(exchange({12, 1}), {});
  limits.key_read(true);
  limits.check(exchange({9}), {});
  EXPECT_TRUE(limits.findings().empty());
}

}  // namespace
