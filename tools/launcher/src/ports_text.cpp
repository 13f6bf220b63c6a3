/*
 * Words the list of serial devices for the user, one line each, and the permission hint, which a
 * session also prints on its own.
 */
#include <algorithm>

#include "launcher/ports.h"

namespace launcher {

std::string port_list_text(const std::vector<SerialDevice>& devices) {
  if (devices.empty()) return "No serial device found: is the adapter plugged in?\n";
  std::string text;
  // The first denied device is enough: the hint's advice about the group is the same for any
  // other, so it is printed once, after the list.
  const SerialDevice* denied = nullptr;
  for (const SerialDevice& device : devices) {
    text += device.path.string();
    if (device.target) text += " -> " + device.target->string();
    switch (device.access) {
      case Access::may_open:
        text += ": this user may open it\n";
        break;
      case Access::denied:
        text += ": this user may not open it\n";
        if (!denied) denied = &device;
        break;
      case Access::missing:
        text += ": the link leads nowhere\n";
        break;
    }
  }
  if (denied) text += permission_hint(denied->path) + "\n";
  return text;
}

std::string permission_hint(const std::filesystem::path& device) {
  // Carries no newline; both callers add one.
  return "zel-configurator: no permission to open " + device.string() +
         ": serial devices belong to the group dialout; add yourself with 'sudo adduser $USER "
         "dialout', then log out and in again";
}

}  // namespace launcher
