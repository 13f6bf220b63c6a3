// The machine in real time: the interrupt flag between the main flow and the interrupt
// thread, a driver-shaped exchange over a pseudo-terminal, the flag held through a polled
// probe, and the clean stop. Run under ThreadSanitizer, the exchange proves that the flag
// keeps the handler and the main flow apart on the data they share.
#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <thread>

#include "platform/pc_machine.h"
#include "platform/ports.h"
#include "platform/termios_line.h"
#include "platform/timing.h"
#include "pty_pair.h"

namespace {

using hardware_test::eventually;
using hardware_test::PtyPair;
using namespace std::chrono_literals;

constexpr std::uint16_t kCom1 = 0x3F8;
constexpr std::uint16_t RBR = 0, IER = 1, IIR = 2, LCR = 3, MCR = 4, LSR = 5;

// A driver in miniature: two linear buffers shared with the handler under the flag.
namespace drv {
constexpr int kSize = 25;
std::uint8_t rx[kSize];
std::uint8_t tx[kSize];
int ric_count, ric_last, trasm_count, trasm_last, errors;
int interrupts;
bool flag_lost;  // the handler's own enable() let go of the flag before the return

void handler() {
  disable();
  ++interrupts;
  std::uint8_t lsr = inportb(kCom1 + LSR);
  inportb(kCom1 + IER);
  inportb(kCom1 + IIR);
  if (lsr & 0x01) {
    if (lsr & 0x02) errors |= 2;
    std::uint8_t byte = inportb(kCom1 + RBR);
    if (ric_count < kSize) {
      rx[ric_count++] = byte;
    } else {
      errors |= 4;
    }
  } else if (lsr & 0x20) {
    if (trasm_last < trasm_count) {
      outportb(kCom1 + RBR, tx[trasm_last++]);
    } else {
      trasm_count = trasm_last = 0;
    }
  }
  outportb(0x20, 0x20);
  enable();
  if (!platform::PcMachine::current().cpu().held_by_this_thread()) flag_lost = true;
}

bool take(std::uint8_t& byte) {
  disable();
  if (ric_count == 0) {
    enable();
    return false;
  }
  byte = rx[ric_last++];
  if (ric_last == ric_count) ric_last = ric_count = 0;
  enable();
  return true;
}

bool queue(std::uint8_t byte) {
  disable();
  if (trasm_count >= kSize) {
    enable();
    return false;
  }
  tx[trasm_count] = byte;
  if (trasm_count == 0) {
    outportb(kCom1 + RBR, byte);
    ++trasm_last;
  }
  ++trasm_count;
  enable();
  return true;
}

void reset() { ric_count = ric_last = trasm_count = trasm_last = errors = interrupts = 0; }
}  // namespace drv

void program_com1(std::uint8_t divisor) {
  outportb(kCom1 + IER, 0);
  outportb(kCom1 + LCR, 0x83);
  outportb(kCom1 + RBR, divisor);
  outportb(kCom1 + IER, 0);
  outportb(kCom1 + LCR, 0x03);
  outportb(kCom1 + MCR, 0x0F);
}

void start_interrupts() {
  disable();
  outportb(kCom1 + IER, 0x03);
  inportb(kCom1 + RBR);
  inportb(kCom1 + IER);
  inportb(kCom1 + IIR);
  inportb(kCom1 + LSR);
  setvect(0x0C, drv::handler);
  outportb(0x21, inportb(0x21) & ~0x18);
  outportb(0x20, 0x20);
  enable();
}

// CPU time of the whole process (every thread of the machine), in seconds.
double process_cpu_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double wall_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class RealTimeMachineTest : public ::testing::Test {
 protected:
  RealTimeMachineTest() {
    drv::reset();
    machine.attach(0, std::make_unique<platform::TermiosLine>(pty.slave()));
  }
  PtyPair pty;
  platform::PcMachine machine;
};

TEST(InterruptFlag, OneHolderAtATimeAndOnlyTheHolderReleases) {
  platform::PcMachine machine;
  disable();
  std::atomic<bool> acquired{false};
  std::thread other([&] {
    enable();  // not the holder: no effect
    disable();
    acquired = true;
    enable();
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(acquired);
  EXPECT_TRUE(machine.cpu().held_by_this_thread());
  enable();
  EXPECT_TRUE(eventually([&] { return acquired.load(); }));
  other.join();
  EXPECT_FALSE(machine.cpu().held_by_this_thread());
}

TEST_F(RealTimeMachineTest, DriverShapedExchangeBothWaysWhileTheMainFlowSpinsOnTheFlag) {
  constexpr int kBytes = 30;
  program_com1(192);  // 600 baud: room for a loaded machine (sanitizers) to serve each byte in time
  termios t = pty.slave_settings();
  EXPECT_EQ(cfgetospeed(&t), speed_t{B600});
  start_interrupts();

  std::vector<std::uint8_t> incoming, outgoing;
  for (int i = 0; i < kBytes; ++i) {
    incoming.push_back(static_cast<std::uint8_t>(i * 3 + 1));
    outgoing.push_back(static_cast<std::uint8_t>(255 - i));
  }
  std::vector<std::uint8_t> far_end_got;
  std::thread far_end([&] {
    pty.write(incoming);
    far_end_got = pty.read(outgoing.size(), 10s);
  });

  std::vector<std::uint8_t> taken;
  std::size_t queued = 0;
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while ((taken.size() < incoming.size() || queued < outgoing.size()) &&
         std::chrono::steady_clock::now() < deadline) {
    std::uint8_t byte;
    if (drv::take(byte)) taken.push_back(byte);
    if (queued < outgoing.size() && drv::queue(outgoing[queued])) ++queued;
  }
  far_end.join();
  EXPECT_EQ(taken, incoming);
  EXPECT_EQ(far_end_got, outgoing);
  disable();
  EXPECT_EQ(drv::errors, 0);
  EXPECT_FALSE(drv::flag_lost);
  enable();
}

TEST_F(RealTimeMachineTest, PolledProbeWithTheFlagHeldKeepsTheLineServed) {
  program_com1(24);
  start_interrupts();  // interrupts live, as after a first port search
  disable();           // then a probe with the flag held throughout
  outportb(kCom1 + IER, 0);
  for (int i = 0; i < 2; ++i) {
    outportb(kCom1 + RBR, 10);
    ASSERT_TRUE(eventually([] { return (inportb(kCom1 + LSR) & 0x20) != 0; })) << "transmitter stalled";
  }
  inportb(kCom1 + RBR);
  pty.write({130, 131, 132});
  // Polled without pause, as the port search does, so no byte is overrun.
  std::vector<std::uint8_t> polled;
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (polled.size() < 3 && std::chrono::steady_clock::now() < deadline) {
    if (inportb(kCom1 + LSR) & 0x01) polled.push_back(inportb(kCom1 + RBR));
  }
  EXPECT_EQ(polled, (std::vector<std::uint8_t>{130, 131, 132}));
  EXPECT_EQ(pty.read(2, 2000ms), (std::vector<std::uint8_t>{10, 10}));
  enable();
}

// The driver's wait for its transmit buffer to empty, reduced to its core: the main flow
// takes and gives back the flag as fast as it can until a handler changed what it looks at.
TEST_F(RealTimeMachineTest, MainFlowSpinningOnTheFlagSleepsUntilTheHandlerRuns) {
  program_com1(12);  // 9600 baud
  start_interrupts();
  std::atomic<bool> idle_phase_over{false};
  std::thread far_end([&] {
    std::this_thread::sleep_for(300ms);
    idle_phase_over = true;
    pty.write({0x5A});
  });
  double wall = wall_seconds(), cpu = process_cpu_seconds();
  long takes = 0;
  bool got = false;
  double idle_cpu = -1, idle_wall = 0;
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!got && std::chrono::steady_clock::now() < deadline) {
    disable();
    got = drv::ric_count > 0;
    enable();
    ++takes;
    if (idle_cpu < 0 && idle_phase_over) {
      idle_cpu = process_cpu_seconds() - cpu;
      idle_wall = wall_seconds() - wall;
    }
  }
  far_end.join();
  ASSERT_TRUE(got) << "the received byte never reached the spinning main flow";
  disable();
  EXPECT_EQ(drv::rx[0], 0x5A);
  enable();
  // 300 ms of waiting: a main flow that looked again in millisecond slices would have taken
  // the flag some 300 times after its first run of takes; one that sleeps until the machine
  // has news takes it a few times (a stray event on a busy host may start one more run).
  EXPECT_LT(takes, 2 * platform::InterruptUnit::kIdleTakes + 20) << "the waiting main flow kept looking";
  EXPECT_LT(idle_cpu, 0.5 * idle_wall) << "the waiting main flow keeps a host core busy";
}

// A loop that also waits on something else (here the clock) is not waiting for the machine
// alone: it must keep running, however long nothing happens on the machine.
TEST_F(RealTimeMachineTest, ALoopThatAlsoLooksAtTheClockIsNeverHeldBack) {
  start_interrupts();
  long takes = 0;
  auto end = std::chrono::steady_clock::now() + 50ms;
  while (std::chrono::steady_clock::now() < end) {
    disable();
    enable();
    platform::time_of_day();
    ++takes;
  }
  EXPECT_GT(takes, 4 * platform::InterruptUnit::kIdleTakes) << "the loop was put to sleep";
}

TEST_F(RealTimeMachineTest, TransmitterKeepsItsPaceWhileARequestWaitsForTheHeldFlag) {
  // COM2 raises a request that waits for the held flag; COM1 transmits with its own
  // interrupts off, so none of its register accesses gives the waiting interrupt thread a
  // reason to look again: each transmitter timer must end that wait by itself.
  constexpr std::uint16_t kCom2 = 0x2F8;
  PtyPair pty2;
  machine.attach(1, std::make_unique<platform::TermiosLine>(pty2.slave()));
  program_com1(12);  // 9600 baud: about 1 ms a character
  outportb(kCom2 + LCR, 0x83);
  outportb(kCom2 + RBR, 12);
  outportb(kCom2 + LCR, 0x03);
  outportb(kCom2 + MCR, 0x0F);
  outportb(kCom2 + IER, 0x01);
  outportb(0x21, static_cast<std::uint8_t>(inportb(0x21) & ~0x08));
  disable();
  pty2.write({0x33});
  ASSERT_TRUE(eventually([&] { return machine.pic().deliverable(); })) << "no request pending";
  for (std::uint8_t byte : std::vector<std::uint8_t>{0x41, 0x42, 0x43}) {
    outportb(kCom1 + RBR, byte);
    std::this_thread::sleep_for(40ms);
    EXPECT_TRUE(inportb(kCom1 + LSR) & 0x20) << "the transmitter waited on the flag";
  }
  EXPECT_EQ(pty.read(3, 2000ms), (std::vector<std::uint8_t>{0x41, 0x42, 0x43}));
  EXPECT_TRUE(machine.pic().deliverable()) << "the request was served while the flag was held";
  enable();
}

TEST_F(RealTimeMachineTest, StopMasksClearsRestoresAndClosesTheLine) {
  program_com1(24);
  start_interrupts();
  pty.write({1});
  ASSERT_TRUE(eventually([] {
    std::uint8_t b;
    return drv::take(b);
  }));
  machine.stop();
  EXPECT_EQ(machine.uart(0)->peek_ier(), 0);
  EXPECT_EQ(inportb(0x21) & 0x18, 0x18);
  EXPECT_EQ(getvect(0x0C), nullptr);
  EXPECT_EQ(machine.line(0), nullptr) << "the line is closed";
  EXPECT_TRUE(pty.slave_settings().c_lflag & ECHO) << "the slave's own settings are back";
  disable();
  int interrupts = drv::interrupts;
  enable();
  pty.write({2, 3});
  std::this_thread::sleep_for(50ms);
  disable();
  EXPECT_EQ(drv::interrupts, interrupts);
  enable();
}

}  // namespace
