// The serial devices as Linux shows them: /dev/serial/by-id links made by udev, the device
// nodes of USB adapters (ttyUSB*, ttyACM*) and of UARTs (ttyS*), and sysfs for whether a
// UART is really there. Nothing here opens a device.
#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>

#include "launcher/ports.h"

namespace launcher {

namespace fs = std::filesystem;

namespace {

// The number after `prefix` in a device name ("ttyUSB12" -> 12), or nothing.
std::optional<unsigned long> device_number(const std::string& name, const std::string& prefix) {
  if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 6)
    return std::nullopt;
  const std::string digits = name.substr(prefix.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoul(digits);
}

std::string first_word(const fs::path& file) {
  std::ifstream in(file);
  std::string word;
  in >> word;
  return word;
}

// The kernel names a UART's type in sysfs; 0 is "unknown", the place holder of a port the
// driver reserved without finding a UART behind it.
bool uart_present(const fs::path& sys_tty) {
  std::error_code error;
  if (!fs::exists(sys_tty / "device", error)) return false;
  const std::string type = first_word(sys_tty / "type");
  return !type.empty() && type != "0";
}

}  // namespace

std::vector<SerialDevice> serial_devices(const DeviceRoots& roots,
                                         const std::function<Access(const fs::path&)>& access) {
  std::vector<SerialDevice> found;
  std::error_code error;

  std::vector<fs::path> links;
  for (const fs::directory_entry& entry : fs::directory_iterator(roots.dev / "serial" / "by-id", error))
    links.push_back(entry.path());
  std::sort(links.begin(), links.end());
  for (const fs::path& link : links) {
    std::error_code link_error;
    fs::path target = fs::read_symlink(link, link_error);
    if (link_error) continue;
    if (target.is_relative()) target = (link.parent_path() / target).lexically_normal();
    found.push_back({link, target, access(link)});
  }

  for (const std::string prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
    std::vector<std::pair<unsigned long, fs::path>> nodes;
    for (const fs::directory_entry& entry : fs::directory_iterator(roots.dev, error)) {
      const std::string name = entry.path().filename().string();
      const std::optional<unsigned long> number = device_number(name, prefix);
      if (!number) continue;
      if (prefix == "ttyS" && !uart_present(roots.sys / "class" / "tty" / name)) continue;
      nodes.emplace_back(*number, entry.path());
    }
    std::sort(nodes.begin(), nodes.end());
    for (const auto& node : nodes) found.push_back({node.second, std::nullopt, access(node.second)});
  }
  return found;
}

}  // namespace launcher
