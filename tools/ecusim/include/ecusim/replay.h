#pragma once
// The ECU of a recording: each request gets the reply that followed the same request in the
// recording, in order, request by request, with the reply's recorded timing, so that what a
// real ECU did in the field can be played again at a desk.
//
// Learning the recording: the PC's bytes are cut into requests by the simulator's own
// frame parser; the ECU's bytes that follow a request, up to the next one, are its reply
// (none at all when the ECU stayed silent), each byte with its delay after the request's
// last byte. Bytes after something the parser dropped, or before the first request of a
// session (the trace's clock going back to 0 starts a new one), belong to no request. The
// requests of the replay are cut with the same allowance for gaps as the recording's, and a
// reply the recorded PC took (it did not ask again) comes no later than a live ECU's: the
// trace's times are the PC's, late by the PC's own load.
//
// Replaying: the n-th time a request comes, it gets the reply recorded for its n-th
// occurrence; once those are used up, the last one again (a live view asks for as many frames
// as the user lets it). A request the recording never saw gets no reply; report() lists them.
//
// A request asked again at once, with no other request in between, is the PC asking again
// after its wait ran out. Where the recording asked again at that point too, the recorded
// second asking answers; where it did not, the reply just given answers again, so that a
// replay slower than the recording does not take a later reply meant for a later reading.
// And a request that comes after others skips the recorded askings-again it did not need.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ecusim/ecu.h"
#include "ecusim/frame_parser.h"
#include "ecusim/line_recording.h"

namespace ecusim {

class Replay {
 public:
  // The requests that come in during the replay are cut as those of the recording were.
  explicit Replay(const RecordedLine& recording);

  std::vector<TimedByte> receive(std::uint8_t byte, Micros at);
  void set_listener(Ecu::Listener listener) { listener_ = std::move(listener); }

  // The requests the replay answered, those it answered with a reply used before, and those
  // that the recording never saw, with how often each came.
  struct Tally {
    std::vector<std::uint8_t> request;  // opcode and parameter bytes, as on the line with its checksum
    std::size_t times = 0;
  };
  std::size_t answered() const { return answered_; }
  const std::vector<Tally>& repeated() const { return repeated_; }
  const std::vector<Tally>& unseen() const { return unseen_; }
  std::size_t recorded_requests() const { return recorded_requests_; }
  // The requests asked again at once where the recording did not, answered with the same
  // reply again.
  const std::vector<Tally>& asked_again() const { return asked_again_; }
  // The lines for the end of a replay: how many requests were answered, then the requests
  // answered again with their last recorded reply, those asked again at once, and those never
  // seen, one a line.
  std::string report() const;

 private:
  struct Reply {
    std::vector<std::pair<Micros, std::uint8_t>> bytes;  // delay after the request, value
    bool asked_again = false;                            // the request came right after the same request
  };
  struct Replies {
    std::vector<Reply> recorded;
    std::size_t next = 0;
  };
  // A request's opcode and parameters, at most three bytes, packed: the same request, the
  // same key.
  using Key = std::uint32_t;
  static Key key_of(const Request& request);
  static constexpr Key kNoRequest = ~Key{0};  // no key of three bytes or fewer

  void learn(const RecordedLine& recording);
  static void count(std::vector<Tally>& tallies, const std::vector<std::uint8_t>& request);

  std::map<Key, Replies> replies_;
  FrameParser parser_;
  Ecu::Listener listener_;
  std::size_t recorded_requests_ = 0;
  std::size_t answered_ = 0;
  std::vector<Tally> repeated_, asked_again_, unseen_;
  Key last_asked_ = kNoRequest;  // the key of the request that came last in the replay
};

}  // namespace ecusim
