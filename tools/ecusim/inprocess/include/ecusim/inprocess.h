#pragma once
// The ECU model as the far end of an in-process line on the virtual clock, for tests:
//
//   ecusim::InProcessEcu ecu;                 // own customer code, factory memory
//   machine.attach(0, ecu);                   // the line calls ecu.attach(clock, send)
//   ... run the program under test ...
//   EXPECT_EQ(ecu.memory().data(204), 39);
//   EXPECT_EQ(ecu.requests().back().opcode, 8);
//
// Each byte from the PC is fed to the model at clock.now(); the reply bytes are handed to
// the line's sender at the times the model gives (the virtual line paces them at the
// programmed rate itself, so the model's own pacing is off unless the config asks for it).
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "ecusim/ecu.h"
#include "platform/line.h"

namespace ecusim {

class InProcessEcu final : public platform::LinePeer {
 public:
  explicit InProcessEcu(EcuConfig config = {}, Memory memory = Memory{});
  ~InProcessEcu() override;
  InProcessEcu(const InProcessEcu&) = delete;
  InProcessEcu& operator=(const InProcessEcu&) = delete;

  void attach(platform::VirtualClock& clock, Sender send) override;
  void on_byte(std::uint8_t byte) override;
  // A new rate: the silence that ends a partial request grows with the byte time.
  void on_settings(const platform::LineSettings& settings) override;

  // Settings and data memory, read and write (committed values; an open group of writes
  // is visible through the protocol only).
  Memory& memory() { return ecu_.memory(); }
  Ecu& model() { return ecu_; }
  // Called with each exchange as the model makes it, before its reply is on the line (a
  // test's own check of what the ECU is asked); nullptr for none.
  void watch(std::function<void(const Exchange&)> watcher) { watcher_ = std::move(watcher); }

  // Every accepted request, decoded (opcode, parameter bytes, arrival time), in order.
  const std::vector<Request>& requests() const { return requests_; }
  // The same with the replies sent and the faults applied.
  const std::vector<Exchange>& exchanges() const { return exchanges_; }
  // Byte runs the model dropped (not an opcode, bad checksum, incomplete).
  const std::vector<DroppedBytes>& dropped() const { return dropped_; }
  void clear_log();

 private:
  Ecu ecu_;
  platform::VirtualClock* clock_ = nullptr;
  Sender send_;
  std::set<platform::VirtualClock::EventId> pending_;
  std::vector<Request> requests_;
  std::vector<Exchange> exchanges_;
  std::vector<DroppedBytes> dropped_;
  std::function<void(const Exchange&)> watcher_;
};

}  // namespace ecusim
