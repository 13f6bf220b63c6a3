#pragma once
// A far end for virtual lines that records what reaches it and sends what a test asks.
#include <cstdint>
#include <vector>

#include "platform/line.h"

namespace hardware_test {

class RecordingPeer final : public platform::LinePeer {
 public:
  struct Arrival {
    std::uint8_t byte;
    platform::Micros at;
  };

  void attach(platform::VirtualClock& clock, Sender send) override {
    clock_ = &clock;
    send_ = std::move(send);
  }
  void on_byte(std::uint8_t byte) override { received.push_back({byte, clock_->now()}); }
  void on_settings(const platform::LineSettings& s) override { settings.push_back(s); }

  void send(std::uint8_t byte) { send_(byte); }

  std::vector<Arrival> received;
  std::vector<platform::LineSettings> settings;

 private:
  platform::VirtualClock* clock_ = nullptr;
  Sender send_;
};

}  // namespace hardware_test
