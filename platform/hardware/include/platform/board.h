#pragma once
// What the devices of the machine need from it: timers on the machine's time base, and a
// way to have pending interrupts looked at after a device changed its interrupt line.
#include <cstdint>
#include <functional>

#include "platform/clock.h"

namespace platform {

class Board {
 public:
  using TimerId = std::uint64_t;

  virtual ~Board() = default;
  // The machine's time base.
  virtual Micros now() = 0;
  // Runs `action` once, `delay` from now (at once for a delay that is not positive). Actions
  // run without any device lock held.
  virtual TimerId after(Micros delay, std::function<void()> action) = 0;
  // Forgets a timer that has not run yet; unknown ids are ignored.
  virtual void cancel(TimerId id) = 0;
  // A device's interrupt line, the mask or the in-service state changed. Callers hold no
  // device lock: on the virtual clock the handler may run inside this call.
  virtual void check_interrupts() = 0;
};

}  // namespace platform
