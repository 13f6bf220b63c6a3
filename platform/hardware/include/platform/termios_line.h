#pragma once
// A serial line on a host terminal device (a tty, or the slave of a pseudo-terminal), served
// by a bridge thread of its own: bytes the UART sends are written to the device as they are
// sent (the bridge keeps what the device cannot take yet); bytes read from the device are
// handed to the UART no faster than one per character time (a pty does no pacing; the bridge
// keeps the rest), and not while the UART still holds the previous one unread. When the far end goes away
// (hang-up, EIO, the device vanishing) the line falls silent.
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/fatal_signals.h"
#include "platform/line.h"

namespace platform {

class LineTrace;

class TermiosLine final : public HostLine {
 public:
  // Opens the device in raw mode at 2400 baud, 8 data bits, no parity, 1 stop bit, with its
  // pending input and output discarded.
  // Throws std::system_error naming the device when it cannot be opened, or with ENOTTY when
  // it is no terminal (a file, a folder, a FIFO, a socket, /dev/null).
  explicit TermiosLine(std::string path);
  // Stops the bridge, puts back the device's original settings and closes it. A fatal signal
  // (platform/fatal_signals.h) puts the settings back as well.
  ~TermiosLine() override;
  TermiosLine(const TermiosLine&) = delete;
  TermiosLine& operator=(const TermiosLine&) = delete;

  void set_receiver(Receiver receiver) override;
  void set_ready_check(ReadyCheck ready) override;
  void apply(const LineSettings& settings) override;
  void set_modem_lines(bool dtr, bool rts) override;
  void write(std::uint8_t byte) override;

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
  fatal_signals::Slot restore_slot_ = fatal_signals::kNoSlot;  // the signal handler's copy of original_
  LineTrace* trace_;

  mutable std::mutex mutex_;
  Receiver receiver_;
  ReadyCheck ready_;
  LineSettings settings_;
  bool silent_ = false;
  bool modem_lines_ = true;
  bool stopping_ = false;
  std::deque<std::uint8_t> received_;
  std::deque<std::uint8_t> to_send_;
  Steady::time_point next_delivery_{};
  std::thread thread_;
};

}  // namespace platform
