// The 8259 on its own: priorities, mask, in-service and end of interrupt.
#include "platform/pic8259.h"

#include <gtest/gtest.h>

#include "platform/board.h"

namespace {

using platform::Pic8259;

// Drives one Pic8259 through its two ports and its request lines, with no processor behind it. A
// test raises lines with set_line, takes vectors with acknowledge, which gives -1 when nothing may
// be served, and ends them with writes to port 0. The board is a stub whose clock stands at 0 and
// which counts the check_interrupts calls. The fixture builds a new controller for each test, with
// IRQ 3 and 4 masked, which is why several tests call unmask_all first.
class CountingBoard final : public platform::Board {
 public:
  platform::Micros now() override { return 0; }
  TimerId after(platform::Micros, std::function<void()>) override { return 0; }
  void cancel(TimerId) override {}
  void check_interrupts() override { ++checks; }
  int checks = 0;
};

class PicTest : public ::testing::Test {
 protected:
  void unmask_all() { pic.write(1, 0x00); }
  CountingBoard board;
  Pic8259 pic{board};
};

TEST_F(PicTest, StartsWithTheSerialLinesMaskedAsTheBiosLeavesThem) {
  std::uint8_t imr = pic.read(1);
  EXPECT_TRUE(imr & 0x08) << "IRQ 3";
  EXPECT_TRUE(imr & 0x10) << "IRQ 4";
  pic.set_line(4, true);
  EXPECT_FALSE(pic.deliverable());
  EXPECT_EQ(pic.acknowledge(), -1);
}

TEST_F(PicTest, MaskRegisterReadsBackAndChangesAreReportedToTheBoard) {
  int before = board.checks;
  pic.write(1, 0xE7);
  EXPECT_EQ(pic.read(1), 0xE7);
  EXPECT_GT(board.checks, before);
}

TEST_F(PicTest, LowerIrqNumberIsServedFirstAndMapsToVectorEightPlusIrq) {
  unmask_all();
  pic.set_line(4, true);
  pic.set_line(3, true);
  // Bits 3 and 4 are up: 0x08 + 0x10 = 0x18.
  EXPECT_EQ(pic.read(0), 0x18) << "IRR";
  EXPECT_EQ(pic.acknowledge(), 8 + 3);
  // IRQ 4 has lower priority than IRQ 3 in service: it waits.
  EXPECT_EQ(pic.acknowledge(), -1);
  // The line drops before the end of interrupt; left up, IRQ 3 would be requested again and win
  // over IRQ 4.
  pic.set_line(3, false);
  pic.write(0, 0x20);
  EXPECT_EQ(pic.acknowledge(), 8 + 4);
}

TEST_F(PicTest, HigherPriorityRequestPreemptsALowerOneInService) {
  unmask_all();
  pic.set_line(4, true);
  EXPECT_EQ(pic.acknowledge(), 12);
  pic.set_line(3, true);
  EXPECT_EQ(pic.acknowledge(), 11);
  EXPECT_EQ(pic.isr(), 0x18);
  // Non-specific EOI ends the highest-priority level in service: IRQ 3 first.
  pic.write(0, 0x20);
  EXPECT_EQ(pic.isr(), 0x10);
  pic.write(0, 0x20);
  EXPECT_EQ(pic.isr(), 0x00);
}

TEST_F(PicTest, RequestStillUpAfterEndOfInterruptIsServedAgain) {
  unmask_all();
  pic.set_line(4, true);
  EXPECT_EQ(pic.acknowledge(), 12);
  EXPECT_EQ(pic.acknowledge(), -1) << "in service";
  pic.write(0, 0x20);
  EXPECT_EQ(pic.acknowledge(), 12);
}

TEST_F(PicTest, MaskedRequestWaitsAndIsServedOnceUnmasked) {
  pic.set_line(3, true);
  EXPECT_EQ(pic.acknowledge(), -1);
  // Clears bit 3 alone, so IRQ 4 stays masked.
  pic.write(1, static_cast<std::uint8_t>(pic.read(1) & ~0x08));
  EXPECT_TRUE(pic.deliverable());
  EXPECT_EQ(pic.acknowledge(), 11);
}

TEST_F(PicTest, LineDroppedBeforeAcknowledgeLeavesNothingToServe) {
  unmask_all();
  pic.set_line(4, true);
  pic.set_line(4, false);
  EXPECT_EQ(pic.acknowledge(), -1);
}

TEST_F(PicTest, SpecificEoiAndIsrReadSelection) {
  unmask_all();
  pic.set_line(4, true);
  pic.set_line(3, true);
  pic.acknowledge();  // 3
  pic.set_line(3, false);
  pic.write(0, 0x20);
  pic.acknowledge();   // 4
  pic.write(0, 0x0B);  // OCW3: read ISR
  EXPECT_EQ(pic.read(0), 0x10);
  pic.write(0, 0x60 | 4);  // specific EOI for level 4
  EXPECT_EQ(pic.read(0), 0x00);
  pic.write(0, 0x0A);  // OCW3: read IRR
  EXPECT_EQ(pic.read(0), 0x10);
}

TEST_F(PicTest, InitialisationSequenceSetsTheVectorBaseAndClearsTheMask) {
  pic.write(0, 0x11);  // ICW1: cascade, ICW4 follows
  // After ICW1, port 1 takes three initialisation words; none of them may end up in the mask.
  pic.write(1, 0x50);  // ICW2
  pic.write(1, 0x04);  // ICW3
  pic.write(1, 0x01);  // ICW4
  EXPECT_EQ(pic.read(1), 0x00);
  pic.set_line(2, true);
  // Base 0x50 plus IRQ 2.
  EXPECT_EQ(pic.acknowledge(), 0x52);
  pic.write(1, 0xFF);  // an ordinary mask write again
  EXPECT_EQ(pic.read(1), 0xFF);
}

TEST_F(PicTest, RefusedVectorIsMaskedAndEnded) {
  unmask_all();
  pic.set_line(4, true);
  int vector = pic.acknowledge();
  pic.refuse(vector);
  EXPECT_EQ(pic.isr(), 0x00);
  EXPECT_EQ(pic.imr(), 0x10);
  EXPECT_FALSE(pic.deliverable());
}

}  // namespace
