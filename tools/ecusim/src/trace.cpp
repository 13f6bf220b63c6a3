#include "ecusim/trace.h"

#include <cstdio>

namespace ecusim {

std::string trace_line(Micros at, Direction direction, std::span<const std::uint8_t> bytes,
                       std::string_view meaning) {
  static constexpr const char* kArrows[] = {"PC>ECU", "ECU>PC", "DROP  "};
  char head[48];
  std::snprintf(head, sizeof head, "%12.6f %s ", static_cast<double>(at) / 1e6,
                kArrows[static_cast<int>(direction)]);
  std::string line = head;
  std::string shown;
#if defined(__GNUC__) && !defined(__clang__)
  // GCC 12 at -O2 and above sees the literal + temporary std::string below copy onto
  // itself and reports -Wrestrict (GCC bug 105329); the concatenation is sound.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
  for (std::uint8_t b : bytes) shown += " " + std::to_string(b);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  if (shown.size() < 20) shown.resize(20, ' ');
  line += shown + " " + std::string(meaning);
  return line;
}

std::vector<std::uint8_t> request_bytes(const Request& request) {
  std::vector<std::uint8_t> bytes{request.opcode};
#if defined(__GNUC__) && !defined(__clang__)
  // GCC 12 at -O2 and above loses the size of a vector made from one element when
  // more are inserted behind it, and reports a copy out of bounds (-Warray-bounds, or
  // -Wstringop-overread once that is silenced); the insert is sound.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
  bytes.insert(bytes.end(), request.args.begin(), request.args.end());
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  bytes.push_back(checksum(bytes));
  return bytes;
}

}  // namespace ecusim
