// The port search: which port is taken, how long a search without an answer lasts, and
// how the machine is left once the driver runs and after the program has ended.
#include <gtest/gtest.h>

#include "harness/rig.h"
#include "hseriale.h"
#include "platform/ports.h"
#include "platform/program.h"
#include "seriale.h"

namespace {

using harness::Bytes;
using harness::Options;
using harness::Rig;
using harness::Wiring;

constexpr platform::Micros kSecond = 1'000'000;

Options wired(Wiring com1, Wiring com2, platform::Micros day_start = 0) {
  Options options;
  options.com = {com1, com2};
  options.day_start = day_start;
  return options;
}

// The driver set up as the configurator's start-up does it.
void set_up_driver() {
  ASSERT_EQ(InitBuf(25, 25), 0);
  SetRcIntEnable();
  SetTxIntEnable();
  ASSERT_EQ(LunghezzaDati(8), 0);
  ASSERT_EQ(SetBaudRate(4800), 0);
}

TEST(PortSearch, TakesTheFirstPortThatAnswersEvenWithTheEcuOnTheSecond) {
  Rig rig(wired(Wiring::kScripted, Wiring::kEcuModel));
  set_up_driver();
  EXPECT_EQ(InitPorta(), 0);
  ASSERT_EQ(rig.peer(0).requests().size(), 1u);
  EXPECT_EQ(rig.peer(0).requests()[0].bytes, (Bytes{10, 10}));
  EXPECT_TRUE(rig.ecu(1).requests().empty());
  // One probe that was answered at once: well inside its time-out.
  EXPECT_LT(rig.now(), 50'000);
  // The driver runs on the first port: its UART interrupts, its vector has the handler, and
  // bytes queued go out there.
  EXPECT_EQ(rig.machine().uart(0)->peek_ier(), IER_DATI_RICEVUTI | IER_TRASM_VUOTO);
  EXPECT_EQ(getvect(COM1_VETTORE), &SerialInterrupt);
  EXPECT_NE(getvect(COM2_VETTORE), &SerialInterrupt);
  TrasmCar(4);
  rig.clock().advance_by(50'000);
  EXPECT_EQ(rig.peer(0).requests().size(), 2u);
  EXPECT_TRUE(rig.ecu(1).requests().empty());
}

TEST(PortSearch, FindsTheEcuOnTheSecondPortBehindAPortWithoutUart) {
  Rig rig(wired(Wiring::kNothing, Wiring::kEcuModel));
  set_up_driver();
  EXPECT_EQ(InitPorta(), 0);
  EXPECT_EQ(rig.machine().uart(1)->peek_ier(), IER_DATI_RICEVUTI | IER_TRASM_VUOTO);
  EXPECT_EQ(getvect(COM2_VETTORE), &SerialInterrupt);
  EXPECT_NE(getvect(COM1_VETTORE), &SerialInterrupt);
  // The empty first port failed its probe at once.
  EXPECT_LT(rig.now(), 50'000);
  // A request queued now reaches the ECU on the second port.
  std::size_t before = rig.ecu(1).requests().size();
  for (std::uint8_t byte : Bytes{4, 4, 8}) TrasmCar(byte);
  rig.clock().advance_by(50'000);
  ASSERT_EQ(rig.ecu(1).requests().size(), before + 1);
  EXPECT_EQ(rig.ecu(1).requests().back().opcode, 4);
}

TEST(PortSearch, WithoutAnyUartAllEightProbesFailAtOnce) {
  Rig rig(wired(Wiring::kNothing, Wiring::kNothing));
  set_up_driver();
  EXPECT_EQ(InitPorta(), 1);
  // Every read of an empty port gives 255: transmitter empty, data ready, byte 255.
  EXPECT_LT(rig.now(), 10'000);
}

TEST(PortSearch, AnAnswerOtherThan130IsNoEcu) {
  Rig rig(wired(Wiring::kScripted, Wiring::kNothing));
  rig.peer(0).respond([](const Bytes&) { return Bytes{131}; });
  set_up_driver();
  EXPECT_EQ(InitPorta(), 1);
  EXPECT_EQ(rig.peer(0).requests().size(), 4u);
}

struct SilentSearch {
  platform::Micros day_start;
};

class SilentPorts : public ::testing::TestWithParam<SilentSearch> {};

TEST_P(SilentPorts, ProbesEightTimesAlternatingThePortsForTwentyFourToThirtyTwoSeconds) {
  Rig rig(wired(Wiring::kScripted, Wiring::kScripted, GetParam().day_start));
  rig.peer(0).answer_probe(false);
  rig.peer(1).answer_probe(false);
  set_up_driver();
  EXPECT_EQ(InitPorta(), 1);
  // Eight time-outs of 3 to 4 seconds each, and the few milliseconds of each probe's request.
  EXPECT_GE(rig.now(), 24 * kSecond);
  EXPECT_LE(rig.now(), 32 * kSecond + 50'000);

  const auto& com1 = rig.peer(0).requests();
  const auto& com2 = rig.peer(1).requests();
  ASSERT_EQ(com1.size(), 4u);
  ASSERT_EQ(com2.size(), 4u);
  // Probe starts in search order: COM1, COM2, COM1, ... each 3 to 4 seconds after the one before.
  std::vector<platform::Micros> starts;
  for (std::size_t pass = 0; pass < 4; ++pass) {
    EXPECT_EQ(com1[pass].bytes, (Bytes{10, 10}));
    EXPECT_EQ(com2[pass].bytes, (Bytes{10, 10}));
    starts.push_back(com1[pass].first);
    starts.push_back(com2[pass].first);
  }
  for (std::size_t i = 1; i < starts.size(); ++i) {
    platform::Micros gap = starts[i] - starts[i - 1];
    EXPECT_GE(gap, 3 * kSecond) << "probe " << i;
    EXPECT_LE(gap, 4 * kSecond + 10'000) << "probe " << i;
  }
}

// The time-out counts whole seconds of the time of day: a search that starts just before a
// second ticks over has a first probe of barely more than 3 seconds.
INSTANTIATE_TEST_SUITE_P(DayStart, SilentPorts, ::testing::Values(SilentSearch{0}, SilentSearch{990'000}));

TEST(PortSearch, ProgramsTheLineAndStartsInterruptDrivenOperation) {
  Rig rig(wired(Wiring::kScripted, Wiring::kNothing));
  std::uint8_t mask_before = inportb(PIC_MASCHERA);
  ASSERT_NE(mask_before & (PIC_MASCHERA_IRQ3 | PIC_MASCHERA_IRQ4), 0);
  set_up_driver();
  ASSERT_EQ(InitPorta(), 0);

  platform::Uart8250& uart = *rig.machine().uart(0);
  EXPECT_EQ(uart.settings(), (platform::LineSettings{4800, 8, 'N', 1}));
  EXPECT_EQ(uart.peek_ier(), IER_DATI_RICEVUTI | IER_TRASM_VUOTO);
  EXPECT_EQ(uart.peek_mcr(), MCR_DTR | MCR_RTS | MCR_OUT1 | MCR_OUT2);
  EXPECT_EQ(getvect(COM1_VETTORE), &SerialInterrupt);
  EXPECT_EQ(rig.machine().pic().imr() & (PIC_MASCHERA_IRQ3 | PIC_MASCHERA_IRQ4), 0);
  EXPECT_EQ(rig.machine().pic().isr(), 0);
}

TEST(PortSearch, WithoutInterruptBitsTheHandlerIsNotInstalled) {
  Rig rig(wired(Wiring::kScripted, Wiring::kNothing));
  InterruptHandler before = getvect(COM1_VETTORE);
  std::uint8_t mask_before = rig.machine().pic().imr();
  ASSERT_EQ(InitBuf(25, 25), 0);
  ASSERT_EQ(SetBaudRate(4800), 0);
  EXPECT_EQ(InitPorta(), 0);
  EXPECT_EQ(getvect(COM1_VETTORE), before);
  EXPECT_EQ(rig.machine().pic().imr(), mask_before);
  EXPECT_EQ(rig.machine().uart(0)->peek_ier(), 0);
}

// However many searches found the ECU, the program's end puts back what was there before the
// first one.
class ProgramEnd : public ::testing::TestWithParam<int> {};

TEST_P(ProgramEnd, StopsInterruptDrivenOperation) {
  Rig rig(wired(Wiring::kNothing, Wiring::kScripted));
  InterruptHandler before = getvect(COM2_VETTORE);
  std::uint8_t mask_before = rig.machine().pic().imr();
  set_up_driver();
  for (int search = 0; search < GetParam(); ++search) ASSERT_EQ(InitPorta(), 0);

  platform::run_cleanups();
  EXPECT_EQ(rig.machine().uart(1)->peek_ier(), 0);
  EXPECT_EQ(rig.machine().pic().imr(), mask_before);
  EXPECT_EQ(getvect(COM2_VETTORE), before);
  // The driver is back to its initial state: nothing can be queued any more.
  EXPECT_EQ(TrasmCar(1), 1);
}

INSTANTIATE_TEST_SUITE_P(Searches, ProgramEnd, ::testing::Values(1, 2));

}  // namespace
