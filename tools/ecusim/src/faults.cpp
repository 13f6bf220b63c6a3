/*
 * Decides which requests to a simulated ECU go wrong and damages the replies. parse_fault_rule()
 * turns text into a rule, a plan holds the rules and a seed, next() is asked once per request, and
 * its decision goes to spoil() together with the reply. Silence, busy answers and delays are only
 * reported in the decision, as spoil() does not act on them. The random numbers come from the
 * seed, so the same plan and requests give the same faults.
 */
#include "ecusim/faults.h"

#include <charconv>
#include <stdexcept>

namespace ecusim {

namespace {

// Used for lookup in both directions. A new kind also needs a case in next() and a place in the
// error text of parse_fault_rule().
constexpr struct {
  FaultKind kind;
  std::string_view name;
} kNames[] = {
    {FaultKind::kSilent, "silent"},
    {FaultKind::kBusy, "busy"},
    {FaultKind::kWrongStatus, "wrong-status"},
    {FaultKind::kBadChecksum, "bad-checksum"},
    {FaultKind::kFlippedBit, "flipped-bit"},
    {FaultKind::kLostByte, "lost-byte"},
    {FaultKind::kStrayByte, "stray-byte"},
    {FaultKind::kSlow, "slow"},
};

[[noreturn]] void bad(std::string_view text, std::string_view why) {
  throw std::invalid_argument("bad fault '" + std::string(text) + "': " + std::string(why));
}

// The whole text must be a number: "12x", " 12" and an empty text are refused. The error quotes
// the complete rule, not just the failing part.
template <typename T>
T number(std::string_view whole, std::string_view text, std::string_view what) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) bad(whole, what);
  return value;
}

}  // namespace

std::string_view fault_name(FaultKind kind) {
  for (const auto& n : kNames)
    if (n.kind == kind) return n.name;
  return "?";
}

// After the name, parts are cut off from the back: opcode, delay, then rate and schedule.
// "slow=0.1@3,7:200#5" delays opcode 5 by 200 ms, on requests 3 and 7 and on a random tenth of the
// others. The parts must keep this order.
FaultRule parse_fault_rule(std::string_view text) {
  FaultRule rule;
  std::string_view rest = text;
  std::size_t name_end = rest.find_first_of("=@:#");
  std::string_view name = rest.substr(0, name_end);
  bool known = false;
  for (const auto& n : kNames) {
    if (n.name == name) {
      rule.kind = n.kind;
      known = true;
    }
  }
  if (!known)
    bad(text,
        "unknown kind (silent, busy, wrong-status, bad-checksum, flipped-bit, lost-byte, stray-byte, slow)");
  // A bare name has no rest; substr() with npos as its start would throw.
  rest = name_end == std::string_view::npos ? std::string_view{} : rest.substr(name_end);

  if (std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    auto opcode =
        number<unsigned>(text, rest.substr(hash + 1), "the opcode must be a whole number from 0 to 255");
    if (opcode > 255) bad(text, "the opcode must be a whole number from 0 to 255");
    rule.opcode = static_cast<std::uint8_t>(opcode);
    rest = rest.substr(0, hash);
  }

  if (std::size_t colon = rest.find(':'); colon != std::string_view::npos) {
    if (rule.kind != FaultKind::kSlow) bad(text, "only slow takes a delay");
    auto ms = number<unsigned>(text, rest.substr(colon + 1), "the delay must be whole milliseconds");
    rule.delay = Micros{ms} * 1000;
    rest = rest.substr(0, colon);
  }
  if (rest.starts_with('=')) {
    std::size_t at = rest.find('@');
    // The second argument is a length: the rate begins after the '=', hence at - 1.
    std::string_view rate = rest.substr(1, at == std::string_view::npos ? std::string_view::npos : at - 1);
    rule.rate = number<double>(text, rate, "the rate must be a number from 0 to 1");
    // Written as a negation so that NaN, which from_chars accepts as "nan", is refused too.
    if (!(rule.rate >= 0.0 && rule.rate <= 1.0)) bad(text, "the rate must be a number from 0 to 1");
    rest = at == std::string_view::npos ? std::string_view{} : rest.substr(at);
  }
  if (rest.starts_with('@')) {
    rest.remove_prefix(1);
    while (true) {
      std::size_t comma = rest.find(',');
      auto n = number<std::uint64_t>(text, rest.substr(0, comma), "request numbers are whole numbers from 1");
      // next() raises its counter before looking at the schedule, so request 0 can never come.
      if (n == 0) bad(text, "request numbers are whole numbers from 1");
      rule.schedule.insert(n);
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
    rest = {};
  }
  if (!rest.empty()) bad(text, "expected KIND=RATE or KIND@N,N,...");
  // A rule with neither would never strike, so "silent" and "silent=0" are errors.
  if (rule.rate == 0.0 && rule.schedule.empty()) bad(text, "give a rate (=R) or a schedule (@N,...)");
  return rule;
}

// The seed is read from plan_ because the parameter has been moved from. This relies on plan_
// being declared before state_.
FaultInjector::FaultInjector(FaultPlan plan) : plan_(std::move(plan)), state_(plan_.seed) {}

// Replaces the whole object: the request count and the random sequence start afresh, so schedules
// count from the change.
void FaultInjector::set_plan(FaultPlan plan) { *this = FaultInjector(std::move(plan)); }

// The SplitMix64 generator. The additions and multiplications are meant to wrap at 64 bits.
std::uint64_t FaultInjector::random() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Takes the top 53 bits, as many as a double holds exactly. The result is at least 0 and below 1,
// so a rate of 1 always hits.
double FaultInjector::uniform() { return static_cast<double>(random() >> 11) * 0x1.0p-53; }

// Call it exactly once per request, since each call advances the count the schedules refer to.
// Several rules may hit the same request, and their effects combine.
FaultDecision FaultInjector::next(std::uint8_t opcode) {
  ++count_;
  FaultDecision d;
  for (const FaultRule& rule : plan_.rules) {
    // A rate draws a number on every request, hit or not, of any opcode, so the sequence
    // depends only on the seed and the number of requests.
    bool hit = rule.schedule.contains(count_);
    if (rule.rate > 0.0 && uniform() < rule.rate) hit = true;
    if (rule.opcode && *rule.opcode != opcode) hit = false;
    if (!hit) continue;
    switch (rule.kind) {
      case FaultKind::kSilent:
        d.silent = true;
        break;
      case FaultKind::kBusy:
        d.busy = true;
        break;
      case FaultKind::kWrongStatus:
        d.wrong_status = true;
        break;
      case FaultKind::kBadChecksum:
        d.bad_checksum = true;
        break;
      case FaultKind::kFlippedBit:
        d.flipped_bit = true;
        break;
      case FaultKind::kLostByte:
        d.lost_byte = true;
        break;
      case FaultKind::kStrayByte:
        d.stray_byte = true;
        break;
      case FaultKind::kSlow:
        // Delays of several matching rules add up, while the other kinds are plain flags.
        d.delay += rule.delay;
        break;
    }
  }
  // One draw serves all three kinds; spoil() takes positions and values from different bits of it.
  if (d.flipped_bit || d.lost_byte || d.stray_byte) d.noise = random();
  return d;
}

// Bytes are altered before the length changes, so front() and back() still mean the status and the
// last byte of the original reply.
void FaultInjector::spoil(std::vector<std::uint8_t>& reply, const FaultDecision& d) {
  if (reply.empty()) return;
  if (d.wrong_status) {
    // A wrong status is neither the original byte nor one of the two statuses the PC knows.
    std::uint8_t original = reply.front();
    // Counting up wraps from 255 to 0. Only three values are excluded, so the loop below ends
    // quickly.
    std::uint8_t wrong = static_cast<std::uint8_t>(original + 1);
    while (wrong == status::kAck || wrong == status::kBusy || wrong == original) ++wrong;
    reply.front() = wrong;
  }
  // Adding 1 always changes the byte, even 255, which becomes 0.
  if (d.bad_checksum) reply.back() = static_cast<std::uint8_t>(reply.back() + 1);
  if (d.flipped_bit) {
    // Any byte of the reply, any of its bits.
    reply[(d.noise >> 48) % reply.size()] ^= static_cast<std::uint8_t>(1u << ((d.noise >> 44) % 8));
  }
  if (d.lost_byte) reply.erase(reply.begin() + static_cast<std::ptrdiff_t>(d.noise % reply.size()));
  if (d.stray_byte) {
    // One more place than there are bytes, so the stray can also follow the last one. It also
    // keeps the divisor above 0 when the lost byte was the only one.
    auto where = static_cast<std::ptrdiff_t>((d.noise >> 8) % (reply.size() + 1));
    reply.insert(reply.begin() + where, static_cast<std::uint8_t>(d.noise >> 32));
  }
}

}  // namespace ecusim
