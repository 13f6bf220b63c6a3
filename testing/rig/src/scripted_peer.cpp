/*
 * Plays the far end of a serial line: bytes gather into a request until the line pauses, the
 * request is recorded, and the responder's answer goes out after the reaction time. The default
 * responder handles probe, identify and disconnect itself and takes other answers from the queue
 * filled by reply(). attach() must come before the first byte, since it supplies the clock and the
 * sender.
 */
#include "harness/scripted_peer.h"

namespace harness {

namespace {
constexpr std::uint8_t kProbe = 10, kIdentify = 1, kDisconnect = 9, kAck = 130;

bool is_pair(const Bytes& request, std::uint8_t opcode) {
  return request.size() == 2 && request[0] == opcode && request[1] == opcode;
}
}  // namespace

ScriptedPeer::ScriptedPeer(std::uint8_t code)
    : responder_([this](const Bytes& request) { return default_reply(request); }), code_(code) {}

ScriptedPeer& ScriptedPeer::reply(Bytes bytes) {
  replies_.push_back(std::move(bytes));
  return *this;
}

void ScriptedPeer::identify_as(std::uint8_t first, std::uint8_t second) {
  code_ = first;
  second_code_ = second;
}

std::vector<Request> ScriptedPeer::requests_with(std::uint8_t opcode) const {
  std::vector<Request> found;
  for (const Request& request : requests_) {
    if (!request.bytes.empty() && request.bytes[0] == opcode) found.push_back(request);
  }
  return found;
}

std::optional<Bytes> ScriptedPeer::default_reply(const Bytes& request) {
  if (is_pair(request, kProbe)) return answer_probe_ ? std::optional<Bytes>(Bytes{kAck}) : std::nullopt;
  if (is_pair(request, kIdentify)) return Bytes{code_, second_code_.value_or(code_)};
  if (is_pair(request, kDisconnect)) return Bytes{kAck, kAck};
  // An empty queue means silence, which the configurator sees as a missing answer. The three fixed
  // requests above leave the queue untouched.
  if (replies_.empty()) return std::nullopt;
  Bytes next = std::move(replies_.front());
  replies_.pop_front();
  return next;
}

void ScriptedPeer::send(const Bytes& bytes) {
  for (std::uint8_t b : bytes) send_(b);
}

void ScriptedPeer::attach(platform::VirtualClock& clock, Sender send) {
  clock_ = &clock;
  send_ = std::move(send);
}

void ScriptedPeer::on_byte(std::uint8_t byte) {
  if (current_.bytes.empty()) current_.first = clock_->now();
  current_.last = clock_->now();
  current_.bytes.push_back(byte);
  // Each byte restarts the wait of one and a half character times. In a request 10 10 sent without
  // a gap, the second byte comes one character time after the first, before the timer fires, so
  // both form one request.
  if (end_timer_) clock_->cancel(*end_timer_);
  end_timer_ = clock_->after(platform::character_time(settings_) * 3 / 2, [this] { end_of_request(); });
}

void ScriptedPeer::end_of_request() {
  // This timer has fired, so the next byte must not try to cancel it.
  end_timer_.reset();
  Request request = std::move(current_);
  current_ = Request{};
  // Recorded before the responder runs, so a request left unanswered is kept too.
  requests_.push_back(request);
  std::optional<Bytes> answer = responder_(request.bytes);
  if (!answer) return;
  clock_->after(reaction, [this, bytes = std::move(*answer)] {
    for (std::uint8_t b : bytes) send_(b);
  });
}

}  // namespace harness
