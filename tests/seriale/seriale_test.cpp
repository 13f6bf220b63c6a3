// The driver's set-up calls, its two linear buffers and the interrupt handler that fills
// and empties them, the running checksum and the whole-second time-out.
#include "seriale.h"

#include <gtest/gtest.h>

#include <new>

#include "harness/rig.h"
#include "hseriale.h"
#include "platform/ports.h"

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

// A rig with the driver running on COM1, as after the configurator's port search.
struct Running : ::testing::Test {
  Rig rig{scripted_com1()};
  void SetUp() override {
    ASSERT_EQ(InitBuf(25, 25), 0);
    SetRcIntEnable();
    SetTxIntEnable();
    ASSERT_EQ(LunghezzaDati(8), 0);
    ASSERT_EQ(SetBaudRate(4800), 0);
    ASSERT_EQ(InitPorta(), 0);
  }
  // Makes the peer send `bytes` in answer to the request 0x55, 0x55 and waits for them all.
  void receive(const Bytes& bytes) {
    rig.peer(0).reply(bytes);
    TrasmCar(0x55);
    TrasmCar(0x55);
    rig.clock().advance_by(static_cast<platform::Micros>(bytes.size() + 10) * kByteTime);
  }
};

struct RateCase {
  std::int16_t baud;
  std::int16_t result;
  std::uint8_t divisor;
};

TEST(SetUp, BaudRatesGiveTheirDivisorAndOthersAreRefused) {
  Rig rig(scripted_com1());
  const RateCase cases[] = {{1200, 0, 96},  {2400, 0, 48}, {9600, 0, 12}, {4800, 0, 24},
                            {19200, 1, 24}, {0, 1, 24},    {-4800, 1, 24}};
  for (const RateCase& c : cases) {
    EXPECT_EQ(SetBaudRate(c.baud), c.result) << c.baud;
    EXPECT_EQ(LeggiStatoSeriale().baud_setup, c.divisor) << c.baud;
  }
}

struct LengthCase {
  std::uint8_t length;
  std::int16_t result;
  std::uint8_t format;
};

TEST(SetUp, DataLengthSetsTheLowBitsOfTheFormatAndOthersAreRefused) {
  Rig rig(scripted_com1());
  const LengthCase cases[] = {{8, 0, 3}, {7, 0, 2}, {9, 1, 2}, {4, 1, 2}, {5, 0, 0}, {0, 1, 0}, {8, 0, 3}};
  for (const LengthCase& c : cases) {
    EXPECT_EQ(LunghezzaDati(c.length), c.result) << int{c.length};
    EXPECT_EQ(LeggiStatoSeriale().sio_setup_formato, c.format) << int{c.length};
  }
}

TEST(SetUp, InterruptEnableBitsAreSetAndClearedOneByOne) {
  Rig rig(scripted_com1());
  SetTxIntEnable();
  EXPECT_EQ(LeggiStatoSeriale().sio_setup_interrupt_enable, 2);
  SetRcIntEnable();
  EXPECT_EQ(LeggiStatoSeriale().sio_setup_interrupt_enable, 3);
  ResetTxIntEnable();
  EXPECT_EQ(LeggiStatoSeriale().sio_setup_interrupt_enable, 1);
  ResetRcIntEnable();
  EXPECT_EQ(LeggiStatoSeriale().sio_setup_interrupt_enable, 0);
}

TEST(SetUp, InitBufRecordsTheSizesAndRefusesSizesThatHoldNothing) {
  Rig rig(scripted_com1());
  EXPECT_EQ(InitBuf(25, 10), 0);
  StatoSeriale stato = LeggiStatoSeriale();
  EXPECT_EQ(stato.dim_bt, 25);
  EXPECT_EQ(stato.dim_br, 10);
  EXPECT_EQ(stato.trasm_count + stato.trasm_last + stato.ric_count + stato.ric_last, 0);
  EXPECT_EQ(InitBuf(25, -1), 1);
  EXPECT_EQ(InitBuf(0, 25), 1);
  // A refused buffer takes no byte.
  EXPECT_EQ(TrasmCar(1), 1);
}

struct AllocationCase {
  const char* name;
  int allocations_before_failure;
  std::int16_t dim_bt, dim_br;  // what the driver then has
};

// Whatever a caller does after a failed InitBuf, the driver touches no buffer it does not
// have: bytes to send are refused and received bytes are flagged as lost.
TEST(SetUp, AFailedAllocationLeavesNoBufferToUse) {
  const AllocationCase cases[] = {{"transmit buffer", 0, 0, 0}, {"receive buffer", 1, 25, 0}};
  for (const AllocationCase& c : cases) {
    Rig rig(scripted_com1());
    allocations_before_failure = c.allocations_before_failure;
    EXPECT_EQ(InitBuf(25, 25), 1) << c.name;
    allocations_before_failure = -1;
    StatoSeriale stato = LeggiStatoSeriale();
    EXPECT_EQ(stato.dim_bt, c.dim_bt) << c.name;
    EXPECT_EQ(stato.dim_br, c.dim_br) << c.name;
    SetRcIntEnable();
    SetTxIntEnable();
    ASSERT_EQ(SetBaudRate(4800), 0);
    ASSERT_EQ(InitPorta(), 0) << c.name;
    rig.peer(0).respond([](const Bytes&) { return Bytes{5, 6}; });
    EXPECT_EQ(TrasmCar(0x55), c.dim_bt > 0 ? 0 : 1) << c.name;
    if (c.dim_bt == 0) {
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
  StatoSeriale stato = LeggiStatoSeriale();
  EXPECT_EQ(stato.trasm_count, 4);
  EXPECT_EQ(stato.trasm_last, 1);
  EXPECT_EQ(NumCarT(), 3);
  for (int left = 2; left >= 0; --left) {
    rig.clock().advance_to(start + (3 - left) * kByteTime + kByteTime / 2);
    EXPECT_EQ(NumCarT(), left);
  }
  // All four handed over; the indices stay until the next transmitter-empty interrupt.
  EXPECT_EQ(LeggiStatoSeriale().trasm_count, 4);
  rig.clock().advance_to(start + 4 * kByteTime + kByteTime / 2);
  stato = LeggiStatoSeriale();
  EXPECT_EQ(stato.trasm_count, 0);
  EXPECT_EQ(stato.trasm_last, 0);
  rig.clock().advance_by(10 * kByteTime);
  ASSERT_EQ(rig.peer(0).requests().size(), 2u);  // the probe, then these four bytes
  EXPECT_EQ(rig.peer(0).requests()[1].bytes, (Bytes{4, 4, 8, 9}));
}

TEST_F(Running, AFullTransmitBufferDropsTheByteAndLeavesTheChecksumAlone) {
  AzzeraCheckSum();
  for (int i = 0; i < 25; ++i) ASSERT_EQ(TrasmCar(1), 0) << i;
  EXPECT_EQ(TrasmCar(100), 1);
  EXPECT_EQ(CheckSum(), 25);
  EXPECT_EQ(LeggiStatoSeriale().trasm_count, 25);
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
  StatoSeriale stato = LeggiStatoSeriale();
  EXPECT_EQ(stato.ric_last, 1);
  EXPECT_EQ(stato.ric_count, 3);
  EXPECT_EQ(ReciveCar(&byte), 0);
  EXPECT_EQ(byte, 200);
  EXPECT_EQ(CheckSum(), 74);  // (130 + 200) mod 256
  EXPECT_EQ(ReciveCar(&byte), 0);
  EXPECT_EQ(byte, 74);
  stato = LeggiStatoSeriale();
  EXPECT_EQ(stato.ric_count, 0);
  EXPECT_EQ(stato.ric_last, 0);
  EXPECT_EQ(errore_ricezione, 0);
}

TEST_F(Running, The26thByteIsLostAndFlaggedAndLaterTakesStillDeliver) {
  Bytes bytes;
  for (std::uint8_t i = 1; i <= 26; ++i) bytes.push_back(i);
  receive(bytes);
  EXPECT_EQ(NumCarR(), 25);
  EXPECT_EQ(LeggiStatoSeriale().ric_count, 25);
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

TEST_F(Running, ResetsEmptyBothBuffers) {
  receive({1, 2, 3});
  for (int i = 0; i < 5; ++i) TrasmCar(9);
  ResBufT();
  ResBufR();
  EXPECT_EQ(NumCarT(), 0);
  EXPECT_EQ(NumCarR(), 0);
  StatoSeriale stato = LeggiStatoSeriale();
  EXPECT_EQ(stato.trasm_count, 0);
  EXPECT_EQ(stato.ric_count, 0);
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
