/*
 * Routes each port access to the device whose attached range contains the port, handing it an
 * offset from the range's base; a port nobody claims reads as kFloating and ignores writes.
 */
#include "platform/io_bus.h"

#include <algorithm>

namespace platform {

void IoBus::attach(std::uint16_t base, std::uint16_t count, IoDevice& device) {
  std::lock_guard lock(mutex_);
  ranges_.push_back({base, count, &device});
}

void IoBus::detach(IoDevice& device) {
  std::lock_guard lock(mutex_);
  std::erase_if(ranges_, [&](const Range& r) { return r.device == &device; });
}

IoBus::Range IoBus::find(std::uint16_t port) {
  // The range is copied out under the lock, so the device itself runs with the bus unlocked.
  std::lock_guard lock(mutex_);
  for (const Range& r : ranges_) {
    if (port >= r.base && port - r.base < r.count) return r;
  }
  return {0, 0, nullptr};
}

std::uint8_t IoBus::read(std::uint16_t port) {
  Range r = find(port);
  return r.device ? r.device->read(static_cast<std::uint16_t>(port - r.base)) : kFloating;
}

void IoBus::write(std::uint16_t port, std::uint8_t value) {
  Range r = find(port);
  if (r.device) r.device->write(static_cast<std::uint16_t>(port - r.base), value);
}

}  // namespace platform
