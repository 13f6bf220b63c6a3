// Replaying a ZEL_TRACE recording: reading the trace, which reply followed which request, and
// what the replay answers, when, and what it reports.
#include "ecusim/replay.h"

#include <gtest/gtest.h>

#include <sstream>

#include "ecusim/line_recording.h"

namespace ecusim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A trace as the configurator writes it: one byte a line.
class Trace {
 public:
  explicit Trace(std::string device = "/dev/pts/7") : device_(std::move(device)) {}
  // The PC's bytes from `ms` on, one every `step` ms: 2 as the line paces them, more when the
  // PC was slowed down.
  Trace& out(long ms, const Bytes& bytes, long step = 2) { return add(ms, "out", bytes, step); }
  // The ECU's bytes from `ms` on, one every 2 ms.
  Trace& in(long ms, const Bytes& bytes) { return add(ms, "in", bytes, 2); }
  // The ECU's bytes from `ms` on, one every `step` ms: 0 when the PC read them all at once.
  Trace& add_in(long ms, const Bytes& bytes, long step) { return add(ms, "in", bytes, step); }
  std::string text() const { return text_; }
  std::vector<RecordedLine> lines() const {
    std::istringstream in(text_);
    return read_line_trace(in, "trace.log");
  }

 private:
  Trace& add(long ms, const char* direction, const Bytes& bytes, long step) {
    for (std::uint8_t b : bytes) {
      char line[128];
      std::snprintf(line, sizeof line, "%ld %s %s %02X\n", ms, device_.c_str(), direction, b);
      text_ += line;
      ms += step;
    }
    return *this;
  }
  std::string device_;
  std::string text_;
};

// A request sent at `at` (its bytes arrive together, as a pty hands them over).
std::vector<TimedByte> ask(Replay& r, const Bytes& request, Micros at) {
  std::vector<TimedByte> out;
  for (std::uint8_t b : request)
    for (const TimedByte& t : r.receive(b, at)) out.push_back(t);
  return out;
}
// A request whose bytes come `step` apart, as from a PC slowed down by its load.
std::vector<TimedByte> ask_in_pieces(Replay& r, const Bytes& request, Micros at, Micros step) {
  std::vector<TimedByte> out;
  for (std::uint8_t b : request) {
    for (const TimedByte& t : r.receive(b, at)) out.push_back(t);
    at += step;
  }
  return out;
}
Bytes values(const std::vector<TimedByte>& timed) {
  Bytes v;
  for (const TimedByte& t : timed) v.push_back(t.value);
  return v;
}

const Bytes kReadSetting4 = {4, 4, 8};
const Bytes kReadData193 = {7, 193, 200};
const Bytes kDisconnect = {9, 9};
const Bytes kProbe = {10, 10};
const Bytes kIdentify = {1, 1};

TEST(LineRecording, ReadsEachDevicesBytesAndRefusesALineOfAnotherShape) {
  std::istringstream good(
      "0 /tmp/my ecu out 04\n"  // a device name with a blank in it
      "2 /tmp/my ecu out 04\r\n"
      "\n"
      "5 /dev/ttyS1 out 0A\n"
      "7 /tmp/my ecu in FF\n");
  const std::vector<RecordedLine> lines = read_line_trace(good, "t");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].device, "/tmp/my ecu");
  EXPECT_EQ(lines[0].bytes, (std::vector<RecordedByte>{{0, true, 4}, {2000, true, 4}, {7000, false, 255}}));
  EXPECT_EQ(lines[1].device, "/dev/ttyS1");
  // The device that received bytes is the one an ECU answered on.
  EXPECT_EQ(&answered_line(lines, "", "t"), &lines[0]);
  EXPECT_EQ(&answered_line(lines, "/dev/ttyS1", "t"), &lines[1]);
  EXPECT_THROW(answered_line(lines, "/dev/ttyUSB0", "t"), BadRecording);

  for (const char* bad : {"12 /dev/pts/1 out 4", "12 /dev/pts/1 sent 04", "x /dev/pts/1 out 04", "12 out 04",
                          "12 /dev/pts/1 in 0G", "-3 /dev/pts/1 in 04"}) {
    std::istringstream in(std::string("0 /dev/pts/1 out 04\n") + bad + "\n");
    try {
      read_line_trace(in, "trace.log");
      ADD_FAILURE() << bad;
    } catch (const BadRecording& e) {
      EXPECT_EQ(std::string(e.what()).rfind("trace.log:2: ", 0), 0u) << e.what();
    }
  }

  Trace a("/dev/pts/1"), b("/dev/pts/2");
  a.out(0, kReadSetting4).in(10, {130, 0, 130});
  b.out(0, kReadSetting4).in(10, {130, 0, 130});
  std::istringstream two(a.text() + b.text());
  try {
    answered_line(read_line_trace(two, "t"), "", "t");
    ADD_FAILURE();
  } catch (const BadRecording& e) {
    EXPECT_NE(std::string(e.what()).find("/dev/pts/1 /dev/pts/2"), std::string::npos) << e.what();
  }
}

TEST(Replay, EachRequestGetsItsRecordedRepliesInOrderWithTheirDelays) {
  Trace t;
  t.out(0, kReadSetting4).in(7, {130, 0, 130});  // replied 3 ms after the checksum went out
  t.out(40, kReadData193);                       // silent: the PC timed out
  t.out(200, kReadData193).in(205, {130, 20, 150});
  t.out(240, kReadSetting4).in(245, {124, 124});  // busy, then the value
  t.out(260, kReadSetting4).in(265, {130, 3, 133});
  const std::vector<RecordedLine> lines = t.lines();
  Replay r(lines[0]);

  const std::vector<TimedByte> first = ask(r, kReadSetting4, 1'000'000);
  EXPECT_EQ(first, (std::vector<TimedByte>{{1'003'000, 130}, {1'005'000, 0}, {1'007'000, 130}}));
  EXPECT_EQ(ask(r, kReadData193, 2'000'000), std::vector<TimedByte>{});
  EXPECT_EQ(values(ask(r, kReadData193, 3'000'000)), (Bytes{130, 20, 150}));
  EXPECT_EQ(values(ask(r, kReadSetting4, 4'000'000)), (Bytes{124, 124}));
  EXPECT_EQ(values(ask(r, kReadSetting4, 5'000'000)), (Bytes{130, 3, 133}));
  // Used up: the last reply again, each time.
  EXPECT_EQ(values(ask(r, kReadSetting4, 6'000'000)), (Bytes{130, 3, 133}));
  EXPECT_EQ(values(ask(r, kReadSetting4, 7'000'000)), (Bytes{130, 3, 133}));

  EXPECT_EQ(r.recorded_requests(), 5u);
  EXPECT_EQ(r.answered(), 7u);
  ASSERT_EQ(r.repeated().size(), 1u);
  EXPECT_EQ(r.repeated()[0].request, kReadSetting4);
  EXPECT_EQ(r.repeated()[0].times, 2u);
  EXPECT_TRUE(r.unseen().empty());
}

TEST(Replay, ARequestTheRecordingNeverSawGetsNoReplyAndIsReported) {
  Trace t;
  t.out(0, kReadSetting4).in(7, {130, 0, 130});
  Replay r(t.lines()[0]);
  EXPECT_EQ(ask(r, kReadData193, 1'000'000), std::vector<TimedByte>{});
  EXPECT_EQ(ask(r, kReadData193, 2'000'000), std::vector<TimedByte>{});
  EXPECT_EQ(ask(r, kDisconnect, 3'000'000), std::vector<TimedByte>{});
  // A request with a wrong checksum is no request: it is dropped, not reported.
  EXPECT_EQ(ask(r, {4, 4, 9}, 4'000'000), std::vector<TimedByte>{});
  EXPECT_EQ(values(ask(r, kReadSetting4, 5'000'000)), (Bytes{130, 0, 130}));

  ASSERT_EQ(r.unseen().size(), 2u);
  EXPECT_EQ(r.unseen()[0].request, kReadData193);
  EXPECT_EQ(r.unseen()[0].times, 2u);
  EXPECT_EQ(r.unseen()[1].request, kDisconnect);
  EXPECT_EQ(r.report(),
            "replay: 1 request answered from the recording's 1\n"
            "replay: never seen in the recording, no reply, 2 times: 7 193 200\n"
            "replay: never seen in the recording, no reply, 1 time: 9 9\n");
}

// A replay slower than the recording: the PC asks again where the recorded PC did not.
TEST(Replay, ARequestAskedAgainAtOnceGetsTheSameReplyWhereTheRecordingDidNotAskAgain) {
  Trace t;
  t.out(0, kReadSetting4).in(7, {130, 0, 130});
  t.out(40, kReadData193).in(45, {130, 20, 150});
  t.out(80, kReadSetting4).in(85, {130, 1, 131});  // read again after a change
  Replay r(t.lines()[0]);
  EXPECT_EQ(values(ask(r, kReadSetting4, 1'000'000)), (Bytes{130, 0, 130}));
  EXPECT_EQ(values(ask(r, kReadSetting4, 2'000'000)), (Bytes{130, 0, 130}));  // not the later reading
  EXPECT_EQ(values(ask(r, kReadSetting4, 3'000'000)), (Bytes{130, 0, 130}));
  EXPECT_EQ(values(ask(r, kReadData193, 4'000'000)), (Bytes{130, 20, 150}));
  EXPECT_EQ(values(ask(r, kReadSetting4, 5'000'000)), (Bytes{130, 1, 131}));
  ASSERT_EQ(r.asked_again().size(), 1u);
  EXPECT_EQ(r.asked_again()[0].times, 2u);
  EXPECT_TRUE(r.repeated().empty());
  EXPECT_EQ(r.report(),
            "replay: 5 requests answered from the recording's 3\n"
            "replay: asked again at once and answered with the same reply, 2 times: 4 4 8\n");
}

// A replay faster than the recording: the recorded PC asked again where this one does not.
TEST(Replay, ARequestThatComesAfterOthersSkipsTheRecordedAskingsAgain) {
  Trace t;
  t.out(0, kReadData193).in(60, {130, 20, 150});  // too late for the recorded PC, which asked again
  t.out(70, kReadData193).in(75, {130, 20, 150});
  t.out(100, kReadSetting4).in(105, {130, 0, 130});
  t.out(140, kReadData193).in(145, {130, 21, 151});
  Replay r(t.lines()[0]);
  EXPECT_EQ(values(ask(r, kReadData193, 1'000'000)), (Bytes{130, 20, 150}));
  EXPECT_EQ(values(ask(r, kReadSetting4, 2'000'000)), (Bytes{130, 0, 130}));
  EXPECT_EQ(values(ask(r, kReadData193, 3'000'000)), (Bytes{130, 21, 151}));
  EXPECT_TRUE(r.asked_again().empty());
  EXPECT_TRUE(r.repeated().empty());
}

// A session recorded while the PC was slowed down: its first probes reached the ECU in pieces,
// farther apart than a live ECU takes, and got no reply; the PC probed again until one came
// whole. Played again on a PC just as slow, every probe must count as the recording counted
// it, in pieces or not, or the replay gives the recorded silences to the probes that should
// get the acknowledgement, and the PC never finds the ECU.
TEST(Replay, ARequestInPiecesCountsAsTheRecordingCountedIt) {
  Trace t;
  t.out(0, kProbe, 13);  // in pieces: the ECU dropped it
  t.out(3400, kProbe, 12);
  t.out(6800, kProbe).in(6805, {130});
  t.out(6810, kIdentify).in(6816, {90, 90});
  Replay r(t.lines()[0]);
  EXPECT_EQ(r.recorded_requests(), 4u);

  EXPECT_EQ(ask_in_pieces(r, kProbe, 1'000'000, 16'000), std::vector<TimedByte>{});
  EXPECT_EQ(ask(r, kProbe, 4'000'000), std::vector<TimedByte>{});
  EXPECT_EQ(values(ask_in_pieces(r, kProbe, 8'000'000, 20'000)), (Bytes{130}));
  // A piece left hanging far longer than any recorded gap is still dropped, and does not make
  // the next request a different one.
  EXPECT_EQ(ask(r, {1}, 8'100'000), std::vector<TimedByte>{});
  EXPECT_EQ(values(ask(r, kIdentify, 9'000'000)), (Bytes{90, 90}));
  EXPECT_EQ(r.report(), "replay: 4 requests answered from the recording's 4\n");
}

// A session recorded while the PC read its line late: the replies came in after its wait had
// run out, and it asked again, until one came in time, 27 ms after the request by the PC's
// clock. That one was in time for the recorded PC: played again, it comes as soon as a live
// ECU's, else the replay's PC, late in its own way, would time out on it for ever. The replies
// the PC asked again after keep their lateness.
TEST(Replay, AReplyThePcTookComesPromptlyAndOneItAskedAgainAfterKeepsItsDelay) {
  Trace t;
  t.out(0, kReadData193);
  t.add_in(36, {130, 10, 140}, 0);  // 32 ms after the checksum, all read at once
  t.out(130, kReadData193);
  t.add_in(161, {130, 10, 140}, 0);                  // 27 ms
  t.out(300, kReadSetting4).in(309, {130, 0, 130});  // 5 ms: taken, and already prompt
  Replay r(t.lines()[0]);

  const std::vector<TimedByte> late = {{1'032'000, 130}, {1'032'000, 10}, {1'032'000, 140}};
  EXPECT_EQ(ask(r, kReadData193, 1'000'000), late);
  const std::vector<TimedByte> taken = {{2'005'000, 130}, {2'005'000, 10}, {2'005'000, 140}};
  EXPECT_EQ(ask(r, kReadData193, 2'000'000), taken);
  EXPECT_EQ(ask(r, kReadSetting4, 3'000'000),
            (std::vector<TimedByte>{{3'005'000, 130}, {3'007'000, 0}, {3'009'000, 130}}));
  // Used up: the reply taken last, as promptly.
  EXPECT_EQ(ask(r, kReadData193, 4'000'000)[0].at, 4'005'000);
}

TEST(Replay, BytesThatFollowNoRequestOfTheirSessionBelongToNone) {
  Trace t;
  t.in(0, {0x55});  // noise before the first request
  t.out(10, kReadSetting4).in(20, {130, 1, 131});
  t.out(30, {4, 4, 9}).in(40, {130, 1, 131});  // after a dropped frame: no request's reply
  t.out(50, {7, 193});                         // a request cut short by the end of the session
  // The next session: its clock starts again, and its first bytes are not the cut request's.
  t.out(0, {200, 7, 193, 200}).in(10, {130, 9, 139});
  Replay r(t.lines()[0]);
  EXPECT_EQ(r.recorded_requests(), 2u);
  EXPECT_EQ(values(ask(r, kReadSetting4, 1'000'000)), (Bytes{130, 1, 131}));
  EXPECT_EQ(values(ask(r, kReadSetting4, 2'000'000)), (Bytes{130, 1, 131}));  // its only reply, again
  EXPECT_EQ(values(ask(r, kReadData193, 3'000'000)), (Bytes{130, 9, 139}));
}

}  // namespace
}  // namespace ecusim
