// Windows: the PC's serial ports on COM ports (\\.\COMn).
#include <windows.h>
// After windows.h, which it needs.
#include <timeapi.h>

#include <system_error>

#include "host_ports.h"

namespace platform::host_ports {

const char* default_device(int index) { return index == 0 ? "COM1" : "COM2"; }

std::unique_ptr<HostLine> open_line(const std::string& device, MachineLoop*) {
  throw std::system_error(std::make_error_code(std::errc::function_not_supported), device);
}

// The system timer ticks every 15.6 ms unless asked for its finest period: every 1 ms delay of
// the driver would take a tick.
void time_finely() { ::timeBeginPeriod(1); }

}  // namespace platform::host_ports
