/*
 * Carries bytes between a receiver and a simulated peer on a virtual clock, one character time
 * each. Bytes from the peer queue up and arrive one after another, while each byte to the peer
 * gets its own timer. Every timer is set through schedule, so the destructor can cancel those
 * still pending.
 */
#include "platform/virtual_line.h"

namespace platform {

VirtualLine::VirtualLine(VirtualClock& clock, LinePeer& peer)
    : clock_(clock), peer_(peer), self_(std::make_shared<VirtualLine*>(this)) {
  std::weak_ptr<VirtualLine*> line = self_;
  // The peer may keep this callback longer than the line lives: self_ goes with the line, the lock
  // then fails and the byte is dropped.
  peer_.attach(clock_, [line](std::uint8_t byte) {
    if (auto alive = line.lock()) (*alive)->queue_from_peer(byte);
  });
}

VirtualLine::~VirtualLine() {
  for (const auto& [key, event] : pending_) clock_.cancel(event);
}

void VirtualLine::apply(const LineSettings& settings) {
  settings_ = settings;
  peer_.on_settings(settings);
}

void VirtualLine::set_modem_lines(bool dtr, bool rts) {
  dtr_ = dtr;
  rts_ = rts;
}

void VirtualLine::write(std::uint8_t byte) {
  schedule(character_time(settings_), [this, byte] { peer_.on_byte(byte); });
}

void VirtualLine::queue_from_peer(std::uint8_t byte) {
  towards_pc_.push_back(byte);
  if (delivering_) return;
  delivering_ = true;
  schedule(character_time(settings_), [this] { deliver_next(); });
}

void VirtualLine::deliver_next() {
  std::uint8_t byte = towards_pc_.front();
  towards_pc_.pop_front();
  if (towards_pc_.empty()) {
    delivering_ = false;
  } else {
    schedule(character_time(settings_), [this] { deliver_next(); });
  }
  // Called last, with the queue and delivering_ settled, as the receiver may lead the peer to
  // queue another byte.
  if (receiver_) receiver_(byte, 0);
}

void VirtualLine::schedule(Micros delay, std::function<void()> action) {
  std::uint64_t key = next_key_++;
  pending_[key] = clock_.after(delay, [this, key, action = std::move(action)] {
    // Forgotten before it runs, so pending_ holds only timers that have not fired.
    pending_.erase(key);
    action();
  });
}

}  // namespace platform
