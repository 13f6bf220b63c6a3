#pragma once
// What the programs' machine takes from its host: the devices behind COM1 and COM2 when
// ZEL_COM1 and ZEL_COM2 do not name them, the line on such a device, and the host's finest
// timing for the driver's short waits. One implementation per host, chosen in CMake.
#include <memory>
#include <string>

#include "platform/line.h"

namespace platform {
class MachineLoop;
}

namespace platform::host_ports {

// The device behind serial port `index` (0 = COM1, 1 = COM2) by default.
const char* default_device(int index);
// The line on `device`, served by `loop`. Throws std::system_error naming the device when it
// cannot be opened, with errc::inappropriate_io_control_operation when it is no serial port.
std::unique_ptr<HostLine> open_line(const std::string& device, MachineLoop* loop);
// The driver waits for replies in 1 ms delays: the host must not stretch them.
void time_finely();

}  // namespace platform::host_ports
