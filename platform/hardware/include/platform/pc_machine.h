#pragma once
// The PC the serial driver runs on: the I/O bus, the 8259, the interrupt flag and vectors,
// and a UART on each serial port that has a line behind it. The global port functions of
// ports.h act on the current machine: the innermost PcMachine alive (tests), or the one
// start_pc_hardware() made (programs).
//
// Test use, on the virtual clock (install the clock with ScopedClock too, so that port
// accesses and the interrupt flag advance it):
//   platform::VirtualClock clock;
//   platform::ScopedClock scoped(clock);
//   platform::PcMachine machine(clock);
//   machine.attach(0, ecu);            // COM1 wired to a LinePeer; COM2 stays absent
//   ... run the driver ..., then assert on machine.uart(0) and machine.pic()
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/board.h"
#include "platform/clock.h"
#include "platform/interrupt_unit.h"
#include "platform/io_bus.h"
#include "platform/line.h"
#include "platform/pic8259.h"
#include "platform/uart8250.h"
#include "platform/virtual_line.h"

namespace platform {

struct SerialPort {
  std::uint16_t base;
  int irq;
  int vector;
};
// COM1 and COM2.
constexpr std::array<SerialPort, 2> kSerialPorts{{{0x3F8, 4, 0x0C}, {0x2F8, 3, 0x0B}}};

class MachineBoard;
class MachineLoop;
class PauseWatch;

class PcMachine {
 public:
  // A machine on the virtual clock: one thread, interrupts delivered from clock events.
  explicit PcMachine(VirtualClock& clock);
  // A machine in real time: its loop (platform/machine_loop.h) serves the lines and delivers
  // the UARTs' requests, on its own thread or in a pause of the main flow.
  PcMachine();
  // Stops interrupt-driven operation (see stop) and makes the previous machine current.
  ~PcMachine();
  PcMachine(const PcMachine&) = delete;
  PcMachine& operator=(const PcMachine&) = delete;

  // Wires serial port `index` (0 = COM1, 1 = COM2) to an in-process peer over a virtual
  // line. Only on a machine made on the virtual clock.
  VirtualLine& attach(int index, LinePeer& peer);
  // Wires serial port `index` to a host line, which the machine then owns.
  void attach(int index, std::unique_ptr<HostLine> line);

  // The UART of port `index`, or nullptr when the port has nothing behind it.
  Uart8250* uart(int index);
  HostLine* line(int index);
  Pic8259& pic() { return pic_; }
  InterruptUnit& cpu() { return cpu_; }
  IoBus& bus() { return bus_; }
  // What serves the host side in real time, for the host lines to be made on (nullptr on
  // the virtual clock). The main flow's pauses serve it while they wait.
  MachineLoop* loop();

  // Ends interrupt-driven operation: IER cleared, the serial IRQs masked again, the serial
  // vectors back to no handler (as the machine started), the lines closed (their loop
  // stopped, device settings restored). Port accesses keep working afterwards, with nothing
  // on the wire. Idempotent.
  void stop();

  // The machine the port functions act on. With none alive the program is stopped with a
  // message on stderr: using the hardware before making a machine is a programming error.
  static PcMachine& current();

  // For the pauses of the main flow (platform/pause.h), of the current machine in real time:
  // how long none of its UARTs can interrupt with a received byte.
  static Micros quiet_for_current();
  // When the first of its UARTs expects its next received byte (-1: none does).
  static Micros expected_in_current();

 private:
  PcMachine(std::unique_ptr<MachineBoard> board, InterruptUnit::Mode mode);
  void attach_uart(int index, std::unique_ptr<HostLine> line);

  std::unique_ptr<MachineBoard> board_;
  Pic8259 pic_;
  InterruptUnit cpu_;
  IoBus bus_;
  VirtualClock* clock_ = nullptr;
  std::array<std::unique_ptr<Uart8250>, kSerialPorts.size()> uarts_;
  std::array<std::unique_ptr<HostLine>, kSerialPorts.size()> lines_;
  std::unique_ptr<PauseWatch> lender_;
  bool stopped_ = false;
  PcMachine* previous_;
};

// For the programs, once at start: makes the real-time machine and opens the device named by
// ZEL_COM1 (default /dev/ttyS0 on Linux, COM1 on Windows) behind the first port and ZEL_COM2
// (default /dev/ttyS1, COM2) behind the second. A device that is missing or cannot be opened
// leaves its port empty; the reason is printed on stderr when the program ends with a status
// other than 0 (see ending_status). A ZEL_TRACE that cannot be opened is reported on stderr at once.
// Interrupt-driven operation is stopped by a program cleanup. Call it before the console
// starts, so that the trace's report comes before the screen opens and the reasons come after
// the terminal has been restored.
PcMachine& start_pc_hardware();

}  // namespace platform
