#include <atomic>
#include <memory>
#include <thread>

#include "machine_board.h"
#include "platform/interrupt_unit.h"
#include "platform/machine_loop.h"
#include "platform/pic8259.h"
#include "platform/wake_signal.h"

namespace platform {

namespace {

using Steady = std::chrono::steady_clock;

// The timers and the interrupt delivery of a machine in real time, on the machine's loop. A
// request is delivered by the thread that raised it when the flag is free (a hand-over to
// another thread would cost a wake-up for every byte); when the flag is held, the loop
// delivers it when it is given back.
class RealTimeBoard final : public MachineBoard {
 public:
  ~RealTimeBoard() override { halt(); }

  void bind(Pic8259& pic, InterruptUnit& cpu) override {
    pic_ = &pic;
    cpu_ = &cpu;
    release_ = loop_.watch(cpu.release_fd(), MachineLoop::kReadable, [this](std::uint32_t) {
      wake_signal::drain(cpu_->release_fd());
      if (!halted_.load()) cpu_->deliver_or_wait();
    });
  }

  void halt() override {
    if (halted_.exchange(true)) return;
    loop_.stop();
    if (release_) loop_.unwatch(release_);
    if (cpu_) cpu_->stop_delivering();
  }

  MachineLoop* loop() override { return &loop_; }

  Micros now() override {
    return std::chrono::duration_cast<std::chrono::microseconds>(Steady::now().time_since_epoch()).count();
  }

  TimerId after(Micros delay, std::function<void()> action) override {
    return loop_.at(Steady::now() + std::chrono::microseconds(delay), [this, action = std::move(action)] {
      if (!halted_.load()) action();
    });
  }

  void cancel(TimerId id) override { loop_.cancel(id); }

  void check_interrupts() override {
    if (!pic_) return;
    cpu_->machine_event();
    if (!pic_->deliverable() || halted_.load()) return;
    // The main flow takes an interrupt itself only while it serves the loop (it holds no flag
    // then); raised by its own register accesses, the request goes to the loop's thread, which
    // delivers it when the flag is free.
    if (std::this_thread::get_id() != main_flow_ || MachineLoop::serving_here()) {
      cpu_->deliver_or_wait();
      return;
    }
    loop_.at(Steady::now(), [this] {
      if (!halted_.load()) cpu_->deliver_or_wait();
    });
  }

 private:
  const std::thread::id main_flow_ = std::this_thread::get_id();  // the board is made by the main flow
  MachineLoop loop_;
  MachineLoop::SourceId release_ = 0;
  Pic8259* pic_ = nullptr;
  InterruptUnit* cpu_ = nullptr;
  std::atomic<bool> halted_ = false;
};

}  // namespace

std::unique_ptr<MachineBoard> make_real_time_board() { return std::make_unique<RealTimeBoard>(); }

}  // namespace platform
