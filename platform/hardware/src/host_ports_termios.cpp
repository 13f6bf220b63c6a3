// Linux: the PC's serial ports on terminal devices.
#include <sys/prctl.h>

#include "host_ports.h"
#include "platform/termios_line.h"

namespace platform::host_ports {

const char* default_device(int index) { return index == 0 ? "/dev/ttyS0" : "/dev/ttyS1"; }

std::unique_ptr<HostLine> open_line(const std::string& device, MachineLoop* loop) {
  return std::make_unique<TermiosLine>(device, loop);
}

// With the default timer slack of 50 us each 1 ms delay would stretch by a twentieth and the
// polls fall later and later behind the bytes.
void time_finely() { ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); }

}  // namespace platform::host_ports
