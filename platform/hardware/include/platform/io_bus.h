#pragma once
// The PC's I/O address space: devices claim a range of ports; a port nobody claims reads
// as 255 (the floating data bus) and ignores writes.
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

class IoDevice {
 public:
  virtual ~IoDevice() = default;
  // `offset` counts from the first port of the device's range.
  virtual std::uint8_t read(std::uint16_t offset) = 0;
  virtual void write(std::uint16_t offset, std::uint8_t value) = 0;
};

class IoBus {
 public:
  static constexpr std::uint8_t kFloating = 0xFF;

  // `device` answers ports base .. base + count - 1 until it is detached.
  void attach(std::uint16_t base, std::uint16_t count, IoDevice& device);
  void detach(IoDevice& device);

  std::uint8_t read(std::uint16_t port);
  void write(std::uint16_t port, std::uint8_t value);

 private:
  struct Range {
    std::uint16_t base;
    std::uint16_t count;
    IoDevice* device;
  };
  // The device and the offset for `port`, or a null device.
  Range find(std::uint16_t port);

  std::mutex mutex_;  // held only for the look-up: a device access may run an interrupt handler
  std::vector<Range> ranges_;
};

}  // namespace platform
