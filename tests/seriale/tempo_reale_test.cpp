// The driver on a machine in real time, where the interrupt handler runs on its own thread
// while the main flow takes bytes: what they share must only be touched under the interrupt
// flag (the tsan build checks it).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/line.h"
#include "platform/pc_machine.h"
#include "seriale.h"

namespace {

using namespace std::chrono_literals;

// A line whose far end answers the port probe, then sends bytes that all arrive with a
// framing error, one every few character times, from a thread of its own.
class FramingErrorLine : public platform::HostLine {
 public:
  static constexpr int kBytes = 20;
  ~FramingErrorLine() override {
    if (sender_.joinable()) sender_.join();
  }
  void set_receiver(Receiver receiver) override { receiver_ = std::move(receiver); }
  void apply(const platform::LineSettings&) override {}
  void set_modem_lines(bool, bool) override {}
  void write(std::uint8_t byte) override {
    if (byte != 10 || ++probe_bytes_ != 2) return;
    sender_ = std::thread([this] {
      std::this_thread::sleep_for(3ms);
      receiver_(130, 0);
      std::this_thread::sleep_for(50ms);  // the port search is over by then
      for (int i = 0; i < kBytes; ++i) {
        receiver_(static_cast<std::uint8_t>(i), platform::line_error::kFraming);
        std::this_thread::sleep_for(5ms);
      }
      done_ = true;
    });
  }
  bool done() const { return done_; }

 private:
  Receiver receiver_;
  int probe_bytes_ = 0;
  std::atomic<bool> done_ = false;
  std::thread sender_;
};

TEST(DriverInRealTime, ReceiveErrorsFlaggedByTheHandlerReachTheMainFlowWithoutARace) {
  platform::PcMachine machine;
  auto owned = std::make_unique<FramingErrorLine>();
  FramingErrorLine& line = *owned;
  machine.attach(0, std::move(owned));
  ASSERT_EQ(InitBuf(25, 25), 0);
  SetRcIntEnable();
  SetTxIntEnable();
  ASSERT_EQ(LunghezzaDati(8), 0);
  ASSERT_EQ(SetBaudRate(4800), 0);
  ASSERT_EQ(InitPorta(), 0);

  // A busy machine may lose a byte to an overrun; every byte that is taken carries the flag.
  int taken = 0;
  int flagged = 0;
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!(line.done() && NumCarR() == 0) && std::chrono::steady_clock::now() < deadline) {
    std::uint8_t byte = 0;
    if (NumCarR() == 0) continue;
    flagged += ReciveCar(&byte);
    ++taken;
  }
  EXPECT_TRUE(line.done());
  EXPECT_GT(taken, FramingErrorLine::kBytes / 2);
  EXPECT_EQ(flagged, taken) << "each byte came after a framing error";
  EXPECT_NE(errore_ricezione & 1, 0);
  ChiudiSeriale();
  machine.stop();
}

}  // namespace
