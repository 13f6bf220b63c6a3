#pragma once
// The 8250 UART of a PC serial port: eight registers at the port's base address, the
// transmitter and receiver timing of a real chip, and its interrupt line to the 8259
// (gated by MCR OUT2). The far end is a HostLine: the tty or pty of the host, or an
// in-process peer on the virtual clock.
//
// The transmitter keeps the wire's own timeline: a byte ends one character time after it
// started, and a byte that follows another starts when that one was due to end, not when the
// end was noticed. A byte written in answer to the transmitter-empty interrupt is timed as if
// the interrupt had come on time, so the lateness of a host's timers and threads never adds up
// along a frame. A byte the serial interrupt handler takes from the receiver is news for a pause of the
// program (platform/news.h).
#include <cstdint>
#include <mutex>

#include "platform/board.h"
#include "platform/io_bus.h"
#include "platform/line.h"
#include "platform/line_witness.h"

namespace platform {

class Pic8259;

namespace uart {
constexpr std::uint16_t kRegisterCount = 8;
constexpr unsigned kClockBaud = 115200;  // 1.8432 MHz / 16: the rate of divisor 1

// Register offsets from the base address.
constexpr std::uint16_t kRbrThrDll = 0;
constexpr std::uint16_t kIerDlm = 1;
constexpr std::uint16_t kIir = 2;
constexpr std::uint16_t kLcr = 3;
constexpr std::uint16_t kMcr = 4;
constexpr std::uint16_t kLsr = 5;
constexpr std::uint16_t kMsr = 6;
constexpr std::uint16_t kScr = 7;

// IER
constexpr std::uint8_t kIerReceivedData = 0x01;
constexpr std::uint8_t kIerTransmitterEmpty = 0x02;
constexpr std::uint8_t kIerLineStatus = 0x04;
constexpr std::uint8_t kIerModemStatus = 0x08;
constexpr std::uint8_t kIerWritable = 0x0F;

// IIR: bit 0 clear when an interrupt is pending, bits 1..2 say which.
constexpr std::uint8_t kIirNoInterrupt = 0x01;
constexpr std::uint8_t kIirModemStatus = 0x00;
constexpr std::uint8_t kIirTransmitterEmpty = 0x02;
constexpr std::uint8_t kIirReceivedData = 0x04;
constexpr std::uint8_t kIirLineStatus = 0x06;

// LCR
constexpr std::uint8_t kLcrWordLength = 0x03;  // data bits - 5
constexpr std::uint8_t kLcrEightBits = 0x03;
constexpr std::uint8_t kLcrTwoStopBits = 0x04;
constexpr std::uint8_t kLcrParityEnable = 0x08;
constexpr std::uint8_t kLcrEvenParity = 0x10;
constexpr std::uint8_t kLcrStickParity = 0x20;
constexpr std::uint8_t kLcrBreak = 0x40;
constexpr std::uint8_t kLcrDlab = 0x80;

// MCR
constexpr std::uint8_t kMcrDtr = 0x01;
constexpr std::uint8_t kMcrRts = 0x02;
constexpr std::uint8_t kMcrOut1 = 0x04;
constexpr std::uint8_t kMcrOut2 = 0x08;
constexpr std::uint8_t kMcrLoop = 0x10;
constexpr std::uint8_t kMcrWritable = 0x1F;

// LSR
constexpr std::uint8_t kLsrDataReady = 0x01;
constexpr std::uint8_t kLsrOverrun = 0x02;
constexpr std::uint8_t kLsrParityError = 0x04;
constexpr std::uint8_t kLsrFramingError = 0x08;
constexpr std::uint8_t kLsrBreak = 0x10;
constexpr std::uint8_t kLsrThrEmpty = 0x20;
constexpr std::uint8_t kLsrTransmitterEmpty = 0x40;
constexpr std::uint8_t kLsrErrors = kLsrOverrun | kLsrParityError | kLsrFramingError | kLsrBreak;

// MSR
constexpr std::uint8_t kMsrDeltaCts = 0x01;
constexpr std::uint8_t kMsrDeltaDsr = 0x02;
constexpr std::uint8_t kMsrTrailingRi = 0x04;
constexpr std::uint8_t kMsrDeltaDcd = 0x08;
constexpr std::uint8_t kMsrCts = 0x10;
constexpr std::uint8_t kMsrDsr = 0x20;
constexpr std::uint8_t kMsrRi = 0x40;
constexpr std::uint8_t kMsrDcd = 0x80;
constexpr std::uint8_t kMsrDeltas = kMsrDeltaCts | kMsrDeltaDsr | kMsrTrailingRi | kMsrDeltaDcd;
}  // namespace uart

// Line settings of a divisor and a line control value.
LineSettings settings_of(std::uint16_t divisor, std::uint8_t lcr);

class Uart8250 final : public IoDevice {
 public:
  // `irq` is the 8259 input the chip's interrupt output is wired to (through OUT2).
  Uart8250(Board& board, Pic8259& pic, int irq);
  ~Uart8250() override;
  Uart8250(const Uart8250&) = delete;
  Uart8250& operator=(const Uart8250&) = delete;

  // Wires the chip to a host line (nullptr: nothing on the wire). The line gets the current
  // settings and modem lines at once; bytes it receives arrive through receive().
  void connect(HostLine* line);

  std::uint8_t read(std::uint16_t offset) override;
  void write(std::uint16_t offset, std::uint8_t value) override;

  // Clears IER, as a program does when it stops interrupt-driven operation.
  void disable_interrupts();

  // A byte has come in from the wire, with line_error bits.
  void receive(std::uint8_t byte, std::uint8_t errors);

  // How long from now, at the least, no received byte can interrupt (platform/pause.h), and
  // when the next one is expected to (-1: none is).
  Micros quiet_for() const;
  Micros expected_in() const;

  LineSettings settings() const;
  // Register contents without the side effects of a port read (for assertions).
  std::uint8_t peek_lsr() const;
  std::uint8_t peek_ier() const;
  std::uint8_t peek_mcr() const;
  std::uint8_t peek_iir() const;
  bool irq_line() const;
  // What the wire brought back to what the chip sent on it, since the chip was made.
  LineWitness witness() const;

 private:
  std::uint8_t read_locked(std::uint16_t offset);
  void write_locked(std::uint16_t offset, std::uint8_t value);
  void write_ier_locked(std::uint8_t value);
  void transmit_locked(std::uint8_t byte);
  // Puts `byte` on the wire, its first bit at `start` on the board's time base.
  void shift_out_locked(std::uint8_t byte, Micros start);
  void transmit_done();
  void settings_changed_locked();
  void modem_lines_changed_locked();
  // Recomputes IIR and the interrupt line from the current state; called after every change.
  void update_irq_locked();
  std::uint16_t divisor() const { return static_cast<std::uint16_t>(dlm_ << 8 | dll_); }

  Board& board_;
  Pic8259& pic_;
  int irq_;
  mutable std::mutex mutex_;
  HostLine* line_ = nullptr;

  std::uint8_t rbr_ = 0;
  std::uint8_t ier_ = 0;
  std::uint8_t iir_ = uart::kIirNoInterrupt;
  std::uint8_t lcr_ = uart::kLcrEightBits;  // no parity, 1 stop bit
  std::uint8_t mcr_ = 0;
  std::uint8_t lsr_ = uart::kLsrThrEmpty | uart::kLsrTransmitterEmpty;
  std::uint8_t msr_ = uart::kMsrCts | uart::kMsrDsr | uart::kMsrDcd;
  std::uint8_t scr_ = 0;
  std::uint8_t dll_ = 48;  // 2400 baud, as DOS leaves a port
  std::uint8_t dlm_ = 0;
  bool thre_pending_ = false;  // transmitter-empty interrupt not yet taken by an IIR read
  bool irq_up_ = false;
  LineSettings applied_;

  // The transmitter: the byte in the shift register, and one more written while it was busy.
  bool shifting_ = false;
  bool holding_full_ = false;
  std::uint8_t holding_ = 0;
  Board::TimerId shift_timer_ = 0;
  // The wire's timeline: when the byte in the shift register is due to end, and when the end
  // of the last byte that ended was noticed.
  Micros shift_end_ = 0;
  Micros end_noticed_ = -(Micros{1} << 62);  // no byte has ended yet
  LineWitness witness_;
};

}  // namespace platform
