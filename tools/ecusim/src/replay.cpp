#include "ecusim/replay.h"

#include <algorithm>

#include "ecusim/trace.h"

namespace ecusim {

namespace {

// The configurator sends a request's bytes one character time apart, and the recording
// keeps whole milliseconds: a partial request is given far more than the live line's limit
// before it is dropped. A request cut short in the recording still ends at the next good
// one's checksum, where the parser finds its way again. The requests that come in during
// the replay are cut with the same limit: a PC slowed down by its load sends a request's
// bytes farther apart than a live ECU takes, in the recording and in the replay alike, and
// the replay must count every request the recording counted. Dropping one there would give
// each later asking of it the reply recorded for the asking before: the PC's probes, where
// the recorded ECU stayed silent to the first ones it got in pieces, would then get only
// those silences.
constexpr Micros kRecordedSilenceLimit = 50'000;

// The trace's times are the PC's own: a PC under load reads a reply later than the ECU sent
// it, and the recorded delay holds that lateness too. A reply that the recorded PC took in
// time (it did not ask again) is given no later than a live ECU gives one, so that the
// replay's PC, under a load of its own, does not get it later still and time out where the
// recorded PC did not. A reply that the PC asked again after keeps its delay: that lateness
// is what the PC saw.
constexpr Micros kTakenReplyDelay = 5'000;

std::string bytes_text(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  for (std::uint8_t b : bytes) {
    if (!text.empty()) text += ' ';
    text += std::to_string(b);
  }
  return text;
}

// "1 time", "2 times".
std::string times(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

Replay::Replay(const RecordedLine& recording) : parser_(kRecordedSilenceLimit) { learn(recording); }

void Replay::learn(const RecordedLine& recording) {
  FrameParser parser(kRecordedSilenceLimit);
  Reply* current = nullptr;   // the reply of the last request, while bytes still belong to it
  Key previous = kNoRequest;  // the last request of the session
  Micros request_end = 0;
  Micros last = 0;
  for (const RecordedByte& b : recording.bytes) {
    if (b.at < last) {  // a new session: its clock starts again, and nothing carries over
      parser = FrameParser(kRecordedSilenceLimit);
      current = nullptr;
      previous = kNoRequest;
    }
    last = b.at;
    if (!b.from_pc) {
      if (current) {
        // A reply's bytes never go back in time, whatever the rounding of their times.
        const Micros after = current->bytes.empty() ? 0 : current->bytes.back().first;
        current->bytes.emplace_back(std::max(after, b.at - request_end), b.value);
      }
      continue;
    }
    for (const ParserEvent& event : parser.feed(b.value, b.at)) {
      if (const auto* request = std::get_if<Request>(&event)) {
        const Key key = key_of(*request);
        Replies& r = replies_[key];
        current = &r.recorded.emplace_back();
        current->asked_again = previous == key;
        previous = key;
        request_end = request->at;
        ++recorded_requests_;
      } else {
        current = nullptr;
      }
    }
  }
  for (auto& [key, r] : replies_) {
    for (std::size_t n = 0; n < r.recorded.size(); ++n) {
      std::vector<std::pair<Micros, std::uint8_t>>& bytes = r.recorded[n].bytes;
      const bool asked_again_after = n + 1 < r.recorded.size() && r.recorded[n + 1].asked_again;
      if (asked_again_after || bytes.empty() || bytes.front().first <= kTakenReplyDelay) continue;
      const Micros earlier = bytes.front().first - kTakenReplyDelay;
      for (auto& [delay, value] : bytes) delay -= earlier;
    }
  }
}

Replay::Key Replay::key_of(const Request& request) {
  Key key = request.opcode;
  for (std::uint8_t b : request.args) key = key << 8 | b;
  return key;
}

void Replay::count(std::vector<Tally>& tallies, const std::vector<std::uint8_t>& request) {
  auto it =
      std::find_if(tallies.begin(), tallies.end(), [&](const Tally& t) { return t.request == request; });
  if (it == tallies.end()) it = tallies.insert(tallies.end(), Tally{request, 0});
  ++it->times;
}

std::vector<TimedByte> Replay::receive(std::uint8_t byte, Micros at) {
  std::vector<TimedByte> out;
  for (ParserEvent& event : parser_.feed(byte, at)) {
    if (auto* dropped = std::get_if<DroppedBytes>(&event)) {
      if (listener_.dropped) listener_.dropped(*dropped);
      continue;
    }
    const Request& request = std::get<Request>(event);
    const std::vector<std::uint8_t> bytes = request_bytes(request);
    Exchange x{request, {}, {}, {}, {}};
    std::vector<TimedByte> timed;
    const Key key = key_of(request);
    const bool again = last_asked_ == key;
    last_asked_ = key;
    auto found = replies_.find(key);
    if (found == replies_.end()) {
      count(unseen_, bytes);
      x.meaning = "not in the recording: no reply";
    } else {
      Replies& r = found->second;
      if (!again) {
        while (r.next < r.recorded.size() && r.recorded[r.next].asked_again) ++r.next;
      }
      std::size_t n = std::min(r.next, r.recorded.size() - 1);
      if (r.next >= r.recorded.size()) {
        count(repeated_, bytes);
        x.meaning = "recording used up: its last reply again";
        ++r.next;
      } else if (again && r.next > 0 && !r.recorded[r.next].asked_again) {
        n = r.next - 1;
        count(asked_again_, bytes);
        x.meaning = "asked again at once: recorded reply " + std::to_string(n + 1) + " again";
      } else {
        x.meaning = "recorded reply " + std::to_string(n + 1) + " of " + std::to_string(r.recorded.size());
        ++r.next;
      }
      ++answered_;
      for (auto [delay, value] : r.recorded[n].bytes) {
        x.reply.push_back(value);
        timed.push_back({request.at + delay, value});
      }
      if (timed.empty()) x.meaning += " (silent)";
      x.honest_reply = x.reply;  // what was recorded is all there is
    }
    if (listener_.exchange) listener_.exchange(x, timed);
    out.insert(out.end(), timed.begin(), timed.end());
  }
  return out;
}

std::string Replay::report() const {
  std::string text = "replay: " + times(answered_, "request", "requests") +
                     " answered from the recording's " + std::to_string(recorded_requests_) + "\n";
  for (const Tally& t : repeated_)
    text += "replay: answered again with its last recorded reply, " + times(t.times, "time", "times") + ": " +
            bytes_text(t.request) + "\n";
  for (const Tally& t : asked_again_)
    text += "replay: asked again at once and answered with the same reply, " +
            times(t.times, "time", "times") + ": " + bytes_text(t.request) + "\n";
  for (const Tally& t : unseen_)
    text += "replay: never seen in the recording, no reply, " + times(t.times, "time", "times") + ": " +
            bytes_text(t.request) + "\n";
  return text;
}

}  // namespace ecusim
