#include "platform/uart8250.h"

#include <algorithm>

#include "platform/interrupt_unit.h"
#include "platform/news.h"
#include "platform/pic8259.h"

namespace platform {

using namespace uart;

LineSettings settings_of(std::uint16_t divisor, std::uint8_t lcr) {
  // A divisor of 0 counts the full 16 bits on the chip.
  unsigned counted = divisor ? divisor : 65536u;
  LineSettings s;
  s.baud = kClockBaud / counted;
  s.data_bits = 5 + (lcr & kLcrWordLength);
  s.stop_bits = (lcr & kLcrTwoStopBits) ? 2 : 1;
  if (!(lcr & kLcrParityEnable)) {
    s.parity = 'N';
  } else if (lcr & kLcrStickParity) {
    s.parity = (lcr & kLcrEvenParity) ? 'S' : 'M';  // stick parity: the bit is the inverse of EPS
  } else {
    s.parity = (lcr & kLcrEvenParity) ? 'E' : 'O';
  }
  return s;
}

Uart8250::Uart8250(Board& board, Pic8259& pic, int irq)
    : board_(board), pic_(pic), irq_(irq), applied_(settings_of(divisor(), lcr_)) {}

Uart8250::~Uart8250() {
  std::lock_guard lock(mutex_);
  if (shift_timer_) board_.cancel(shift_timer_);
}

void Uart8250::connect(HostLine* line) {
  std::lock_guard lock(mutex_);
  if (line_) {
    line_->set_receiver(nullptr);
    line_->set_ready_check(nullptr);
  }
  line_ = line;
  if (!line_) return;
  line_->set_receiver([this](std::uint8_t byte, std::uint8_t errors) { receive(byte, errors); });
  line_->set_ready_check([this] {
    std::lock_guard ready_lock(mutex_);
    return (lsr_ & kLsrDataReady) == 0;
  });
  line_->apply(applied_);
  line_->set_modem_lines(mcr_ & kMcrDtr, mcr_ & kMcrRts);
}

// A register access can only make an interrupt deliverable by leaving the line up; the
// check is skipped otherwise, as the port search polls LSR a million times.
std::uint8_t Uart8250::read(std::uint16_t offset) {
  std::uint8_t value;
  bool up;
  {
    std::lock_guard lock(mutex_);
    value = read_locked(offset);
    up = irq_up_;
  }
  if (up) board_.check_interrupts();
  return value;
}

void Uart8250::write(std::uint16_t offset, std::uint8_t value) {
  bool up;
  {
    std::lock_guard lock(mutex_);
    write_locked(offset, value);
    up = irq_up_;
  }
  if (up) board_.check_interrupts();
}

std::uint8_t Uart8250::read_locked(std::uint16_t offset) {
  bool dlab = lcr_ & kLcrDlab;
  switch (offset) {
    case kRbrThrDll:
      if (dlab) return dll_;
      if (lsr_ & kLsrDataReady) {
        lsr_ = static_cast<std::uint8_t>(lsr_ & ~kLsrDataReady);
        if (line_) line_->byte_taken();
        if (InterruptUnit::in_handler()) announce(News::line);
      }
      update_irq_locked();
      return rbr_;
    case kIerDlm:
      return dlab ? dlm_ : ier_;
    case kIir: {
      std::uint8_t value = iir_;
      // Reading IIR while it reports the transmitter takes that interrupt.
      if (value == kIirTransmitterEmpty) {
        thre_pending_ = false;
        update_irq_locked();
      }
      return value;
    }
    case kLcr:
      return lcr_;
    case kMcr:
      return mcr_;
    case kLsr: {
      std::uint8_t value = lsr_;
      lsr_ = static_cast<std::uint8_t>(lsr_ & ~kLsrErrors);
      update_irq_locked();
      return value;
    }
    case kMsr: {
      std::uint8_t value = msr_;
      msr_ = static_cast<std::uint8_t>(msr_ & ~kMsrDeltas);
      update_irq_locked();
      return value;
    }
    default:
      return scr_;
  }
}

void Uart8250::write_locked(std::uint16_t offset, std::uint8_t value) {
  bool dlab = lcr_ & kLcrDlab;
  switch (offset) {
    case kRbrThrDll:
      if (dlab) {
        dll_ = value;
        settings_changed_locked();
      } else {
        transmit_locked(value);
      }
      break;
    case kIerDlm:
      if (dlab) {
        dlm_ = value;
        settings_changed_locked();
      } else {
        write_ier_locked(value);
      }
      break;
    case kLcr:
      lcr_ = value;
      settings_changed_locked();
      break;
    case kMcr: {
      std::uint8_t changed = static_cast<std::uint8_t>((mcr_ ^ value) & kMcrWritable);
      mcr_ = static_cast<std::uint8_t>(value & kMcrWritable);
      if (changed & (kMcrDtr | kMcrRts)) modem_lines_changed_locked();
      update_irq_locked();
      break;
    }
    case kScr:
      scr_ = value;
      break;
    default:
      break;  // IIR, LSR and MSR are read-only on the 8250
  }
}

void Uart8250::write_ier_locked(std::uint8_t value) {
  std::uint8_t enabled = static_cast<std::uint8_t>(value & kIerWritable);
  std::uint8_t changed = static_cast<std::uint8_t>(ier_ ^ enabled);
  ier_ = enabled;
  // Enabling the transmitter interrupt while the holding register is empty raises it at
  // once; the serial drivers of the period count on this to start a transmission.
  if (changed & kIerTransmitterEmpty) {
    thre_pending_ = (ier_ & kIerTransmitterEmpty) && (lsr_ & kLsrThrEmpty);
  }
  update_irq_locked();
}

void Uart8250::transmit_locked(std::uint8_t byte) {
  thre_pending_ = false;  // writing THR takes a pending transmitter interrupt
  if (shifting_) {
    // The chip overwrites its holding register; the byte goes out after the current one.
    holding_ = byte;
    holding_full_ = true;
  } else {
    shifting_ = true;
    lsr_ = static_cast<std::uint8_t>(lsr_ & ~(kLsrThrEmpty | kLsrTransmitterEmpty));
    Micros now = board_.now();
    // Written within a quarter character time of the previous byte's end being noticed: the
    // answer to that notice, which on the real chip came when the byte ended, and a handler
    // answers at once. The byte follows the previous one on the wire's timeline, however late
    // the host noticed the end or ran the handler.
    Micros start = now - end_noticed_ <= character_time(applied_) / 4 ? shift_end_ : now;
    shift_out_locked(byte, start);
  }
  update_irq_locked();
}

void Uart8250::shift_out_locked(std::uint8_t byte, Micros start) {
  if (line_) line_->write(byte);
  witness_.sent(byte);
  shift_end_ = start + character_time(applied_);
  shift_timer_ = board_.after(shift_end_ - board_.now(), [this] { transmit_done(); });
}

void Uart8250::transmit_done() {
  {
    std::lock_guard lock(mutex_);
    shift_timer_ = 0;
    end_noticed_ = board_.now();
    if (holding_full_) {
      holding_full_ = false;
      shift_out_locked(holding_, shift_end_);
    } else {
      shifting_ = false;
      lsr_ = static_cast<std::uint8_t>(lsr_ | kLsrThrEmpty | kLsrTransmitterEmpty);
      thre_pending_ = true;
    }
    update_irq_locked();
  }
  board_.check_interrupts();
}

void Uart8250::disable_interrupts() {
  {
    std::lock_guard lock(mutex_);
    write_ier_locked(0);
  }
  board_.check_interrupts();
}

void Uart8250::receive(std::uint8_t byte, std::uint8_t errors) {
  {
    std::lock_guard lock(mutex_);
    // A byte arriving before the previous one was read overwrites it.
    if (lsr_ & kLsrDataReady) lsr_ = static_cast<std::uint8_t>(lsr_ | kLsrOverrun);
    rbr_ = byte;
    lsr_ = static_cast<std::uint8_t>(lsr_ | kLsrDataReady | (errors & kLsrErrors));
    witness_.received(byte);
    update_irq_locked();
  }
  board_.check_interrupts();
}

void Uart8250::settings_changed_locked() {
  LineSettings now = settings_of(divisor(), lcr_);
  if (now == applied_) return;
  applied_ = now;
  if (line_) line_->apply(applied_);
}

void Uart8250::modem_lines_changed_locked() {
  if (line_) line_->set_modem_lines(mcr_ & kMcrDtr, mcr_ & kMcrRts);
}

void Uart8250::update_irq_locked() {
  if ((ier_ & kIerLineStatus) && (lsr_ & kLsrErrors)) {
    iir_ = kIirLineStatus;
  } else if ((ier_ & kIerReceivedData) && (lsr_ & kLsrDataReady)) {
    iir_ = kIirReceivedData;
  } else if ((ier_ & kIerTransmitterEmpty) && thre_pending_) {
    iir_ = kIirTransmitterEmpty;
  } else if ((ier_ & kIerModemStatus) && (msr_ & kMsrDeltas)) {
    iir_ = kIirModemStatus;
  } else {
    iir_ = kIirNoInterrupt;
  }
  // OUT2 is wired as the enable of the interrupt output's driver to the bus.
  bool up = iir_ != kIirNoInterrupt && (mcr_ & kMcrOut2);
  if (up != irq_up_) {
    irq_up_ = up;
    pic_.set_line(irq_, up);
  }
}

Micros Uart8250::quiet_for() const {
  constexpr Micros kNever = 3'600'000'000;  // an hour: longer than any pause
  std::lock_guard lock(mutex_);
  if (!(ier_ & kIerReceivedData) || !(mcr_ & kMcrOut2)) return kNever;
  if (lsr_ & kLsrDataReady) return 0;  // a byte waits to be taken
  const Micros line_quiet = line_ ? line_->quiet_for() : kNever;
  // The far end answers what it was sent: its reply's first byte is whole one character time
  // after the last byte sent has left the wire, at the soonest. A byte that breaks the promise
  // (noise, a far end talking on its own) is still news at once; the promise only lets the
  // pauses before a reply run ahead instead of waking the program every millisecond.
  const Micros reply_quiet = shift_end_ + character_time(applied_) - board_.now();
  return std::max(line_quiet, reply_quiet);
}

Micros Uart8250::expected_in() const {
  std::lock_guard lock(mutex_);
  if (!(ier_ & kIerReceivedData) || !(mcr_ & kMcrOut2) || !line_) return -1;
  return line_->expected_in();
}

LineSettings Uart8250::settings() const {
  std::lock_guard lock(mutex_);
  return applied_;
}
std::uint8_t Uart8250::peek_lsr() const {
  std::lock_guard lock(mutex_);
  return lsr_;
}
std::uint8_t Uart8250::peek_ier() const {
  std::lock_guard lock(mutex_);
  return ier_;
}
std::uint8_t Uart8250::peek_mcr() const {
  std::lock_guard lock(mutex_);
  return mcr_;
}
std::uint8_t Uart8250::peek_iir() const {
  std::lock_guard lock(mutex_);
  return iir_;
}
bool Uart8250::irq_line() const {
  std::lock_guard lock(mutex_);
  return irq_up_;
}

LineWitness Uart8250::witness() const {
  std::lock_guard lock(mutex_);
  return witness_;
}

}  // namespace platform
