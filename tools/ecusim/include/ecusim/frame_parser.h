#pragma once
// Cuts the byte stream from the PC into request frames. The ECU cannot ask for a request
// again, so anything it cannot take is dropped and the parser resynchronises:
// - a byte that is not an opcode, where a frame would start, is dropped on its own: the
//   next byte may start a frame;
// - a frame whose checksum does not match is dropped, and the bytes after its opcode are
//   looked at again, so that a stray byte in front of a good request costs only that byte;
// - a partial frame followed by a silence longer than the silence limit is dropped: the
//   PC sends a request in one go, so a gap means the rest was lost, and the PC will time
//   out and send the whole request again.
#include <cstdint>
#include <deque>
#include <string>
#include <variant>
#include <vector>

#include "ecusim/protocol.h"

namespace ecusim {

struct Request {
  std::uint8_t opcode = 0;
  std::vector<std::uint8_t> args;  // parameter bytes, without the checksum
  Micros first_at = 0;             // arrival of the opcode byte
  Micros at = 0;                   // arrival of the checksum byte
  bool operator==(const Request&) const = default;
};

struct DroppedBytes {
  std::vector<std::uint8_t> bytes;
  std::string reason;  // "not an opcode", "checksum mismatch", "incomplete frame"
  Micros at = 0;
};

using ParserEvent = std::variant<Request, DroppedBytes>;

class FrameParser {
 public:
  explicit FrameParser(Micros silence_limit) : silence_limit_(silence_limit) {}

  void set_silence_limit(Micros limit) { silence_limit_ = limit; }
  Micros silence_limit() const { return silence_limit_; }

  // Takes one byte that arrived completely at `at`; returns what it completed, in order.
  std::vector<ParserEvent> feed(std::uint8_t byte, Micros at);

 private:
  struct Timed {
    std::uint8_t value;
    Micros at;
  };
  void scan(std::vector<ParserEvent>& out);

  Micros silence_limit_;
  std::deque<Timed> pending_;
};

}  // namespace ecusim
