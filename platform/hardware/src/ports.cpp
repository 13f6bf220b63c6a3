#include "platform/ports.h"

#include "platform/clock.h"
#include "platform/pc_machine.h"

namespace {
// An I/O instruction on the ISA bus takes about a microsecond.
constexpr platform::Micros kPortAccessCost = 1;
// Taking the interrupt flag is charged like a port access, so that on the virtual clock a
// loop that polls state shared with a handler (the serial driver's byte counts) advances
// time and sees the interrupts it waits for. Giving the flag back is part of the same pair.
constexpr platform::Micros kFlagCost = 1;
}  // namespace

std::uint8_t inportb(std::uint16_t port) {
  platform::active_clock().spend(kPortAccessCost);
  return platform::PcMachine::current().bus().read(port);
}

void outportb(std::uint16_t port, std::uint8_t value) {
  platform::Clock& clock = platform::active_clock();
  clock.catch_up();
  clock.spend(kPortAccessCost);
  platform::PcMachine::current().bus().write(port, value);
}

void disable() {
  platform::active_clock().spend(kFlagCost);
  platform::PcMachine::current().cpu().disable();
}

void enable() { platform::PcMachine::current().cpu().enable(); }

void setvect(int vector, InterruptHandler handler) {
  platform::PcMachine::current().cpu().setvect(vector, handler);
}

InterruptHandler getvect(int vector) { return platform::PcMachine::current().cpu().getvect(vector); }
