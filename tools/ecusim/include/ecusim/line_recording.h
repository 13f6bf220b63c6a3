#pragma once
// A recording of a serial line as the configurator writes it when ZEL_TRACE names a file:
// one line per byte, "<ms> <device> <in|out> <hex>", the time in milliseconds since that
// program opened the trace, "in" a byte the PC received (from the ECU), "out" one it sent.
// The file is appended to, so it may hold several sessions, each with its clock from 0.
#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ecusim/protocol.h"

namespace ecusim {

struct RecordedByte {
  Micros at = 0;
  bool from_pc = false;
  std::uint8_t value = 0;
  bool operator==(const RecordedByte&) const = default;
};

// The bytes of one device (the PC's port), in the order of the file.
struct RecordedLine {
  std::string device;
  std::vector<RecordedByte> bytes;
};

// A trace that cannot be read or used; what() names the file (and the line) and the fault.
class BadRecording : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every device of the trace, in the order they first appear. `name` is the file's name for
// the messages.
std::vector<RecordedLine> read_line_trace(std::istream& in, const std::string& name);
std::vector<RecordedLine> read_line_trace_file(const std::string& path);

// The line an ECU answered on: the device named, or, when `device` is empty, the only device
// that received bytes (the configurator may have tried a port with nothing behind it first).
const RecordedLine& answered_line(const std::vector<RecordedLine>& lines, const std::string& device,
                                  const std::string& name);

}  // namespace ecusim
