#pragma once
// A serial line on a host terminal device (a tty, or the slave of a pseudo-terminal), served
// by a bridge thread of its own: bytes the UART sends are written to the device as they are
// sent (the bridge keeps what the device cannot take yet); bytes read from the device are
// handed to the UART no faster than one per character time (a pty does no pacing; the bridge
// keeps the rest), and not while the UART still holds the previous one unread. When the far
// end goes away (hang-up, EIO, the device vanishing) the line falls silent.
//
// The received bytes keep the wire's timeline: a byte is due when it came from the device, but
// never sooner than one character time after the previous byte was due. A late wake-up of the
// bridge delays one byte, not every byte after it: those that fell due meanwhile follow at
// once, as they would have been there on a real wire. The bridge sleeps until the next byte is
// due, until the device has input, or until the UART takes the byte it holds, never in slices.
#include <termios.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/line.h"

namespace platform {

class LineTrace;

class TermiosLine final : public HostLine {
 public:
  // Opens the device in raw mode at 2400 baud, 8 data bits, no parity, 1 stop bit, with its
  // pending input and output discarded.
  // Throws std::system_error naming the device when it cannot be opened or is no terminal.
  explicit TermiosLine(std::string path);
  // Stops the bridge, puts back the device's original settings and closes it.
  ~TermiosLine() override;
  TermiosLine(const TermiosLine&) = delete;
  TermiosLine& operator=(const TermiosLine&) = delete;

  void set_receiver(Receiver receiver) override;
  void set_ready_check(ReadyCheck ready) override;
  void apply(const LineSettings& settings) override;
  void set_modem_lines(bool dtr, bool rts) override;
  void write(std::uint8_t byte) override;
  void byte_taken() override;

  const std::string& path() const { return path_; }
  // The far end has gone away: nothing more is read or written.
  bool silent() const;
  // False once the device refused modem-control requests (a pty has no modem lines).
  bool has_modem_lines() const;

 private:
  using Steady = std::chrono::steady_clock;

  void bridge();
  void wake();
  // The helpers below run with the line's mutex held, on the bridge (write_device also on
  // the writer's thread).
  void configure_locked();
  void read_device();
  void write_device();
  void fall_silent();
  // Hands every byte that is due to the receiver (the mutex is released around the call);
  // returns how long the bridge may sleep before the next one is due, or -1 for no limit.
  std::chrono::nanoseconds deliver_due(std::unique_lock<std::mutex>& lock);

  std::string path_;
  int fd_ = -1;
  int wake_fd_ = -1;
  termios original_{};
  LineTrace* trace_;

  mutable std::mutex mutex_;
  Receiver receiver_;
  ReadyCheck ready_;
  LineSettings settings_;
  bool silent_ = false;
  bool modem_lines_ = true;
  bool stopping_ = false;
  struct Received {
    std::uint8_t byte;
    Steady::time_point arrived;
  };
  std::deque<Received> received_;
  std::deque<std::uint8_t> to_send_;
  // When the byte last handed to the UART was due.
  Steady::time_point last_due_{};
  // The bridge holds a byte back until the UART takes the one it has.
  std::atomic<bool> waiting_for_uart_{false};
  std::thread thread_;
};

}  // namespace platform
