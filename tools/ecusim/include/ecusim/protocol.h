#pragma once
// The ECU's side of the serial link: opcodes, status bytes and the frame checksum.
// A request is an opcode, its parameter bytes and a checksum; a reply is a status byte,
// its data bytes and a checksum. The checksum is the sum of the bytes before it, modulo 256.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ecusim {

using Micros = std::int64_t;  // microseconds

namespace opcode {
constexpr std::uint8_t kIdentify = 1;
constexpr std::uint8_t kReadSetting = 4;
constexpr std::uint8_t kWriteSetting = 5;
constexpr std::uint8_t kReadData = 7;
constexpr std::uint8_t kWriteData = 8;
constexpr std::uint8_t kDisconnect = 9;
constexpr std::uint8_t kProbe = 10;
constexpr std::uint8_t kLiveFrame = 11;
constexpr std::uint8_t kGroup = 12;  // parameter 1 opens a group of writes, 0 closes it
constexpr std::uint8_t kConfigurationLoaded = 13;
}  // namespace opcode

namespace status {
constexpr std::uint8_t kAck = 130;
constexpr std::uint8_t kBusy = 124;
}  // namespace status

constexpr std::size_t kSettingCount = 22;  // settings 0..21; 17 and 18 are not used
constexpr std::size_t kDataSize = 256;     // data memory 0..255

// Number of parameter bytes between the opcode and the checksum; nullopt for a byte that
// is not an opcode of this ECU.
std::optional<std::size_t> parameter_count(std::uint8_t opcode);

std::uint8_t checksum(std::span<const std::uint8_t> bytes);

}  // namespace ecusim
