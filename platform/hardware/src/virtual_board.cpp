/*
 * Gives the machine its time and timers from a borrowed VirtualClock and passes interrupt checks
 * on to the InterruptUnit named by bind, until halt takes it away.
 */
#include "machine_board.h"
#include "platform/interrupt_unit.h"

namespace platform {

namespace {

class VirtualBoard final : public MachineBoard {
 public:
  explicit VirtualBoard(VirtualClock& clock) : clock_(clock) {}

  void bind(Pic8259&, InterruptUnit& cpu) override { cpu_ = &cpu; }
  // Timers already set stay on the clock and may still fire; their interrupt checks then find no
  // unit and do nothing.
  void halt() override { cpu_ = nullptr; }

  Micros now() override { return clock_.now(); }

  TimerId after(Micros delay, std::function<void()> action) override {
    return clock_.after(delay, std::move(action));
  }
  void cancel(TimerId id) override { clock_.cancel(id); }
  void check_interrupts() override {
    if (cpu_) cpu_->deliver_if_enabled();
  }

 private:
  VirtualClock& clock_;
  InterruptUnit* cpu_ = nullptr;
};

}  // namespace

std::unique_ptr<MachineBoard> make_virtual_board(VirtualClock& clock) {
  return std::make_unique<VirtualBoard>(clock);
}

}  // namespace platform
