#pragma once
// What a serial port's device sent back to what the port sent it, for telling the user why no
// ECU was found there: nothing at all, only the port's own bytes again (an echo: a loopback
// plug, a terminal device echoing its input), or other bytes (noise, a device at another
// speed). Not thread-safe: the UART keeps it under its own lock.
#include <cstddef>
#include <cstdint>
#include <deque>

namespace platform {

class LineWitness {
 public:
  enum class Verdict { not_asked, nothing, echo, noise };

  void sent(std::uint8_t byte);
  void received(std::uint8_t byte);

  // not_asked while the port has sent nothing.
  Verdict verdict() const;
  // The bytes received that were not an echo of the port's own.
  std::uint64_t foreign_bytes() const { return foreign_; }

 private:
  // The bytes sent and not yet seen coming back, oldest first; an echo brings them back in
  // order. Bounded: a device that echoes brings each back within a few bytes.
  static constexpr std::size_t kAwaitedEchoes = 64;
  std::deque<std::uint8_t> awaited_;
  std::uint64_t sent_ = 0;
  std::uint64_t echoed_ = 0;
  std::uint64_t foreign_ = 0;
};

}  // namespace platform
