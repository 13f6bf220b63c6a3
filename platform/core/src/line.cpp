/*
 * Works out how long one character occupies the line, start bit included, in whole microseconds.
 */
#include "platform/line.h"

namespace platform {

Micros character_time(const LineSettings& settings) {
  int bits = 1 + settings.data_bits + (settings.parity == 'N' ? 0 : 1) + settings.stop_bits;
  unsigned baud = settings.baud ? settings.baud : 1;
  // Rounds up: 10 bits at 9600 baud give 1042, not 1041.
  return (Micros{bits} * 1'000'000 + baud - 1) / baud;
}

}  // namespace platform
