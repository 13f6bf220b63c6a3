#pragma once
// Faults the ECU can be told to make, each at a rate (a probability per request) or on a
// schedule (the numbers of the requests it hits, counting every accepted request from 1),
// optionally only on the requests of one opcode, reproducible from a seed: the same seed and
// the same requests give the same faults.
//
// - silent: the request is not answered and has no effect (the ECU did not hear it);
// - busy: the reply is 124, 124 and the request has no effect;
// - wrong_status, bad_checksum, flipped_bit, lost_byte, stray_byte, slow: the request takes
//   effect and its reply is spoilt on the way: first byte changed, last byte changed, one
//   bit of one byte inverted (any byte, the status included), one byte left out, one random
//   byte put in, or the reply held back by the fault's delay.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ecusim/protocol.h"

namespace ecusim {

enum class FaultKind {
  kSilent,
  kBusy,
  kWrongStatus,
  kBadChecksum,
  kFlippedBit,
  kLostByte,
  kStrayByte,
  kSlow
};

std::string_view fault_name(FaultKind kind);

struct FaultRule {
  FaultKind kind = FaultKind::kBusy;
  double rate = 0.0;                   // 0..1, per request
  std::set<std::uint64_t> schedule;    // request numbers, from 1
  Micros delay = 40'000;               // slow only: how long the reply is held back
  std::optional<std::uint8_t> opcode;  // only requests with this opcode; none: every request
};

// Parses "KIND=RATE", "KIND@N,N,..." or both ("busy=0.1@3,4"); slow takes ":MS" ("slow=0.2:50");
// "#OP" at the end limits the rule to requests with opcode OP ("silent=1#4"). Throws
// std::invalid_argument with a message naming the fault.
FaultRule parse_fault_rule(std::string_view text);

struct FaultPlan {
  std::vector<FaultRule> rules;
  std::uint64_t seed = 1;
};

// The faults chosen for one request.
struct FaultDecision {
  bool silent = false;
  bool busy = false;
  bool wrong_status = false;
  bool bad_checksum = false;
  bool flipped_bit = false;
  bool lost_byte = false;
  bool stray_byte = false;
  Micros delay = 0;
  std::uint64_t noise = 0;  // which bit flips, where the lost or stray byte goes, and its value
  bool any() const {
    return silent || busy || wrong_status || bad_checksum || flipped_bit || lost_byte || stray_byte || delay;
  }
};

class FaultInjector {
 public:
  explicit FaultInjector(FaultPlan plan = {});
  // Replaces the plan; schedules count the requests from the next one, as 1.
  void set_plan(FaultPlan plan);
  // Decides the faults of the next accepted request, whose opcode is `opcode`.
  FaultDecision next(std::uint8_t opcode);
  // Spoils a reply as `decision` says (busy and silent are handled by the ECU itself).
  static void spoil(std::vector<std::uint8_t>& reply, const FaultDecision& decision);

 private:
  std::uint64_t random();  // splitmix64: the same sequence on every platform
  double uniform();

  FaultPlan plan_;
  std::uint64_t state_;
  std::uint64_t count_ = 0;
};

}  // namespace ecusim
