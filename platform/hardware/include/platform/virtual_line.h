#pragma once
// A serial line on the virtual clock with an in-process peer at the far end (the ECU model
// in tests). Both directions keep the pace of the programmed rate: a byte the UART sends
// reaches the peer one character time later; bytes the peer sends are queued and reach the
// UART one character time apart, the first one character time after it was queued.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>

#include "platform/clock.h"
#include "platform/line.h"

namespace platform {

class VirtualLine final : public HostLine {
 public:
  // Attaches `peer` to the line (LinePeer::attach is called here).
  VirtualLine(VirtualClock& clock, LinePeer& peer);
  ~VirtualLine() override;  // forgets the bytes still on the wire
  VirtualLine(const VirtualLine&) = delete;
  VirtualLine& operator=(const VirtualLine&) = delete;

  void set_receiver(Receiver receiver) override { receiver_ = std::move(receiver); }
  void apply(const LineSettings& settings) override;
  void set_modem_lines(bool dtr, bool rts) override;
  void write(std::uint8_t byte) override;

  const LineSettings& settings() const { return settings_; }
  bool dtr() const { return dtr_; }
  bool rts() const { return rts_; }
  // Bytes from the peer not yet handed to the UART.
  std::size_t backlog() const { return towards_pc_.size(); }

 private:
  void queue_from_peer(std::uint8_t byte);
  void deliver_next();
  // Runs `action` after `delay` unless the line is gone by then.
  void schedule(Micros delay, std::function<void()> action);

  VirtualClock& clock_;
  LinePeer& peer_;
  Receiver receiver_;
  LineSettings settings_;
  bool dtr_ = false;
  bool rts_ = false;
  std::deque<std::uint8_t> towards_pc_;
  bool delivering_ = false;
  std::map<std::uint64_t, VirtualClock::EventId> pending_;
  std::uint64_t next_key_ = 1;
  // The peer's Sender holds this weakly, so a peer outliving the line sends into nothing.
  std::shared_ptr<VirtualLine*> self_;
};

}  // namespace platform
