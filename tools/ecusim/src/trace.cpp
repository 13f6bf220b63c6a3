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
  for (std::uint8_t b : bytes) shown += " " + std::to_string(b);
  if (shown.size() < 20) shown.resize(20, ' ');
  line += shown + " " + std::string(meaning);
  return line;
}

std::vector<std::uint8_t> request_bytes(const Request& request) {
  std::vector<std::uint8_t> bytes{request.opcode};
  bytes.insert(bytes.end(), request.args.begin(), request.args.end());
  bytes.push_back(checksum(bytes));
  return bytes;
}

}  // namespace ecusim
