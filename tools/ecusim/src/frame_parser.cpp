/*
 * Splits a timed byte stream into checked requests and dropped bytes. feed() appends a byte to the
 * pending ones and scan() takes what it can from their front, leaving an unfinished frame for the
 * next call.
 */
#include "ecusim/frame_parser.h"

namespace ecusim {

// There is no timer: an unfinished frame is given up only when the next byte arrives after too
// long a silence.
std::vector<ParserEvent> FrameParser::feed(std::uint8_t byte, Micros at) {
  std::vector<ParserEvent> out;
  if (!pending_.empty() && at - pending_.back().at > silence_limit_) {
    DroppedBytes dropped{{}, "incomplete frame", pending_.back().at};
    for (const Timed& t : pending_) dropped.bytes.push_back(t.value);
    out.emplace_back(std::move(dropped));
    pending_.clear();
  }
  pending_.push_back({byte, at});
  scan(out);
  return out;
}

// Consumes every complete frame (or droppable byte) at the front of the pending bytes.
void FrameParser::scan(std::vector<ParserEvent>& out) {
  while (!pending_.empty()) {
    const Timed first = pending_.front();
    auto params = parameter_count(first.value);
    if (!params) {
      out.emplace_back(DroppedBytes{{first.value}, "not an opcode", first.at});
      pending_.pop_front();
      continue;
    }
    // Opcode, parameters and checksum; without parameters a frame is 2 bytes.
    const std::size_t length = 1 + *params + 1;
    if (pending_.size() < length) return;

    std::vector<std::uint8_t> frame;
    for (std::size_t i = 0; i < length; ++i) frame.push_back(pending_[i].value);
    const Micros end = pending_[length - 1].at;
    const std::uint8_t expected = checksum(std::span(frame).first(length - 1));
    if (frame.back() == expected) {
      out.emplace_back(Request{first.value, {frame.begin() + 1, frame.end() - 1}, first.at, end});
      pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(length));
    } else {
      // The whole frame is reported but only its first byte is removed, so the others can appear
      // again in a later event.
      out.emplace_back(DroppedBytes{std::move(frame), "checksum mismatch", end});
      pending_.pop_front();  // the rest may hold the start of a good frame
    }
  }
}

}  // namespace ecusim
