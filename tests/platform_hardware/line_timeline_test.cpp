// The wire's own time through the machine in real time: 200 bytes each way through the UART
// and the bridge on a pty take 200 character times, within one character time, however late
// the host wakes the threads that serve them. A line that spaced each byte from the moment the
// one before was handed over would fall further behind with every late wake-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/pc_machine.h"
#include "platform/ports.h"
#include "platform/termios_line.h"
#include "platform/timing.h"
#include "pty_pair.h"

namespace {

using hardware_test::eventually;
using hardware_test::PtyPair;
using Steady = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::size_t kBytes = 200;
constexpr std::uint16_t kCom1 = 0x3F8;
constexpr std::uint16_t RBR = 0, IER = 1, IIR = 2, LCR = 3, MCR = 4, LSR = 5;

// A driver in miniature that notes when each byte came in and when the transmitter emptied.
namespace drv {
std::vector<std::uint8_t> received;
std::vector<Steady::time_point> received_at;
std::vector<std::uint8_t> to_send;
std::vector<Steady::time_point> emptied_at;
std::size_t next_to_send = 0;

void handler() {
  std::uint8_t lsr = inportb(kCom1 + LSR);
  inportb(kCom1 + IER);
  inportb(kCom1 + IIR);
  if (lsr & 0x01) {
    received.push_back(inportb(kCom1 + RBR));
    received_at.push_back(Steady::now());
  } else if (lsr & 0x20) {
    emptied_at.push_back(Steady::now());
    if (next_to_send < to_send.size()) outportb(kCom1 + RBR, to_send[next_to_send++]);
  }
  outportb(0x20, 0x20);
}

void reset() {
  received.clear();
  received_at.clear();
  to_send.clear();
  emptied_at.clear();
  next_to_send = 0;
}

bool done() {
  disable();
  bool all = received.size() == kBytes && emptied_at.size() == kBytes;
  enable();
  return all;
}
}  // namespace drv

// The k-th event of a run comes no sooner than `earliest` plus k character times (less the
// reading slack by which a byte read on its own may be taken to have come earlier): never
// faster than the wire. And the run keeps the wire's time from its first event on: a late
// wake-up may delay one event, so the best of the last twenty stands for the end of the
// timeline, which is within one character time of where the wire puts it. (How late the first
// event itself is depends on how soon the host lets the line read the device.)
void expect_wire_time(const std::vector<Steady::time_point>& at, Steady::time_point earliest,
                      std::chrono::microseconds character, const char* what) {
  ASSERT_EQ(at.size(), kBytes) << what;
  auto from = [&](Steady::time_point origin, std::size_t k) {
    return at[k] - (origin + static_cast<long>(k) * character);
  };
  for (std::size_t k = 0; k < kBytes; ++k) {
    EXPECT_GE(from(earliest, k), -character / 4)
        << what << " " << k << " came before the wire could carry it";
  }
  auto end = from(at[0], kBytes - 20);
  for (std::size_t k = kBytes - 20; k < kBytes; ++k) end = std::min(end, from(at[0], k));
  EXPECT_LE(end, character) << what << ": the line fell behind the wire by "
                            << std::chrono::duration_cast<std::chrono::microseconds>(end).count() << " us";
}

// Who serves the machine meanwhile: the main flow in its pauses, as the programs wait, or the
// machine's own thread while the main flow is busy elsewhere.
enum class Waiting { pausing, elsewhere };

class LineTimeline : public testing::TestWithParam<Waiting> {};
INSTANTIATE_TEST_SUITE_P(Serving, LineTimeline, testing::Values(Waiting::pausing, Waiting::elsewhere));

TEST_P(LineTimeline, TwoHundredBytesEachWayTakeTwoHundredCharacterTimes) {
  drv::reset();
  PtyPair pty;
  platform::PcMachine machine;
  machine.attach(0, std::make_unique<platform::TermiosLine>(pty.slave(), machine.loop()));
  const auto character = std::chrono::microseconds(platform::character_time({4800, 8, 'N', 1}));
  std::vector<std::uint8_t> incoming;
  for (std::size_t i = 0; i < kBytes; ++i) {
    incoming.push_back(static_cast<std::uint8_t>(i * 7 + 3));
    drv::to_send.push_back(static_cast<std::uint8_t>(255 - i));
  }
  outportb(kCom1 + LCR, 0x83);
  outportb(kCom1 + RBR, 24);  // 4800 baud
  outportb(kCom1 + IER, 0);
  outportb(kCom1 + LCR, 0x03);
  outportb(kCom1 + MCR, 0x0F);
  disable();
  setvect(0x0C, drv::handler);
  outportb(0x21, static_cast<std::uint8_t>(inportb(0x21) & ~0x10));
  outportb(kCom1 + IER, 0x01);
  inportb(kCom1 + RBR);
  // Both ways at once: the far end's bytes come all together, as a pty gives them; the
  // transmitter starts with its first byte and the handler hands it the rest.
  const Steady::time_point written = Steady::now();
  pty.write(incoming);
  outportb(kCom1 + IER, 0x03);
  const Steady::time_point started = Steady::now();
  outportb(kCom1 + RBR, drv::to_send[drv::next_to_send++]);
  enable();
  std::vector<std::uint8_t> far_end_got;
  std::thread far_end([&] { far_end_got = pty.read(kBytes, 10s); });

  if (GetParam() == Waiting::pausing) {
    const auto limit = Steady::now() + 10s;
    while (!drv::done() && Steady::now() < limit) delay(1);
  } else {
    eventually(drv::done, 10s);
  }
  far_end.join();
  disable();
  outportb(kCom1 + IER, 0);
  enable();
  EXPECT_EQ(drv::received, incoming);
  EXPECT_EQ(far_end_got, drv::to_send);
  // The first byte may be in as soon as it is written; the transmitter is empty again a
  // character time after each byte started.
  expect_wire_time(drv::received_at, written, character, "received byte");
  expect_wire_time(drv::emptied_at, started + character, character, "transmitted byte");
}

}  // namespace
