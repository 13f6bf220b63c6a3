#pragma once
// The receiving side that every line bridged to a host device shares: bytes read from the
// device are handed to the UART on the wire's timeline, served by a machine loop
// (platform/machine_loop.h): the machine's own, or one of the line's own.
//
// A byte is due when it came off the wire, but never sooner than one character time after the
// previous byte was due. When it came off the wire is known only as the time it was read, which
// the host's wake-up makes late: a byte read on its own is taken to have come up to a reading
// slack (a quarter character time) before it was read, so that one byte read late does not
// hold back the ones read on time after it. Bytes read together came off the wire together: a
// pty does not pace, and they are paced from then. A late wake-up delays one byte, not every
// byte after it: those that fell due meanwhile follow at once, as they would have been there on
// a real wire. No byte is handed over while the UART still holds the previous one unread. The
// line waits for the next byte to fall due, or for the UART to take the byte it holds, never in
// slices.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/line.h"
#include "platform/machine_loop.h"

namespace platform {

class PacedLine : public HostLine {
 public:
  void set_receiver(Receiver receiver) override;
  void set_ready_check(ReadyCheck ready) override;
  void byte_taken() override;
  Micros quiet_for() const override;
  Micros expected_in() const override;

 protected:
  using Steady = std::chrono::steady_clock;

  // While this many received bytes wait for the UART, the line leaves the rest in the
  // device's own buffer.
  static constexpr std::size_t kBacklogLimit = 4096;

  // Served by `loop`; nullptr: a loop of the line's own.
  explicit PacedLine(MachineLoop* loop);
  ~PacedLine() override;
  PacedLine(const PacedLine&) = delete;
  PacedLine& operator=(const PacedLine&) = delete;

  MachineLoop& loop() { return *loop_; }
  // From here on no delivery is armed, and the one armed is cancelled; the line's own loop, if
  // it has one, is stopped. What a handler of the line that is running now does is the derived
  // line's to wait for (by unwatching its sources) before it calls this.
  void stop_delivering();

  // The helpers below run with the mutex held.
  std::size_t backlog_room_locked() const { return kBacklogLimit - received_.size(); }
  bool backlog_empty_locked() const { return received_.empty(); }
  // `count` bytes read from the device together, at `read`.
  void take_in_locked(const std::uint8_t* bytes, std::size_t count, Steady::time_point read);
  // Hands every byte that is due to the receiver (releasing the mutex around it) and arms the
  // timer for the next one; then tells the derived line the backlog may have room again.
  void deliver_due(std::unique_lock<std::mutex>& lock);
  // The backlog changed: a line that stopped reading at the limit may read again.
  virtual void backlog_changed_locked() = 0;

  mutable std::mutex mutex_;
  LineSettings settings_;
  bool stopping_ = false;

 private:
  void deliver_soon(Steady::time_point when);

  std::unique_ptr<MachineLoop> own_loop_;
  MachineLoop* loop_;
  Receiver receiver_;
  ReadyCheck ready_;
  struct Received {
    std::uint8_t byte;
    Steady::time_point arrived;  // the earliest it may have come off the wire
    Steady::time_point read;
  };
  std::deque<Received> received_;
  // When the byte last handed to the UART was due, and when the last byte read on its own was
  // read.
  Steady::time_point last_due_{};
  Steady::time_point last_alone_{};
  // The timer that hands over the next byte, and when it is set for.
  MachineLoop::TimerId delivery_ = 0;
  Steady::time_point delivery_at_{};
  // The line holds a byte back until the UART takes the one it has.
  std::atomic<bool> waiting_for_uart_{false};
};

}  // namespace platform
