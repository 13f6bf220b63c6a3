/*
 * Models one interrupt controller with eight levels, where a lower number has the higher priority.
 * Devices raise and lower request lines, the processor side asks for the best unmasked request and
 * acknowledges it, and the handler's end-of-interrupt command frees the level again. One mutex
 * guards all the registers, and the functions ending in _locked expect it to be held.
 */
#include "platform/pic8259.h"

#include "platform/board.h"

namespace platform {

namespace {
constexpr int kLevels = 8;
constexpr std::uint8_t bit(int irq) { return static_cast<std::uint8_t>(1u << irq); }
}  // namespace

Pic8259::Pic8259(Board& board) : board_(board) {}

std::uint8_t Pic8259::read(std::uint16_t offset) {
  std::lock_guard lock(mutex_);
  if (offset == 1) return imr_;
  return read_isr_ ? isr_ : irr_;
}

void Pic8259::write(std::uint16_t offset, std::uint8_t value) {
  {
    std::lock_guard lock(mutex_);
    if (offset == 1) {
      data_locked(value);
    } else {
      command_locked(value);
    }
  }
  // Called with the mutex released, because the board's check comes back through deliverable() and
  // acknowledge(), which lock it themselves. Any write may have unmasked a request or ended a
  // service.
  board_.check_interrupts();
}

void Pic8259::data_locked(std::uint8_t value) {
  // Setup words are taken in this order. After a command that announces all three, the first three
  // data writes go to setup and the fourth sets the mask.
  if (expect_icw2_) {
    vector_base_ = value & pic::kIcw2VectorMask;
    expect_icw2_ = false;
  } else if (expect_icw3_) {
    expect_icw3_ = false;  // cascade wiring: the model has no slave
  } else if (expect_icw4_) {
    expect_icw4_ = false;  // 8086 mode, normal end of interrupt: the only mode modelled
  } else {
    imr_ = value;
  }
}

void Pic8259::command_locked(std::uint8_t value) {
  // Initialization clears the mask and the service bits but keeps irr_, which follows the lines
  // and not the program.
  if (value & pic::kIcw1Marker) {
    imr_ = 0;
    isr_ = 0;
    read_isr_ = false;
    expect_icw2_ = true;
    expect_icw3_ = !(value & pic::kIcw1Single);
    expect_icw4_ = (value & pic::kIcw1NeedsIcw4) != 0;
    return;
  }
  if (value & pic::kOcw3Marker) {
    if (value & pic::kOcw3ReadRegister) read_isr_ = (value & pic::kOcw3ReadIsr) != 0;
    return;
  }
  if (!(value & pic::kOcw2Eoi)) return;  // priority rotation without an end: not modelled
  if (value & pic::kOcw2Specific) {
    isr_ = static_cast<std::uint8_t>(isr_ & ~bit(value & pic::kOcw2LevelMask));
  } else {
    end_highest_locked();
  }
}

// With isr_ = 0x18, levels 3 and 4 are in service; level 3 ends and 0x10 remains. With nothing in
// service this does nothing.
void Pic8259::end_highest_locked() {
  for (int irq = 0; irq < kLevels; ++irq) {
    if (isr_ & bit(irq)) {
      isr_ = static_cast<std::uint8_t>(isr_ & ~bit(irq));
      return;
    }
  }
}

// Only records the level; the board is not told, so the caller has to ask for an interrupt check
// itself.
void Pic8259::set_line(int irq, bool up) {
  std::lock_guard lock(mutex_);
  irr_ = static_cast<std::uint8_t>(up ? (irr_ | bit(irq)) : (irr_ & ~bit(irq)));
}

int Pic8259::best_request_locked() const {
  for (int irq = 0; irq < kLevels; ++irq) {
    // Tested before the request, so a level cannot interrupt itself. With level 4 in service, a
    // request on 3 is returned, but one on 4 or 5 gives -1.
    if (isr_ & bit(irq)) return -1;  // this level or a higher one is in service
    if ((irr_ & ~imr_) & bit(irq)) return irq;
  }
  return -1;
}

bool Pic8259::deliverable() const {
  std::lock_guard lock(mutex_);
  return best_request_locked() >= 0;
}

int Pic8259::acknowledge() {
  std::lock_guard lock(mutex_);
  int irq = best_request_locked();
  if (irq < 0) return -1;
  // The request bit stays set until the device lowers its line; the service bit alone holds back a
  // repeat.
  isr_ = static_cast<std::uint8_t>(isr_ | bit(irq));
  return vector_base_ + irq;
}

// Masks the level as well as ending it: with the line still up, the dispatch loop would otherwise
// acknowledge the same vector forever.
void Pic8259::refuse(int vector) {
  std::lock_guard lock(mutex_);
  int irq = vector - vector_base_;
  if (irq < 0 || irq >= kLevels) return;
  imr_ = static_cast<std::uint8_t>(imr_ | bit(irq));
  isr_ = static_cast<std::uint8_t>(isr_ & ~bit(irq));
}

void Pic8259::mask(int irq) {
  std::lock_guard lock(mutex_);
  imr_ = static_cast<std::uint8_t>(imr_ | bit(irq));
}

std::uint8_t Pic8259::irr() const {
  std::lock_guard lock(mutex_);
  return irr_;
}
std::uint8_t Pic8259::imr() const {
  std::lock_guard lock(mutex_);
  return imr_;
}
std::uint8_t Pic8259::isr() const {
  std::lock_guard lock(mutex_);
  return isr_;
}

}  // namespace platform
