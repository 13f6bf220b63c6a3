#pragma once
// The host side of a serial port: what the emulated UART is wired to. The UART knows only
// this interface; a host tty or pty, and an in-process peer on the virtual clock, are
// implementations of it.
#include <cstdint>
#include <functional>

#include "platform/clock.h"

namespace platform {

struct LineSettings {
  unsigned baud = 2400;
  int data_bits = 8;  // 5..8
  char parity = 'N';  // 'N', 'O', 'E', 'M' (mark), 'S' (space)
  int stop_bits = 1;  // 1 or 2
  bool operator==(const LineSettings&) const = default;
};

// Time one character takes on the wire: start bit, data bits, parity bit, stop bits.
Micros character_time(const LineSettings& settings);

// Receive-error bits a line reports with a byte; they have the values of the matching LSR bits.
namespace line_error {
constexpr std::uint8_t kOverrun = 0x02;
constexpr std::uint8_t kParity = 0x04;
constexpr std::uint8_t kFraming = 0x08;
constexpr std::uint8_t kBreak = 0x10;
}  // namespace line_error

class HostLine {
 public:
  // Called with each byte that arrives from the far end (from the line's own thread, or
  // from a virtual-clock event), at the pace of the line.
  using Receiver = std::function<void(std::uint8_t byte, std::uint8_t errors)>;

  virtual ~HostLine() = default;
  virtual void set_receiver(Receiver receiver) = 0;
  virtual void apply(const LineSettings& settings) = 0;
  virtual void set_modem_lines(bool dtr, bool rts) = 0;
  // A byte the UART has started to shift out.
  virtual void write(std::uint8_t byte) = 0;
  // Tells whether the receiving UART has taken its last byte. A line bridged to a host
  // device holds the next byte back until then: on a loaded host the program may be
  // descheduled for longer than a character time, and that must not lose bytes the far end
  // sent in good time. A line on the virtual clock keeps exact timing and ignores it.
  using ReadyCheck = std::function<bool()>;
  virtual void set_ready_check(ReadyCheck) {}
  // How long from now, at the least, before the line can deliver its next byte (a line paced on
  // the wire's timeline knows); 0: it may come at any time.
  virtual Micros quiet_for() const { return 0; }
  // How long from now the next byte is expected, when the far end keeps the wire's pace (its
  // last byte came on its own a moment ago); -1: none is expected.
  virtual Micros expected_in() const { return -1; }
  // The receiving UART has taken its byte: a line holding the next one back may deliver it.
  // Called with the UART's lock held, so it must not call back into the UART.
  virtual void byte_taken() {}
};

// The far end of an in-process line on the virtual clock, for example the ECU model.
class LinePeer {
 public:
  // Queues a byte towards the PC; the line paces it at the programmed rate.
  using Sender = std::function<void(std::uint8_t byte)>;

  virtual ~LinePeer() = default;
  // Called once when the peer is connected to a line.
  virtual void attach(VirtualClock& clock, Sender send) = 0;
  // A byte from the PC has arrived completely (its stop bit is over) at `clock.now()`.
  virtual void on_byte(std::uint8_t byte) = 0;
  // The PC programmed a new rate or format.
  virtual void on_settings(const LineSettings&) {}
};

}  // namespace platform
