// The 8250 on the virtual clock, reached through the port functions the serial driver uses,
// with its interrupt going through the 8259 to an installed handler.
#include "platform/uart8250.h"

#include <gtest/gtest.h>

#include "platform/pc_machine.h"
#include "platform/ports.h"
#include "recording_peer.h"

namespace {

using platform::LineSettings;
using platform::Micros;

constexpr std::uint16_t kCom1 = 0x3F8;
constexpr std::uint16_t kCom2 = 0x2F8;
// Offset 0 serves three purposes: a write transmits, a read takes the received byte, and with bit
// 7 of LCR (DLAB) set it is the low half of the divisor. IER's offset is then the high half.
constexpr std::uint16_t THR = 0, IER = 1, IIR = 2, LCR = 3, MCR = 4, LSR = 5, SCR = 7;

// What the test handler saw and does; plain globals, as a handler is a plain function.
struct HandlerLog {
  std::vector<std::uint8_t> iir;
  std::vector<std::uint8_t> bytes;
  std::vector<Micros> times;
  // When false, the handler leaves IRQ 4 in service at the 8259, so the next request is held back
  // until the test sends the end of interrupt itself.
  bool send_eoi = true;
  int depth = 0;
  int max_depth = 0;
  std::vector<std::uint8_t> to_send;  // sent one per transmitter-empty interrupt
  std::size_t sent = 0;
};
HandlerLog log_;

// Shaped like the serial driver's handler: LSR first, then IER and IIR, one event per
// interrupt, received data before the transmitter, end of interrupt, enable.
void com1_handler() {
  log_.times.push_back(platform::active_clock().now());  // on entry: the handler's own CLI takes time
  disable();
  log_.max_depth = std::max(log_.max_depth, ++log_.depth);
  std::uint8_t lsr = inportb(kCom1 + LSR);
  inportb(kCom1 + IER);
  // This read also acknowledges a transmitter-empty interrupt. When there is nothing left to send,
  // it is what drops the request.
  log_.iir.push_back(inportb(kCom1 + IIR));
  // With both causes pending, only the received byte is handled here. IIR then reported 0x04, so
  // the transmitter's request is still pending and brings a second interrupt.
  if (lsr & 0x01) {
    log_.bytes.push_back(inportb(kCom1 + THR));
  } else if ((lsr & 0x20) && log_.sent < log_.to_send.size()) {
    outportb(kCom1 + THR, log_.to_send[log_.sent++]);
  }
  if (log_.send_eoi) outportb(0x20, 0x20);
  --log_.depth;
  enable();
}

class UartTest : public ::testing::Test {
 protected:
  UartTest() {
    // The log is a global that outlives each test, so it is blanked before the machine has a line
    // that could cause an interrupt.
    log_ = HandlerLog{};
    machine.attach(0, peer);
  }

  // Sets the divisor with DLAB on, then writes `lcr` again, which turns DLAB off if bit 7 of `lcr`
  // is clear. For 24 and 0x03 the writes are LCR 0x83, low 24, high 0, LCR 0x03, and 115200 / 24
  // gives 4800 baud. Each write moves the clock by a microsecond, so tests note their start time
  // after this call.
  static void program(std::uint16_t base, std::uint16_t divisor, std::uint8_t lcr) {
    outportb(base + LCR, lcr | 0x80);
    outportb(base + THR, static_cast<std::uint8_t>(divisor & 0xFF));
    outportb(base + IER, static_cast<std::uint8_t>(divisor >> 8));
    outportb(base + LCR, lcr);
  }

  // COM1 at 4800 8N1 with its interrupt wired through to `com1_handler`.
  void interrupt_driven(std::uint8_t ier) {
    program(kCom1, 24, 0x03);
    outportb(kCom1 + MCR, 0x0F);
    // The vector is set before IER and the mask let a request through, because a request that
    // finds no handler gets its line masked at the 8259.
    setvect(0x0C, com1_handler);
    outportb(kCom1 + IER, ier);
    // Clears the mask bits of IRQ 3 and IRQ 4. If `ier` enables the transmitter interrupt, the
    // handler has already run once when this returns, as the idle transmitter raises it at once.
    outportb(0x21, inportb(0x21) & ~0x18);
  }

  // Valid for port 0 only, which the constructor attaches; `machine.uart` gives null for a port
  // with nothing attached.
  platform::Uart8250& uart() { return *machine.uart(0); }
  Micros ct() const { return platform::character_time({4800, 8, 'N', 1}); }

  // The order of these members matters: the machine is built last, from a clock that already
  // exists, and destroyed first, while the clock and the peer it refers to are still alive.
  platform::VirtualClock clock;
  platform::ScopedClock scoped{clock};
  hardware_test::RecordingPeer peer;
  platform::PcMachine machine{clock};
};

TEST_F(UartTest, PortWithNothingBehindItReadsFloatingBusAndEveryAccessCostsAMicrosecond) {
  EXPECT_EQ(machine.uart(1), nullptr);
  Micros start = clock.now();
  for (std::uint16_t reg = 0; reg < 8; ++reg) {
    outportb(kCom2 + reg, 0x00);
    EXPECT_EQ(inportb(kCom2 + reg), 255) << "COM2 register " << reg;
  }
  EXPECT_EQ(inportb(0x300), 255);
  // Eight writes and eight reads in the loop plus the read of 0x300 make 17 accesses of one
  // microsecond each.
  EXPECT_EQ(clock.now() - start, 17);
  // The attached port answers.
  outportb(kCom1 + SCR, 0x5A);
  EXPECT_EQ(inportb(kCom1 + SCR), 0x5A);
}

TEST(UartSettings, DivisorAndLineControlGiveTheLineSettings) {
  struct Case {
    std::uint16_t divisor;
    std::uint8_t lcr;
    LineSettings expected;
  };
  // The low two bits of LCR give 5 to 8 data bits, bit 2 the second stop bit, bits 3 to 5 the
  // parity. 0x1A is binary 00011010: 7 bits, one stop bit, parity on and even. In 0x83 the DLAB
  // bit must not affect the result, and a divisor of 0 must still yield a speed, 1 baud.
  const Case cases[] = {
      {24, 0x03, {4800, 8, 'N', 1}},  {12, 0x83, {9600, 8, 'N', 1}}, {96, 0x1A, {1200, 7, 'E', 1}},
      {1, 0x0F, {115200, 8, 'O', 2}}, {48, 0x28, {2400, 5, 'M', 1}}, {48, 0x39, {2400, 6, 'S', 1}},
      {0, 0x00, {1, 5, 'N', 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::settings_of(c.divisor, c.lcr), c.expected)
        << "divisor " << c.divisor << " lcr " << int{c.lcr};
  }
}

TEST_F(UartTest, DlabSelectsTheDivisorAndChangesReachTheLineOnce) {
  ASSERT_EQ(peer.settings.size(), 1u);
  EXPECT_EQ(peer.settings[0], (LineSettings{2400, 8, 'N', 1}));
  // Set beforehand so that the divisor's high byte, written to the same offset with DLAB on, would
  // show up if it overwrote IER.
  outportb(kCom1 + IER, 0x01);
  program(kCom1, 24, 0x03);
  // Of the four writes in `program`, just the low divisor byte changes anything: the line was
  // already 8N1, and the high byte is 0 for 2400 baud (divisor 48) as for 4800 (24).
  EXPECT_EQ(peer.settings.size(), 2u) << "only the divisor changed the settings";
  EXPECT_EQ(peer.settings.back(), (LineSettings{4800, 8, 'N', 1}));
  EXPECT_EQ(inportb(kCom1 + IER), 0x01) << "IER again with DLAB clear";
  outportb(kCom1 + LCR, 0x83);
  EXPECT_EQ(inportb(kCom1 + THR), 24);
  EXPECT_EQ(inportb(kCom1 + IER), 0);
  outportb(kCom1 + LCR, 0x1B);  // 8E1
  EXPECT_EQ(peer.settings.back(), (LineSettings{4800, 8, 'E', 1}));
}

TEST_F(UartTest, TransmitterEmptiesOneCharacterTimeAfterTheWrite) {
  program(kCom1, 24, 0x03);
  Micros written = clock.now();
  // Written to the chip directly, not through `outportb`, so that no access time is added and the
  // byte is due at exactly `written + ct()`.
  machine.uart(0)->write(THR, 0x41);
  EXPECT_EQ(uart().peek_lsr() & 0x60, 0);
  clock.advance_to(written + ct() - 1);
  EXPECT_EQ(uart().peek_lsr() & 0x60, 0);
  clock.advance_to(written + ct());
  EXPECT_EQ(uart().peek_lsr() & 0x60, 0x60);
  ASSERT_EQ(peer.received.size(), 1u);
  EXPECT_EQ(peer.received[0].byte, 0x41);
  EXPECT_EQ(peer.received[0].at, written + ct());
}

TEST_F(UartTest, ByteWrittenWhileShiftingFollowsTheCurrentOne) {
  program(kCom1, 24, 0x03);
  Micros written = clock.now();
  uart().write(THR, 1);
  uart().write(THR, 2);
  clock.advance_to(written + ct());
  // The transmitter reports empty only once both bytes are out, so 0x20 and 0x40 are set together
  // after the second character time.
  EXPECT_EQ(uart().peek_lsr() & 0x20, 0) << "the second byte is still going out";
  clock.advance_to(written + 2 * ct());
  EXPECT_EQ(uart().peek_lsr() & 0x60, 0x60);
  ASSERT_EQ(peer.received.size(), 2u);
  EXPECT_EQ(peer.received[1].byte, 2);
}

TEST_F(UartTest, ModemControlDrivesDtrAndRts) {
  // The unchecked cast relies on the fixture having attached a peer, which puts a `VirtualLine`
  // behind port 0.
  auto* line = static_cast<platform::VirtualLine*>(machine.line(0));
  outportb(kCom1 + MCR, 0x01);
  EXPECT_TRUE(line->dtr());
  EXPECT_FALSE(line->rts());
  outportb(kCom1 + MCR, 0x0E);
  EXPECT_FALSE(line->dtr());
  EXPECT_TRUE(line->rts());
  EXPECT_EQ(inportb(kCom1 + MCR), 0x0E);
}

TEST_F(UartTest, InterruptIdentificationFollowsPriorityAndIirReadTakesTheTransmitter) {
  outportb(kCom1 + IER, 0x07);
  EXPECT_EQ(inportb(kCom1 + IIR), 0x02) << "enabling THRE with the transmitter empty raises it";
  EXPECT_EQ(inportb(kCom1 + IIR), 0x01) << "taken by the IIR read";

  // Dropping bit 1 and setting it again raises the transmitter interrupt anew, since the
  // transmitter is still empty. It must then stay hidden behind the line error (0x06) and the
  // received data (0x04) until both are dealt with.
  outportb(kCom1 + IER, 0x05);
  outportb(kCom1 + IER, 0x07);  // THRE pending again
  // Both bytes are handed to the chip without a wire or clock in between, so the second one finds
  // the first unread.
  uart().receive(0x55, 0);
  uart().receive(0x66, platform::line_error::kFraming);  // overrun and framing error
  EXPECT_EQ(inportb(kCom1 + IIR), 0x06);
  EXPECT_EQ(inportb(kCom1 + LSR) & 0x0B, 0x0B) << "data ready, overrun, framing";
  EXPECT_EQ(inportb(kCom1 + LSR) & 0x0A, 0) << "errors cleared by the LSR read";
  EXPECT_EQ(inportb(kCom1 + IIR), 0x04);
  EXPECT_EQ(inportb(kCom1 + IIR), 0x04) << "IIR read does not take received data";
  EXPECT_EQ(inportb(kCom1 + THR), 0x66) << "the later byte overwrote the first";
  EXPECT_EQ(inportb(kCom1 + IIR), 0x02) << "transmitter still pending behind the received byte";
  EXPECT_EQ(inportb(kCom1 + IIR), 0x01);
}

TEST_F(UartTest, OverrunWhenAByteArrivesBeforeThePreviousWasRead) {
  program(kCom1, 24, 0x03);
  peer.send(0x11);
  peer.send(0x22);
  clock.advance_by(2 * ct());
  // 0x63 is an empty transmitter (0x60), overrun (0x02) and data ready (0x01). The first read
  // clears the overrun alone; data ready goes when the byte is read.
  EXPECT_EQ(inportb(kCom1 + LSR), 0x63);
  EXPECT_EQ(inportb(kCom1 + LSR), 0x61);
  EXPECT_EQ(inportb(kCom1 + THR), 0x22);
  EXPECT_EQ(inportb(kCom1 + LSR), 0x60);
  // Read in time, the next byte is clean.
  peer.send(0x33);
  clock.advance_by(ct());
  EXPECT_EQ(inportb(kCom1 + LSR), 0x61);
}

TEST_F(UartTest, TransmitterInterruptsCarryABufferOutAtTheLinePace) {
  interrupt_driven(0x03);
  ASSERT_EQ(log_.iir.size(), 1u) << "enabling THRE interrupts at once";
  // Filled only after the interrupt from enabling has passed; otherwise that one would already
  // have sent the first of these bytes.
  log_.to_send = {1, 2, 3};
  log_.sent = 0;
  Micros start = clock.now();
  outportb(kCom1 + THR, 0);  // the first byte goes straight to the UART, as TrasmCar does
  clock.advance_by(10 * ct());
  ASSERT_EQ(peer.received.size(), 4u);
  // The allowance grows with each byte because every handler's delay also shifts the bytes after
  // it: 2 microseconds for the first, 26 for the fourth.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(peer.received[i].byte, i);
    // Each byte starts when the handler hands it over, a few port accesses after THRE.
    EXPECT_NEAR(static_cast<double>(peer.received[i].at - start), static_cast<double>((i + 1) * ct()),
                static_cast<double>(8 * i + 2));
  }
  // One interrupt from enabling and one after each of the four bytes; the last finds nothing to
  // send, so the chain ends.
  EXPECT_EQ(log_.iir.size(), 5u) << "one more transmitter-empty after the last byte";
  for (std::size_t i = 1; i < log_.iir.size(); ++i) EXPECT_EQ(log_.iir[i], 0x02);
  EXPECT_EQ(log_.max_depth, 1);
  EXPECT_EQ(machine.pic().isr(), 0);
}

TEST_F(UartTest, ReceivedByteInterruptsInsideTheClockEvent) {
  interrupt_driven(0x01);
  peer.send(0x82);
  Micros sent = clock.now();
  clock.advance_by(ct() + 50);
  ASSERT_EQ(log_.bytes, std::vector<std::uint8_t>{0x82});
  EXPECT_EQ(log_.iir[0], 0x04);
  // The handler is entered at the moment of arrival, in the middle of `advance_by`, not when the
  // clock has reached the end of the advance.
  EXPECT_EQ(log_.times[0], sent + ct());
}

TEST_F(UartTest, NoInterruptWithoutOut2) {
  interrupt_driven(0x01);
  // Clears OUT2 (bit 3), which gates the chip's interrupt output, and leaves DTR and RTS on.
  outportb(kCom1 + MCR, 0x03);
  peer.send(0x82);
  clock.advance_by(2 * ct());
  EXPECT_TRUE(log_.bytes.empty());
  EXPECT_EQ(uart().peek_iir(), 0x04) << "the UART has it pending; only the line to the 8259 is off";
  outportb(kCom1 + MCR, 0x0B);
  // The clock was not advanced for this: the handler ran within the MCR write.
  EXPECT_EQ(log_.bytes, std::vector<std::uint8_t>{0x82}) << "delivered as soon as OUT2 connects it";
}

TEST_F(UartTest, MaskedInterruptWaitsForTheMaskToClear) {
  interrupt_driven(0x01);
  outportb(0x21, inportb(0x21) | 0x10);
  peer.send(0x82);
  clock.advance_by(2 * ct());
  EXPECT_TRUE(log_.bytes.empty());
  // The 8259 remembers the request while it is masked, so clearing the mask is enough to deliver
  // it.
  EXPECT_EQ(machine.pic().irr() & 0x10, 0x10);
  outportb(0x21, inportb(0x21) & ~0x10);
  EXPECT_EQ(log_.bytes, std::vector<std::uint8_t>{0x82});
}

TEST_F(UartTest, InterruptInServiceHoldsTheNextUntilEndOfInterrupt) {
  interrupt_driven(0x01);
  log_.send_eoi = false;
  peer.send(1);
  peer.send(2);
  clock.advance_by(2 * ct() + 10);
  EXPECT_EQ(log_.bytes, std::vector<std::uint8_t>{1}) << "IRQ 4 still in service";
  EXPECT_TRUE(uart().irq_line());
  // Must come before the end of interrupt below: that write delivers the second byte at once, and
  // its handler has to end its own interrupt.
  log_.send_eoi = true;
  outportb(0x20, 0x20);
  EXPECT_EQ(log_.bytes, (std::vector<std::uint8_t>{1, 2}));
}

TEST_F(UartTest, DisabledInterruptsHoldTheRequestUntilEnable) {
  interrupt_driven(0x01);
  disable();
  disable();  // not nested: one enable releases
  peer.send(0x82);
  clock.advance_by(3 * ct());
  EXPECT_TRUE(log_.bytes.empty());
  enable();
  EXPECT_EQ(log_.bytes, std::vector<std::uint8_t>{0x82});
  EXPECT_FALSE(machine.cpu().held_by_this_thread());
}

TEST_F(UartTest, TwoPendingCausesAreServedOneAfterTheOtherWithoutNesting) {
  interrupt_driven(0x01);
  disable();
  peer.send(0x82);
  clock.advance_by(2 * ct());
  log_.to_send = {0x99};
  outportb(kCom1 + IER, 0x03);  // transmitter-empty pending next to the received byte
  enable();
  // Both are served before `enable()` returns. There is no third yet, because the second handler
  // call wrote 0x99 and the clock has not reached the end of that character.
  ASSERT_EQ(log_.iir.size(), 2u);
  EXPECT_EQ(log_.iir[0], 0x04);
  EXPECT_EQ(log_.iir[1], 0x02);
  EXPECT_EQ(log_.bytes, std::vector<std::uint8_t>{0x82});
  EXPECT_EQ(log_.max_depth, 1) << "the handler's own enable() must not let the next one in";
}

TEST_F(UartTest, RequestOnAVectorWithoutHandlerIsMaskedNotRepeated) {
  program(kCom1, 24, 0x03);
  outportb(kCom1 + MCR, 0x08);
  outportb(kCom1 + IER, 0x01);
  outportb(0x21, 0x00);
  peer.send(1);
  clock.advance_by(2 * ct());
  // The 8259's mask bit for IRQ 4, cleared above, is set again by the delivery that found no
  // handler, and nothing is left in service.
  EXPECT_EQ(inportb(0x21) & 0x10, 0x10);
  EXPECT_EQ(machine.pic().isr(), 0);
}

TEST_F(UartTest, StopEndsInterruptDrivenOperation) {
  interrupt_driven(0x01);
  disable();
  machine.stop();
  EXPECT_TRUE(machine.cpu().held_by_this_thread()) << "stop leaves the caller's flag alone";
  enable();
  EXPECT_EQ(uart().peek_ier(), 0);
  EXPECT_EQ(inportb(0x21) & 0x18, 0x18);
  EXPECT_EQ(getvect(0x0C), nullptr);
  // The peer may still send after the stop; the byte goes nowhere and, as the idle clock below
  // shows, leaves no event scheduled.
  peer.send(0x82);
  clock.advance_by(3 * ct());
  EXPECT_TRUE(log_.bytes.empty());
  EXPECT_EQ(inportb(kCom1 + LSR) & 0x01, 0) << "nothing on the wire any more";
  EXPECT_TRUE(clock.idle());
}

TEST(PcMachineScope, PortFunctionsActOnTheInnermostMachine) {
  platform::VirtualClock clock;
  platform::ScopedClock scoped(clock);
  hardware_test::RecordingPeer peer;
  platform::PcMachine outer(clock);
  outer.attach(1, peer);
  outportb(kCom2 + SCR, 7);
  {
    platform::PcMachine inner(clock);
    // The inner machine has nothing on COM2, so it reads 255 although the outer one holds 7 there.
    // When the inner one is destroyed, the port functions return to the outer.
    EXPECT_EQ(inportb(kCom2 + SCR), 255);
    setvect(0x0B, com1_handler);
    EXPECT_EQ(inner.cpu().getvect(0x0B), com1_handler);
    EXPECT_EQ(outer.cpu().getvect(0x0B), nullptr);
  }
  EXPECT_EQ(inportb(kCom2 + SCR), 7);
}

// Using the hardware before any machine has been made is a programming error: it stops the
// program and says what was missing, instead of working on a machine nobody set up.
TEST(PcMachineScopeDeathTest, WithoutAMachineTheHardwareCallsStopTheProgramWithAMessage) {
  // This style runs the test afresh in a new process instead of continuing from a bare fork, so
  // the child does not depend on threads in the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(inportb(kCom1 + LSR), "no PC machine.*start_pc_hardware");
  EXPECT_DEATH(disable(), "no PC machine");
  EXPECT_DEATH(setvect(0x0C, com1_handler), "no PC machine");
}

}  // namespace

// What the wire brought back to what the port sent, for the report at a failed end.
TEST(LineWitness, TellsNothingEchoAndNoiseApart) {
  using Verdict = platform::LineWitness::Verdict;
  struct Case {
    const char* name;
    std::vector<std::pair<char, std::uint8_t>> events;  // 's' sent, 'r' received
    Verdict verdict;
    // Received bytes that do not count as an echo of a sent one. They are counted even when
    // nothing was sent, where the verdict is still `not_asked`.
    std::uint64_t foreign;
  };
  const Case cases[] = {
      {"nothing sent", {{'r', 7}}, Verdict::not_asked, 1},
      {"no reply", {{'s', 10}, {'s', 10}}, Verdict::nothing, 0},
      {"each byte back in order",
       {{'s', 10}, {'r', 10}, {'s', 10}, {'s', 1}, {'r', 10}, {'r', 1}},
       Verdict::echo,
       0},
      {"fewer back than sent", {{'s', 10}, {'s', 10}, {'r', 10}}, Verdict::echo, 0},
      {"other bytes", {{'s', 10}, {'s', 10}, {'r', 130}, {'r', 7}}, Verdict::noise, 2},
      {"an echo and then more", {{'s', 10}, {'r', 10}, {'r', 10}}, Verdict::noise, 1},
      {"out of order", {{'s', 1}, {'s', 2}, {'r', 2}, {'r', 1}}, Verdict::noise, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::LineWitness witness;
    for (auto [kind, byte] : c.events) kind == 's' ? witness.sent(byte) : witness.received(byte);
    EXPECT_EQ(witness.verdict(), c.verdict);
    EXPECT_EQ(witness.foreign_bytes(), c.foreign);
  }
}

TEST_F(UartTest, TheChipWitnessesWhatItSentAndWhatCameBack) {
  program(kCom1, 24, 0x03);
  EXPECT_EQ(uart().witness().verdict(), platform::LineWitness::Verdict::not_asked);
  outportb(kCom1 + THR, 10);
  clock.advance_by(10 * ct());
  ASSERT_EQ(peer.received.size(), 1u);
  EXPECT_EQ(uart().witness().verdict(), platform::LineWitness::Verdict::nothing);
  peer.send(10);  // the far end sends the byte back
  clock.advance_by(10 * ct());
  EXPECT_EQ(uart().witness().verdict(), platform::LineWitness::Verdict::echo);
  peer.send(99);
  clock.advance_by(10 * ct());
  EXPECT_EQ(uart().witness().verdict(), platform::LineWitness::Verdict::noise);
  // The echoed 10 is not counted, only the 99, and that single byte turns the verdict from echo to
  // noise.
  EXPECT_EQ(uart().witness().foreign_bytes(), 1u);
}
