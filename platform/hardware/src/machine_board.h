#pragma once
// The board of a PcMachine: the Board the devices see, plus what the machine itself needs
// to wire it up and to shut it down.
#include <memory>

#include "platform/board.h"
#include "platform/clock.h"

namespace platform {

class InterruptUnit;
class MachineLoop;
class Pic8259;

class MachineBoard : public Board {
 public:
  // Called once, when the machine's controller and processor exist.
  virtual void bind(Pic8259& pic, InterruptUnit& cpu) = 0;
  // No timer runs and no interrupt is delivered by the board after this returns.
  virtual void halt() = 0;
  // The loop that serves the machine's host side in real time; none on the virtual clock.
  virtual MachineLoop* loop() { return nullptr; }
};

// Timers are virtual-clock events; interrupts are delivered on the calling thread.
std::unique_ptr<MachineBoard> make_virtual_board(VirtualClock& clock);
// Timers and interrupt delivery run on the machine loop: its own thread, or a pausing main flow.
std::unique_ptr<MachineBoard> make_real_time_board();

}  // namespace platform
