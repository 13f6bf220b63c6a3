/*
 * Assembles the machine from a board, an interrupt controller, the interrupt flag and a port bus,
 * then plugs serial ports into it, either on a virtual clock or in real time. The newest machine
 * becomes the process-wide current one, and its destructor puts the previous one back. In real
 * time a LoopLender lets a pausing main flow serve the machine's loop, guided by what the attached
 * UARTs expect. Shutting down silences the interrupts first, then ends the board's activity, and
 * only then destroys the lines.
 */
#include "platform/pc_machine.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "machine_board.h"
#include "platform/machine_loop.h"
#include "platform/pause.h"

namespace platform {

namespace {
std::atomic<PcMachine*> current_machine{nullptr};

// A pause of the main flow serves the machine's loop itself: a byte coming in or a character
// time ending then wakes the main flow alone, which takes the interrupt right away.
class LoopLender final : public PauseWatch {
 public:
  explicit LoopLender(MachineLoop& loop) : loop_(loop) {}
  int descriptor() const override { return loop_.borrowed_fd(); }
  void lend() override { loop_.borrow(); }
  void serve() override { loop_.serve(); }
  void take_back() override { loop_.give_back(); }
  // Both offsets count from the same instant. With from = 200 and sleep = 1000, a timer due in 500
  // us waits until 1000, while one due in 100 us keeps its time.
  void defer(Micros from, Micros sleep) override {
    auto now = MachineLoop::Steady::now();
    loop_.defer_timers(now + std::chrono::microseconds(from), now + std::chrono::microseconds(sleep));
  }
  // The loop's next timer, or the next byte a paced far end is about to send.
  Micros due_in() const override {
    // A negative value means that no byte is expected, so it must not win the minimum: -1 with a
    // timer 120 us away gives 120, 300 with the same timer gives 120, and an overdue timer gives
    // 0.
    Micros due = PcMachine::expected_in_current();
    if (auto first = loop_.first_timer()) {
      auto left = std::chrono::duration_cast<std::chrono::microseconds>(*first - MachineLoop::Steady::now());
      Micros timer = std::max<Micros>(0, left.count());
      due = due < 0 ? timer : std::min(due, timer);
    }
    return due;
  }

 private:
  MachineLoop& loop_;
};

std::size_t slot_of(int index) {
  if (index < 0 || index >= static_cast<int>(kSerialPorts.size())) {
    throw std::out_of_range("no such serial port");
  }
  return static_cast<std::size_t>(index);
}
}  // namespace

PcMachine::PcMachine(std::unique_ptr<MachineBoard> board, InterruptUnit::Mode mode)
    : board_(std::move(board)), pic_(*board_), cpu_(pic_, mode), previous_(current_machine.load()) {
  bus_.attach(pic::kCommandPort, 2, pic_);
  board_->bind(pic_, cpu_);
  current_machine.store(this);
}

PcMachine::PcMachine(VirtualClock& clock)
    : PcMachine(make_virtual_board(clock), InterruptUnit::Mode::single_thread) {
  clock_ = &clock;
}

PcMachine::PcMachine() : PcMachine(make_real_time_board(), InterruptUnit::Mode::threaded) {
  // Only this constructor makes a lender, so a null lender_ marks a machine on the virtual clock
  // in the static queries below.
  lender_ = std::make_unique<LoopLender>(*board_->loop());
  add_pause_watch(*lender_);
  set_quiet_for(quiet_for_current);
}

Micros PcMachine::expected_in_current() {
  PcMachine* machine = current_machine.load();
  if (!machine || machine->stopped_ || !machine->lender_) return -1;
  Micros expected = -1;
  for (auto& uart : machine->uarts_) {
    if (!uart) continue;
    Micros in = uart->expected_in();
    if (in >= 0 && (expected < 0 || in < expected)) expected = in;
  }
  return expected;
}

// The shortest quiet time of the attached UARTs, capped at one hour when none is attached. Without
// a running real-time machine it is 0, which promises no quiet at all.
Micros PcMachine::quiet_for_current() {
  PcMachine* machine = current_machine.load();
  if (!machine || machine->stopped_ || !machine->lender_) return 0;
  Micros quiet = 3'600'000'000;
  for (auto& uart : machine->uarts_) {
    if (uart) quiet = std::min(quiet, uart->quiet_for());
  }
  return quiet;
}

MachineLoop* PcMachine::loop() { return board_->loop(); }

PcMachine::~PcMachine() {
  stop();
  for (auto& uart : uarts_) {
    if (uart) bus_.detach(*uart);
  }
  // A machine that is no longer the current one leaves the pointer alone, so a newer machine stays
  // in place.
  if (current_machine.load() == this) current_machine.store(previous_);
}

PcMachine& PcMachine::current() {
  if (PcMachine* machine = current_machine.load()) return *machine;
  // A port, the interrupt flag or a vector used with no machine: the program forgot to set
  // up its hardware. Going on with a machine made up here would hide that.
  std::fputs(
      "platform: no PC machine: a program calls start_pc_hardware() before it uses the ports, "
      "the interrupt flag or the vectors; a test makes a PcMachine first\n",
      stderr);
  std::abort();
}

VirtualLine& PcMachine::attach(int index, LinePeer& peer) {
  if (!clock_) throw std::logic_error("a virtual line needs a machine on the virtual clock");
  auto line = std::make_unique<VirtualLine>(*clock_, peer);
  // Taken before the move, since the machine owns the line from then on; the reference is good
  // until stop() destroys the line.
  VirtualLine& ref = *line;
  attach_uart(index, std::move(line));
  return ref;
}

void PcMachine::attach(int index, std::unique_ptr<HostLine> line) { attach_uart(index, std::move(line)); }

// Both checks come before anything is built, so a bad index or an occupied slot throws and leaves
// the machine unchanged. The bus learns of the UART last, when its line is already connected.
void PcMachine::attach_uart(int index, std::unique_ptr<HostLine> line) {
  std::size_t slot = slot_of(index);
  const SerialPort& port = kSerialPorts[slot];
  if (uarts_[slot]) throw std::logic_error("serial port already attached");
  uarts_[slot] = std::make_unique<Uart8250>(*board_, pic_, port.irq);
  lines_[slot] = std::move(line);
  uarts_[slot]->connect(lines_[slot].get());
  bus_.attach(port.base, uart::kRegisterCount, *uarts_[slot]);
}

Uart8250* PcMachine::uart(int index) { return uarts_[slot_of(index)].get(); }

HostLine* PcMachine::line(int index) { return lines_[slot_of(index)].get(); }

// Safe to repeat: later calls, such as the destructor's, return at once. The flag is held while
// the ports are masked and the vectors cleared, so no handler is dispatched halfway through.
void PcMachine::stop() {
  if (stopped_) return;
  stopped_ = true;
  // A caller that already holds the flag, a handler included, still holds it afterwards.
  bool held = cpu_.held_by_this_thread();
  if (!held) cpu_.disable();
  for (const SerialPort& port : kSerialPorts) {
    pic_.mask(port.irq);
    cpu_.setvect(port.vector, nullptr);
  }
  for (auto& uart : uarts_) {
    if (!uart) continue;
    uart->disable_interrupts();
    // The UART lets go of its line here because the line is destroyed below while the UART lives
    // on until the machine goes.
    uart->connect(nullptr);
  }
  if (!held) cpu_.enable();
  // Withdrawn before the halt, so that a later pause does not borrow a loop that has stopped.
  if (lender_) remove_pause_watch(*lender_);
  board_->halt();
  for (auto& line : lines_) line.reset();
}

}  // namespace platform
