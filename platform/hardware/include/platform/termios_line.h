#pragma once
// A serial line on a host terminal device (a tty, or the slave of a pseudo-terminal), served
// by a machine loop (platform/machine_loop.h): the machine's own, or one of the line's own.
// Bytes the UART sends are written to the device as they are sent (what the device cannot take
// yet is written when it has room); bytes read from the device are handed to the UART no
// faster than one per character time (a pty does no pacing; the line keeps the rest), and not
// while the UART still holds the previous one unread. When the far end goes away (hang-up,
// EIO, the device vanishing) the line falls silent and closes the device; every quarter of a
// second it then tries to open the same path again (an adapter plugged in again, a link
// pointed at a new terminal), and when that succeeds the line goes on with the settings and
// modem lines the UART last gave it. A pseudo-terminal named by its own slave path is not
// looked for again: its number passes to the next pseudo-terminal opened.
//
// The received bytes keep the wire's timeline (platform/paced_line.h).
#include <termios.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "platform/fatal_signals.h"
#include "platform/paced_line.h"

namespace platform {

class LineTrace;

class TermiosLine final : public PacedLine {
 public:
  // Opens the device in raw mode at 2400 baud, 8 data bits, no parity, 1 stop bit, with its
  // pending input and output discarded, served by `loop` (nullptr: a loop of the line's own).
  // Throws std::system_error naming the device when it cannot be opened, or with ENOTTY when
  // it is no terminal (a file, a folder, a FIFO, a socket, /dev/null).
  explicit TermiosLine(std::string path, MachineLoop* loop = nullptr);
  // Stops serving the device, puts back its original settings and closes it. A fatal signal
  // (platform/fatal_signals.h) puts the settings back as well.
  ~TermiosLine() override;
  TermiosLine(const TermiosLine&) = delete;
  TermiosLine& operator=(const TermiosLine&) = delete;

  void apply(const LineSettings& settings) override;
  void set_modem_lines(bool dtr, bool rts) override;
  void write(std::uint8_t byte) override;

  const std::string& path() const { return path_; }
  // The far end has gone away: nothing is read or written until the device is back.
  bool silent() const;
  // False once the device refused modem-control requests (a pty has no modem lines).
  bool has_modem_lines() const;

 private:
  // The helpers below run with the line's mutex held, on the loop (write_device also on the
  // writer's thread).
  void open_device_locked();
  // Has the loop watch a device just opened, for input.
  void watch_opened_device_locked();
  void close_device_locked();
  void configure_locked();
  void drive_modem_lines_locked();
  // Closes a device that has gone and tries to open the path again; if that fails, tries
  // again later.
  void look_for_device_locked();
  void look_for_device_at(Steady::time_point when);
  void on_device(std::uint32_t events);
  void read_device();
  void write_device();
  void fall_silent();
  // What the device is watched for: input while the backlog has room, room while bytes wait.
  void watch_device();
  void backlog_changed_locked() override { watch_device(); }

  std::string path_;
  int fd_ = -1;
  termios original_{};
  fatal_signals::Slot restore_slot_ = fatal_signals::kNoSlot;  // the signal handler's copy of original_
  LineTrace* trace_;
  bool silent_ = false;
  bool modem_lines_ = true;
  std::optional<std::pair<bool, bool>> modem_wanted_;  // DTR and RTS as the UART last set them
  bool may_reopen_ = true;
  MachineLoop::TimerId reopening_ = 0;
  MachineLoop::SourceId source_ = 0;
  std::uint32_t watched_ = 0;
  std::deque<std::uint8_t> to_send_;
};

}  // namespace platform
