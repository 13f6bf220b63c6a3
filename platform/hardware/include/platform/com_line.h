#pragma once
// A serial line on a Windows COM port (\\.\COMn), served by a machine loop
// (platform/machine_loop.h): the machine's own, or one of the line's own. The port is opened
// for overlapped I/O: one read of a single byte is always outstanding, so that the loop wakes
// when a byte comes in, and what came in with it is read at once; bytes the UART sends are
// written as they are sent, and what the port cannot take yet follows when the write in flight
// is done. The received bytes keep the wire's timeline (platform/paced_line.h).
//
// When the port fails (an adapter unplugged, the far end of a mapped terminal gone) the line
// falls silent and closes the port; every quarter of a second it then tries to open the same
// name again, and when that succeeds the line goes on with the settings and modem lines the
// UART last gave it.
#include <windows.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/paced_line.h"

namespace platform {

class LineTrace;

class ComLine final : public PacedLine {
 public:
  // Opens the port `name` ("COM5", or a device path such as "\\.\COM5") at 2400 baud, 8 data
  // bits, no parity, 1 stop bit, with its pending input and output discarded, served by `loop`
  // (nullptr: a loop of the line's own). Throws std::system_error naming the port when it
  // cannot be opened: errc::no_such_file_or_directory when there is none,
  // errc::device_or_resource_busy when another program has it, and
  // errc::inappropriate_io_control_operation when it is no serial port.
  explicit ComLine(std::string name, MachineLoop* loop = nullptr);
  // Stops serving the port and closes it.
  ~ComLine() override;
  ComLine(const ComLine&) = delete;
  ComLine& operator=(const ComLine&) = delete;

  void apply(const LineSettings& settings) override;
  void set_modem_lines(bool dtr, bool rts) override;
  void write(std::uint8_t byte) override;

  const std::string& name() const { return name_; }
  // The port has failed: nothing is read or written until it is back.
  bool silent() const;
  // False once the port refused modem-control requests (a mapped terminal has no modem lines).
  bool has_modem_lines() const;

 private:
  // The helpers below run with the line's mutex held.
  void open_port_locked();
  // Cancels what is in flight, waits for it to end, and closes the port.
  void close_port_locked();
  void configure_locked();
  void drive_modem_lines_locked();
  void start_reading_locked();
  void start_writing_locked();
  // The outstanding read is over: its byte, and what came in with it, join the backlog.
  void finish_reading_locked();
  void finish_writing_locked();
  void fall_silent_locked();
  void look_for_port_locked();
  void look_for_port_at(Steady::time_point when);
  void backlog_changed_locked() override;
  void on_read_event();
  void on_write_event();

  std::string name_;
  LineTrace* trace_;
  HANDLE port_ = INVALID_HANDLE_VALUE;
  // Manual-reset events of the outstanding read and write, watched by the loop for as long as
  // the line lives, and the event of the read that takes what came in with a byte.
  HANDLE read_event_;
  HANDLE write_event_;
  HANDLE burst_event_;
  OVERLAPPED read_op_{};
  OVERLAPPED write_op_{};
  bool reading_ = false;
  bool writing_ = false;
  std::uint8_t read_byte_ = 0;
  std::vector<std::uint8_t> in_flight_;  // the bytes of the write in flight
  std::deque<std::uint8_t> to_send_;     // what waits for it to end
  bool silent_ = false;
  bool modem_lines_ = true;
  std::optional<std::pair<bool, bool>> modem_wanted_;  // DTR and RTS as the UART last set them
  MachineLoop::SourceId read_source_ = 0;
  MachineLoop::SourceId write_source_ = 0;
  MachineLoop::TimerId reopening_ = 0;
};

}  // namespace platform
