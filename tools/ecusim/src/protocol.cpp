/*
 * Gives two parts of the request format: how many parameters follow an opcode, and the checksum
 * byte.
 */
#include "ecusim/protocol.h"

namespace ecusim {

std::optional<std::size_t> parameter_count(std::uint8_t op) {
  switch (op) {
    case opcode::kIdentify:
    case opcode::kDisconnect:
    case opcode::kProbe:
    case opcode::kLiveFrame:
    case opcode::kConfigurationLoaded:
      return 0;
    case opcode::kReadSetting:
    case opcode::kReadData:
    case opcode::kGroup:
      return 1;
    case opcode::kWriteSetting:
    case opcode::kWriteData:
      return 2;
    // An unknown opcode gives nothing, so it can't be taken for a known one with 0 parameters.
    default:
      return std::nullopt;
  }
}

std::uint8_t checksum(std::span<const std::uint8_t> bytes) {
  unsigned sum = 0;
  for (std::uint8_t b : bytes) sum += b;
  // The cast keeps the low eight bits: 200 and 100 sum to 300 and give 44.
  return static_cast<std::uint8_t>(sum);
}

}  // namespace ecusim
