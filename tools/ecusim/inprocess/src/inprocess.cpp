/*
 * Bridges the ECU model and a virtual serial line: bytes from the line enter the model at the
 * clock's current time, and each reply byte becomes a clock event that hands it to the line's
 * sender. Bytes that come before a clock is attached are discarded.
 */
#include "ecusim/inprocess.h"

#include <algorithm>
#include <memory>

namespace ecusim {

InProcessEcu::InProcessEcu(EcuConfig config, Memory memory) : ecu_(std::move(config), std::move(memory)) {
  ecu_.set_listener({
      [this](const Exchange& x, const std::vector<TimedByte>&) {
        requests_.push_back(x.request);
        exchanges_.push_back(x);
        if (watcher_) watcher_(x);
      },
      [this](const DroppedBytes& d) { dropped_.push_back(d); },
  });
}

InProcessEcu::~InProcessEcu() {
  // Replies still queued on the clock must not reach a peer that is gone.
  if (clock_)
    for (auto id : pending_) clock_->cancel(id);
}

void InProcessEcu::attach(platform::VirtualClock& clock, Sender send) {
  clock_ = &clock;
  send_ = std::move(send);
}

void InProcessEcu::on_byte(std::uint8_t byte) {
  if (!clock_) return;
  for (const TimedByte& t : ecu_.receive(byte, clock_->now())) {
    // The callback must know its own event id, which exists only once at() has returned, so both
    // share a heap cell; on firing, it takes that id out of pending_.
    auto id = std::make_shared<platform::VirtualClock::EventId>();
    *id = clock_->at(std::max(t.at, clock_->now()), [this, id, value = t.value] {
      pending_.erase(*id);
      if (send_) send_(value);
    });
    pending_.insert(*id);
  }
}

void InProcessEcu::on_settings(const platform::LineSettings& settings) {
  const Micros byte_time = platform::character_time(settings);
  ecu_.set_byte_time(byte_time);
  ecu_.set_silence_limit(std::max(ecu_.config().silence_limit, 3 * byte_time));
}

void InProcessEcu::clear_log() {
  requests_.clear();
  exchanges_.clear();
  dropped_.clear();
}

}  // namespace ecusim
