#pragma once
// The serial devices of this computer that a technician could mean, for --list-ports, and the
// hint for a device this user may not open.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launcher/host.h"

namespace launcher {

struct SerialDevice {
  std::filesystem::path path;
  std::optional<std::filesystem::path> target;  // what a /dev/serial/by-id link points to
  Access access = Access::may_open;
};

// Where the device files and the kernel's view of the serial ports lie: /dev and /sys on a
// running system, other folders in tests.
struct DeviceRoots {
  std::filesystem::path dev = "/dev";
  std::filesystem::path sys = "/sys";
};

// In this order: the links under dev/serial/by-id (an adapter names its maker and serial number
// there) with their targets, then ttyUSB*, ttyACM* and ttyS* in number order, a ttyS* only when
// the kernel found a UART behind it (sys/class/tty/ttySN with a device and a port type other
// than 0): most ttyS* of a PC are place holders. `access` tells whether this user may open each.
std::vector<SerialDevice> serial_devices(const DeviceRoots& roots,
                                         const std::function<Access(const std::filesystem::path&)>& access);

// One device a line, "PATH -> TARGET: STATE", then the permission hint when a device is denied.
std::string port_list_text(const std::vector<SerialDevice>& devices);

// The one-line hint for a user who may not open a serial device: the group that owns them.
std::string permission_hint(const std::filesystem::path& device);

}  // namespace launcher
