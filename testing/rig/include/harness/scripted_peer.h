#pragma once
// A far end of the serial line whose replies a test chooses, for the cases the ECU model
// does not produce on its own (wrong checksums, strange status bytes, silence at a given
// moment, a refused identification).
//
// The peer cuts what the PC sends into requests by the silence after them: a request ends
// when no byte follows for one and a half character times (the PC sends a request's bytes
// back to back). Each request is recorded with the times of its first and last byte, then
// handed to the responder, whose bytes go back on the line after `reaction` microseconds.
//
// The default responder is a minimal ECU: it answers the port probe (10, 10) with 130, the
// identification (1, 1) with its code twice, the disconnection (9, 9) with 130, 130, and
// every other request with the next reply of the queue given to `reply`, or with silence
// once the queue is empty.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/line.h"

namespace harness {

using Bytes = std::vector<std::uint8_t>;

struct Request {
  platform::Micros first = 0;  // end of its first byte on the line
  platform::Micros last = 0;   // end of its last byte
  Bytes bytes;
  bool operator==(const Request&) const = default;
};

class ScriptedPeer final : public platform::LinePeer {
 public:
  // What to send back for a request; nullopt sends nothing.
  using Responder = std::function<std::optional<Bytes>(const Bytes& request)>;

  explicit ScriptedPeer(std::uint8_t code);

  // Replaces the default responder; a responder may hand requests on to default_reply.
  void respond(Responder responder) { responder_ = std::move(responder); }
  std::optional<Bytes> default_reply(const Bytes& request);
  // Queues replies for the requests the default responder does not answer itself.
  ScriptedPeer& reply(Bytes bytes);
  // The identification code the default responder gives.
  void identify_as(std::uint8_t code) { code_ = code; }
  void identify_as(std::uint8_t first, std::uint8_t second);
  // Whether the default responder answers the port probe.
  void answer_probe(bool answer) { answer_probe_ = answer; }
  // Puts bytes on the line now, outside any reply: a reply that comes in pieces, a stray byte.
  void send(const Bytes& bytes);

  // The requests received so far, oldest first; the probes and the identification included.
  const std::vector<Request>& requests() const { return requests_; }
  // The requests whose first byte is `opcode`.
  std::vector<Request> requests_with(std::uint8_t opcode) const;
  std::size_t queued_replies() const { return replies_.size(); }

  platform::Micros reaction = 300;  // from the end of a request to its reply

  // platform::LinePeer
  void attach(platform::VirtualClock& clock, Sender send) override;
  void on_byte(std::uint8_t byte) override;
  void on_settings(const platform::LineSettings& settings) override { settings_ = settings; }

 private:
  void end_of_request();

  platform::VirtualClock* clock_ = nullptr;
  Sender send_;
  platform::LineSettings settings_;
  Responder responder_;
  std::deque<Bytes> replies_;
  std::uint8_t code_;
  std::optional<std::uint8_t> second_code_;
  bool answer_probe_ = true;
  Request current_;
  std::optional<platform::VirtualClock::EventId> end_timer_;
  std::vector<Request> requests_;
};

}  // namespace harness
