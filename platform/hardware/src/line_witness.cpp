/*
 * Matches received bytes, in order, against those sent to tell echo from noise or silence.
 */
#include "platform/line_witness.h"

namespace platform {

void LineWitness::sent(std::uint8_t byte) {
  ++sent_;
  if (awaited_.size() == kAwaitedEchoes) awaited_.pop_front();
  awaited_.push_back(byte);
}

void LineWitness::received(std::uint8_t byte) {
  if (!awaited_.empty() && awaited_.front() == byte) {
    awaited_.pop_front();
    ++echoed_;
  } else {
    // The front byte stays awaited, so its echo can still match after a stray.
    ++foreign_;
  }
}

LineWitness::Verdict LineWitness::verdict() const {
  if (sent_ == 0) return Verdict::not_asked;
  // One unmatched byte outweighs any number of echoes.
  if (foreign_ > 0) return Verdict::noise;
  return echoed_ > 0 ? Verdict::echo : Verdict::nothing;
}

}  // namespace platform
