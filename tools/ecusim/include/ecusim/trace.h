#pragma once
// One line per frame for the simulator's trace: time in seconds, direction, the bytes in
// decimal, and what the frame means, for example
//   "   12.345678 PC>ECU  4 4 8            read setting 4 -> 0".
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ecusim/frame_parser.h"
#include "ecusim/protocol.h"

namespace ecusim {

enum class Direction { kToEcu, kFromEcu, kDropped };

std::string trace_line(Micros at, Direction direction, std::span<const std::uint8_t> bytes,
                       std::string_view meaning);

// The bytes of a request as they were on the line: opcode, parameters, checksum.
std::vector<std::uint8_t> request_bytes(const Request& request);

}  // namespace ecusim
