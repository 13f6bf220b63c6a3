// The driver's set-up calls, its two linear buffers and the interrupt handler that fills
// and empties them, the running checksum and the whole-second time-out. The set-up is seen
// in what the port search programmed into the emulated UART, the buffers in what they take.
#include "seriale.h"

#include <gtest/gtest.h>

#include <new>

#include "harness/rig.h"
#include "hseriale.h"
#include "platform/ports.h"
#include "platform/uart8250.h"

namespace {
// How many more buffer allocations succeed before one fails; -1: none fails.
int allocations_before_failure = -1;
}  // namespace

// The driver obtains its buffers with the non-throwing new[]; this stand-in lets a test make
// one of them fail.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (allocations_before_failure == 0) {
    allocations_before_failure = -1;
    return nullptr;
  }
  if (allocations_before_failure > 0) --allocations_before_failure;
  try {
    return ::operator new[](size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

namespace {

using harness::Bytes;
using harness::Rig;
using harness::scripted_com1;

constexpr platform::Micros kByteTime = 2084;  // 10 bits at 4800 baud

// Starts the driver on COM1 as the configurator's start-up does, with buffers of the sizes given.
void start_driver(std::int16_t dimt = 25, std::int16_t dimr = 25) {
  ASSERT_EQ(InitBuf(dimt, dimr), 0);
  SetRcIntEnable();
  SetTxIntEnable();
  ASSERT_EQ(LunghezzaDati(8), 0);
  ASSERT_EQ(SetBaudRate(4800), 0);
  ASSERT_EQ(InitPorta(), 0);
}

// Makes the peer send `bytes` in answer to the request 0x55, 0x55 and waits for them all.
void receive(Rig& rig, const Bytes& bytes) {
  rig.peer(0).reply(bytes);
  TrasmCar(0x55);
  TrasmCar(0x55);
  rig.clock().advance_by(static_cast<platform::Micros>(bytes.size() + 10) * kByteTime);
}

// Queues bytes until the transmit buffer refuses one; how many it took.
int queue_until_full() {
  int taken = 0;
  while (taken <= 100 && TrasmCar(1) == 0) ++taken;
  return taken;
}

// A rig with the driver running on COM1, as after the configurator's port search.
struct Running : ::testing::Test {
  Rig rig{scripted_com1()};
  void SetUp() override { start_driver(); }
  void receive(const Bytes& bytes) { ::receive(rig, bytes); }
};

// The set-up calls only record their values: the port search programs them into the UART
// of COM1 (a scripted peer that answers the probe).
struct Programmed : ::testing::Test {
  Rig rig{scripted_com1()};
  platform::Uart8250& search() {
    EXPECT_EQ(InitPorta(), 0);
    return *rig.machine().uart(0);
  }
};

struct RateCase {
  std::int16_t baud;
  std::int16_t result;
  unsigned line_baud;  // the rate of the divisor programmed into the UART
};

TEST_F(Programmed, BaudRatesGiveTheirDivisorAndOthersAreRefused) {
  const RateCase cases[] = {{1200, 0, 1200},  {2400, 0, 2400}, {9600, 0, 9600}, {4800, 0, 4800},
                            {19200, 1, 4800}, {0, 1, 4800},    {-4800, 1, 4800}};
  for (const RateCase& c : cases) {
    EXPECT_EQ(SetBaudRate(c.baud), c.result) << c.baud;
    EXPECT_EQ(search().settings(), (platform::LineSettings{c.line_baud, 8, 'N', 1})) << c.baud;
  }
}

struct LengthCase {
  std::uint8_t length;
  std::int16_t result;
  int data_bits;  // as programmed into the UART
};

TEST_F(Programmed, DataLengthSetsTheLowBitsOfTheFormatAndOthersAreRefused) {
  const LengthCase cases[] = {{8, 0, 8}, {7, 0, 7}, {9, 1, 7}, {4, 1, 7}, {5, 0, 5}, {0, 1, 5}, {8, 0, 8}};
  for (const LengthCase& c : cases) {
    EXPECT_EQ(LunghezzaDati(c.length), c.result) << int{c.length};
    // The rest of the format stays: no parity, one stop bit.
    EXPECT_EQ(search().settings(), (platform::LineSettings{2400, c.data_bits, 'N', 1})) << int{c.length};
  }
}

struct EnableCase {
  const char* step;
  void (*call)();
  std::uint8_t ier;  // what the search leaves in IER; 0: interrupt-driven operation not started
};

TEST_F(Programmed, InterruptEnableBitsAreSetAndClearedOneByOne) {
  ASSERT_EQ(InitBuf(25, 25), 0);
  const EnableCase cases[] = {{"SetTxIntEnable", SetTxIntEnable, IER_TRASM_VUOTO},
                              {"SetRcIntEnable", SetRcIntEnable, IER_TRASM_VUOTO | IER_DATI_RICEVUTI},
                              {"ResetTxIntEnable", ResetTxIntEnable, IER_DATI_RICEVUTI},
                              {"ResetRcIntEnable", ResetRcIntEnable, IER_NESSUNO}};
  for (const EnableCase& c : cases) {
    c.call();
    EXPECT_EQ(search().peek_ier(), c.ier) << c.step;
    EXPECT_EQ(getvect(COM1_VETTORE) == &SerialInterrupt, c.ier != IER_NESSUNO) << c.step;
  }
}

TEST(SetUp, InitBufSizesTheTwoBuffersAndRefusesSizesThatHoldNothing) {
  Rig rig(scripted_com1());
  start_driver(5, 10);
  EXPECT_EQ(NumCarT(), 0);
  EXPECT_EQ(NumCarR(), 0);
  Bytes eleven(11, 7);
  receive(rig, eleven);
  EXPECT_EQ(NumCarR(), 10);
  EXPECT_EQ(errore_ricezione, ERRORE_BUFFER_PIENO);
  rig.clock().advance_by(10 * kByteTime);  // the request has left: the transmit buffer is empty again
  EXPECT_EQ(queue_until_full(), 5);

  EXPECT_EQ(InitBuf(25, -1), 1);
  EXPECT_EQ(InitBuf(0, 25), 1);
  // A refused buffer takes no byte.
  EXPECT_EQ(TrasmCar(1), 1);
}

struct AllocationCase {
  const char* name;
  int allocations_before_failure;
  bool transmit_buffer;  // whether the driver then has one
};

// Whatever a caller does after a failed InitBuf, the driver touches no buffer it does not
// have: bytes to send are refused and received bytes are flagged as lost.
TEST(SetUp, AFailedAllocationLeavesNoBufferToUse) {
  const AllocationCase cases[] = {{"transmit buffer", 0, false}, {"receive buffer", 1, true}};
  for (const AllocationCase& c : cases) {
    Rig rig(scripted_com1());
    allocations_before_failure = c.allocations_before_failure;
    EXPECT_EQ(InitBuf(25, 25), 1) << c.name;
    allocations_before_failure = -1;
    SetRcIntEnable();
    SetTxIntEnable();
    ASSERT_EQ(SetBaudRate(4800), 0);
    ASSERT_EQ(InitPorta(), 0) << c.name;
    rig.peer(0).respond([](const Bytes&) { return Bytes{5, 6}; });
    EXPECT_EQ(TrasmCar(0x55), c.transmit_buffer ? 0 : 1) << c.name;
    if (!c.transmit_buffer) {
      // Nothing could be queued: the peer is made to answer through the UART directly.
      outportb(COM1_BASE, 0x55);
    }
    rig.clock().advance_by(20 * kByteTime);
    EXPECT_EQ(errore_ricezione, ERRORE_BUFFER_PIENO) << c.name;
    EXPECT_EQ(NumCarR(), 0) << c.name;
  }
}

TEST_F(Running, TheFirstByteGoesStraightToTheUartAndInterruptsHandOverTheRest) {
  platform::Micros start = rig.now();
  for (std::uint8_t b : Bytes{4, 4, 8, 9}) ASSERT_EQ(TrasmCar(b), 0);
  EXPECT_EQ(NumCarT(), 3);
  for (int left = 2; left >= 0; --left) {
    rig.clock().advance_to(start + (3 - left) * kByteTime + kByteTime / 2);
    EXPECT_EQ(NumCarT(), left);
  }
  rig.clock().advance_by(10 * kByteTime);
  ASSERT_EQ(rig.peer(0).requests().size(), 2u);  // the probe, then these four bytes
  EXPECT_EQ(rig.peer(0).requests()[1].bytes, (Bytes{4, 4, 8, 9}));
  // The first byte went out at once, the others back to back behind it.
  EXPECT_LT(rig.peer(0).requests()[1].first - start, kByteTime + 20);
  EXPECT_LT(rig.peer(0).requests()[1].last - start, 4 * kByteTime + 20);
  // Once the transmitter is idle the buffer starts again at index 0: it takes 25 bytes.
  EXPECT_EQ(queue_until_full(), 25);
}

TEST_F(Running, AFullTransmitBufferDropsTheByteAndLeavesTheChecksumAlone) {
  AzzeraCheckSum();
  for (int i = 0; i < 25; ++i) ASSERT_EQ(TrasmCar(1), 0) << i;
  EXPECT_EQ(TrasmCar(100), 1);
  EXPECT_EQ(CheckSum(), 25);
  EXPECT_EQ(NumCarT(), 24);  // the first one is already in the UART
}

TEST_F(Running, ReciveCarOnAnEmptyBufferLeavesTheByteUntouched) {
  std::uint8_t byte = 77;
  EXPECT_EQ(ReciveCar(&byte), 1);
  EXPECT_EQ(byte, 77);
  EXPECT_EQ(NumCarR(), 0);
}

TEST_F(Running, ReceivedBytesComeOutInOrderAndTheBufferEmptiesBackToIndexZero) {
  receive({130, 200, 74});
  EXPECT_EQ(NumCarR(), 3);
  AzzeraCheckSum();
  std::uint8_t byte = 0;
  EXPECT_EQ(ReciveCar(&byte), 0);
  EXPECT_EQ(byte, 130);
  EXPECT_EQ(NumCarR(), 2);
  EXPECT_EQ(ReciveCar(&byte), 0);
  EXPECT_EQ(byte, 200);
  EXPECT_EQ(CheckSum(), 74);  // (130 + 200) mod 256
  EXPECT_EQ(ReciveCar(&byte), 0);
  EXPECT_EQ(byte, 74);
  EXPECT_EQ(NumCarR(), 0);
  // Emptied, the buffer starts again at index 0: it holds 25 bytes, none lost.
  receive(Bytes(25, 9));
  EXPECT_EQ(NumCarR(), 25);
  EXPECT_EQ(errore_ricezione, 0);
}

TEST_F(Running, The26thByteIsLostAndFlaggedAndLaterTakesStillDeliver) {
  Bytes bytes;
  for (std::uint8_t i = 1; i <= 26; ++i) bytes.push_back(i);
  receive(bytes);
  EXPECT_EQ(NumCarR(), 25);
  EXPECT_EQ(errore_ricezione, ERRORE_BUFFER_PIENO);
  std::uint8_t byte = 0;
  for (std::uint8_t i = 1; i <= 25; ++i) {
    EXPECT_EQ(ReciveCar(&byte), 1);  // the flag stays set until ResBufR
    EXPECT_EQ(byte, i);
  }
  EXPECT_EQ(ReciveCar(&byte), 1);
  EXPECT_EQ(byte, 25);
  // The lost byte was taken from the UART, so it is not delivered late either.
  rig.clock().advance_by(10 * kByteTime);
  EXPECT_EQ(NumCarR(), 0);
  ResBufR();
  EXPECT_EQ(errore_ricezione, 0);
}

TEST_F(Running, ABytePushedOutOfTheUartWhileInterruptsAreHeldIsAnOverrun) {
  rig.peer(0).reply({1, 2});
  TrasmCar(0x55);
  TrasmCar(0x55);
  // Let the request go out, then hold the interrupt flag while the reply arrives.
  while (NumCarT() != 0) {
  }
  rig.clock().advance_by(2 * kByteTime);
  disable();
  rig.clock().advance_by(10 * kByteTime);
  enable();
  EXPECT_EQ(errore_ricezione & ERRORE_OVERRUN, ERRORE_OVERRUN);
  std::uint8_t byte = 0;
  ASSERT_EQ(NumCarR(), 1);
  EXPECT_EQ(ReciveCar(&byte), 1);
  EXPECT_EQ(byte, 2);
}

TEST_F(Running, ResetsEmptyBothBuffersBackToIndexZero) {
  receive({1, 2, 3});
  ResBufR();
  EXPECT_EQ(NumCarR(), 0);
  receive(Bytes(25, 9));
  EXPECT_EQ(NumCarR(), 25);
  EXPECT_EQ(errore_ricezione, 0);

  for (int i = 0; i < 5; ++i) TrasmCar(9);
  ResBufT();
  EXPECT_EQ(NumCarT(), 0);
  EXPECT_EQ(queue_until_full(), 25);
}

TEST_F(Running, BytesArrivingAfterTheBuffersAreReleasedAreFlaggedNotStored) {
  rig.peer(0).respond([](const Bytes&) { return Bytes{5, 6}; });
  TrasmCar(0x55);
  EndComunication();
  EXPECT_EQ(TrasmCar(1), 1);
  rig.clock().advance_by(20 * kByteTime);
  EXPECT_EQ(errore_ricezione, ERRORE_BUFFER_PIENO);
  std::uint8_t byte = 0;
  EXPECT_EQ(ReciveCar(&byte), 1);
  EXPECT_EQ(byte, 0);
}

struct TimeOutCase {
  platform::Micros day_start;
  platform::Micros ends_at;  // virtual time at which a time-out of 3 s started at 0 is over
};

TEST(TimeOut, EndsAsSoonAsTheSecondsCountHasAdvancedByFour) {
  const TimeOutCase cases[] = {{0, 4'000'000}, {500'000, 3'500'000}, {999'000, 3'001'000}};
  for (const TimeOutCase& c : cases) {
    Rig rig(scripted_com1(c.day_start));
    InitTimeOut(3);
    rig.clock().advance_to(c.ends_at - 100);
    EXPECT_EQ(TimeOutCheck(), 0) << c.day_start;
    rig.clock().advance_to(c.ends_at);
    EXPECT_EQ(TimeOutCheck(), 1) << c.day_start;
  }
}

}  // namespace
