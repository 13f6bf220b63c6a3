/*
 * Keeps one connection flag and one line of text per serial port for the whole process, behind a
 * single mutex.
 */
#include "platform/port_report.h"

#include <array>
#include <mutex>

#include "platform/pc_machine.h"

namespace platform::port_report {
namespace {

std::mutex mutex;
bool connection_made = false;
std::array<std::string, kSerialPorts.size()> found_lines;

}  // namespace

void connected() {
  std::lock_guard lock(mutex);
  connection_made = true;
}

void found(int index, std::string line) {
  if (index < 0 || index >= static_cast<int>(found_lines.size())) return;
  std::lock_guard lock(mutex);
  found_lines[static_cast<std::size_t>(index)] = std::move(line);
}

bool is_connected() {
  std::lock_guard lock(mutex);
  return connection_made;
}

// Returns a copy made under the lock, so a later change does not reach the caller. An index out of
// range reads as empty, just like a port with nothing recorded.
std::string found_line(int index) {
  if (index < 0 || index >= static_cast<int>(found_lines.size())) return {};
  std::lock_guard lock(mutex);
  return found_lines[static_cast<std::size_t>(index)];
}

void forget() {
  std::lock_guard lock(mutex);
  connection_made = false;
  for (std::string& line : found_lines) line.clear();
}

}  // namespace platform::port_report
