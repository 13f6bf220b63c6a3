// Windows: the PC's serial ports on COM ports (\\.\COMn).
#include <windows.h>
// After windows.h, which it needs.
#include <timeapi.h>

#include "host_ports.h"
#include "platform/com_line.h"

namespace platform::host_ports {

const char* default_device(int index) { return index == 0 ? "COM1" : "COM2"; }

std::unique_ptr<HostLine> open_line(const std::string& device, MachineLoop* loop) {
  return std::make_unique<ComLine>(device, loop);
}

// The system timer ticks every 15.6 ms unless asked for its finest period: every 1 ms delay of
// the driver would take a tick.
void time_finely() { ::timeBeginPeriod(1); }

}  // namespace platform::host_ports
