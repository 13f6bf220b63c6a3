#pragma once
// Talking to the model in tests: send a request's bytes at one instant, collect the reply.
#include <cstdint>
#include <vector>

#include "ecusim/ecu.h"

namespace ecusim::testing {

inline std::vector<TimedByte> send_timed(Ecu& ecu, const std::vector<std::uint8_t>& bytes, Micros at) {
  std::vector<TimedByte> out;
  for (std::uint8_t b : bytes)
    for (const TimedByte& t : ecu.receive(b, at)) out.push_back(t);
  return out;
}

inline std::vector<std::uint8_t> send(Ecu& ecu, const std::vector<std::uint8_t>& bytes,
                                      Micros at = 1'000'000) {
  std::vector<std::uint8_t> values;
  for (const TimedByte& t : send_timed(ecu, bytes, at)) values.push_back(t.value);
  return values;
}

}  // namespace ecusim::testing
