#pragma once
// The 8259 interrupt controller of the PC (the master, IRQ 0..7 -> vectors 8..15) as the
// serial driver programs it: the mask register, the in-service register and end of
// interrupt. Fixed priority, IRQ 0 highest.
//
// A request follows the level of the device's interrupt line: while the line is up its
// IRR bit stays set, so a request that is still up when the handler ends its interrupt is
// served again. The serial handler serves one UART event per interrupt and relies on this
// when a second cause (a received byte behind a transmitter-empty) is already waiting.
#include <cstdint>
#include <mutex>

#include "platform/io_bus.h"

namespace platform {

class Board;

namespace pic {
constexpr std::uint16_t kCommandPort = 0x20;
constexpr std::uint16_t kDataPort = 0x21;
constexpr int kVectorBase = 8;
// Mask left by the PC BIOS: timer, keyboard, cascade and the fixed disk enabled; the
// serial ports (IRQ 3, IRQ 4), IRQ 5 and the printer (IRQ 7) masked.
constexpr std::uint8_t kBiosMask = 0xB8;

// Command-port (OCW2) bits.
constexpr std::uint8_t kOcw2Eoi = 0x20;
constexpr std::uint8_t kOcw2Specific = 0x40;
constexpr std::uint8_t kOcw2Rotate = 0x80;
constexpr std::uint8_t kOcw2LevelMask = 0x07;
// OCW3: select which register a read of the command port returns.
constexpr std::uint8_t kOcw3Marker = 0x08;
constexpr std::uint8_t kOcw3ReadRegister = 0x02;
constexpr std::uint8_t kOcw3ReadIsr = 0x01;
// ICW1 starts an initialisation sequence: ICW2 (vector base), ICW3 unless single, ICW4
// when asked for, all on the data port.
constexpr std::uint8_t kIcw1Marker = 0x10;
constexpr std::uint8_t kIcw1NeedsIcw4 = 0x01;
constexpr std::uint8_t kIcw1Single = 0x02;
constexpr std::uint8_t kIcw2VectorMask = 0xF8;
}  // namespace pic

class Pic8259 final : public IoDevice {
 public:
  explicit Pic8259(Board& board);

  // IoDevice: offset 0 is the command port, 1 the data (mask) port.
  std::uint8_t read(std::uint16_t offset) override;
  void write(std::uint16_t offset, std::uint8_t value) override;

  // A device drives IRQ `irq` (0..7) up or down.
  void set_line(int irq, bool up);

  // True when some request could be served now (unmasked, nothing of equal or higher
  // priority in service).
  bool deliverable() const;
  // Interrupt acknowledge: marks the best deliverable request in service and returns its
  // vector, or -1 when there is none.
  int acknowledge();
  // What the machine does when the vector of an acknowledged request has no handler: mask
  // that IRQ and end it, as the BIOS default handler does, so a stuck line cannot storm.
  void refuse(int vector);
  // Sets the mask bit of `irq`, as a program does when it stops using that line.
  void mask(int irq);

  std::uint8_t irr() const;
  std::uint8_t imr() const;
  std::uint8_t isr() const;

 private:
  int best_request_locked() const;
  void end_highest_locked();
  void command_locked(std::uint8_t value);
  void data_locked(std::uint8_t value);

  Board& board_;
  mutable std::mutex mutex_;
  std::uint8_t irr_ = 0;
  std::uint8_t imr_ = pic::kBiosMask;
  std::uint8_t isr_ = 0;
  bool read_isr_ = false;
  int vector_base_ = pic::kVectorBase;
  // Initialisation words still expected on the data port, next one first.
  bool expect_icw2_ = false;
  bool expect_icw3_ = false;
  bool expect_icw4_ = false;
};

}  // namespace platform
