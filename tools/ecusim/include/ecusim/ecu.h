#pragma once
// The simulated ECU: request bytes in (each with its arrival time), timed reply bytes out.
//
// Replies, for each accepted request (see FrameParser for what is not accepted):
//   1 identify          -> code, code (the customer code twice)
//   4 read setting      -> 130, value, checksum; a setting number above 21 is not answered
//   5 write setting     -> 130, 130; setting 8 = 1 erases the EEPROM (factory defaults)
//   7 read data         -> 130, value, checksum
//   8 write data        -> 130, 130
//   9 disconnect        -> 130, 130
//  10 probe             -> 130 (one byte: the port search reads just one)
//  11 live frame        -> 130, 7 data bytes (8 with the configurator's own customer code), checksum
//  12 group, parameter  -> 130, 130
//  13 configuration in  -> 130, 130
// The port search sends the byte 10 twice. The ECU takes the two bytes as one request (the
// opcode and its checksum, like every request without parameters) and answers it once:
// answering each 10 would leave a stray 130 in the PC's receiver.
//
// Groups of writes (command 12): 12 with parameter 1 opens a group; the writes that follow
// are held and read back as written, but the engine keeps running on the old values until
// 12 with parameter 0 commits them all together. A second 12/1 keeps the group open. A
// disconnection commits an open group (the session ended cleanly and the PC showed those
// values); an identification request discards it (a new session: the PC that opened it is
// gone), as does an erase. Command 13 (a whole configuration file has been written) makes
// the ECU forget its learnt values and learn them again with the new configuration, when the
// group is committed (at once outside a group). An ECU that does not learn (EcuConfig::learns)
// keeps every byte of its memory as written.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ecusim/engine.h"
#include "ecusim/faults.h"
#include "ecusim/frame_parser.h"
#include "ecusim/memory.h"
#include "ecusim/protocol.h"

namespace ecusim {

constexpr std::uint8_t kOwnCustomerCode = 0x5A;
constexpr std::uint8_t kUniversalCustomerCode = 0xE7;

struct LineTiming {
  // Off, reply bytes leave together after the reaction time (the in-process line and a
  // real UART pace them). On, the ECU behaves as on a real line: a reply starts no earlier
  // than the request would have ended on the wire, and each byte is complete one byte time
  // after the one before. The opcode's arrival counts as the start of the request on the
  // wire: a pty hands the bytes over as soon as the PC writes them.
  bool paced = false;
  Micros byte_time = 2084;  // 10 bits at 4800 baud
  Micros reaction = 300;    // end of the request to the first reply byte
};

struct EcuConfig {
  std::uint8_t customer_code = kOwnCustomerCode;
  std::uint8_t own_code = kOwnCustomerCode;  // the code whose live frame carries the TPS indicator
  LineTiming timing;
  Micros silence_limit = 5000;  // a partial request followed by this much silence is dropped
  FaultPlan faults;
  Micros start = 0;  // when the engine was started
  // Off, the engine runs and the live values move, but the bytes the ECU maintains itself
  // (the default position in use, the full-power threshold in use, the status flags) stay
  // as the memory gave them: an ECU taken from a settings file keeps that file's bytes.
  bool learns = true;
  Micros cycle = Engine::kCycle;  // the length of the engine's drive cycle
};

struct TimedByte {
  Micros at = 0;  // when the byte is complete at the PC's end of the line
  std::uint8_t value = 0;
  bool operator==(const TimedByte&) const = default;
};

// One accepted request and what the ECU did with it.
struct Exchange {
  Request request;
  std::vector<std::uint8_t> reply;         // as sent, faults included
  std::vector<std::uint8_t> honest_reply;  // as the ECU meant it, before the faults
  FaultDecision faults;
  std::string meaning;  // such as "read setting 4 -> 0"
};

class Ecu {
 public:
  struct Listener {
    std::function<void(const Exchange&, const std::vector<TimedByte>&)> exchange;
    std::function<void(const DroppedBytes&)> dropped;
  };

  explicit Ecu(EcuConfig config = {}, Memory memory = Memory{});

  std::vector<TimedByte> receive(std::uint8_t byte, Micros at);

  // The committed memory (what the EEPROM holds), for reading and writing directly.
  Memory& memory() { return memory_; }
  const Memory& memory() const { return memory_; }
  // What a read returns now: the committed memory with the open group's writes on top.
  Memory view() const;
  // The live values at `now` (the engine is run up to then).
  LiveValues live_values(Micros now);
  Phase phase() const { return engine_.phase(); }

  void set_listener(Listener listener) { listener_ = std::move(listener); }
  void set_byte_time(Micros byte_time) { config_.timing.byte_time = byte_time; }
  void set_silence_limit(Micros limit) { parser_.set_silence_limit(limit); }
  // New faults from the next request on (schedules count from it, as 1).
  void set_faults(FaultPlan plan) { faults_.set_plan(std::move(plan)); }
  const EcuConfig& config() const { return config_; }

  bool group_open() const { return group_.has_value(); }
  // True when a request changed the memory since the last mark_saved().
  bool dirty() const { return dirty_; }
  void mark_saved() { dirty_ = false; }

 private:
  struct Write {
    bool is_setting;
    std::size_t index;
    std::uint8_t value;
  };

  Exchange handle(const Request& request);
  std::vector<TimedByte> schedule(const Request& request, const std::vector<std::uint8_t>& reply,
                                  Micros extra_delay);
  void write(const Write& w);
  void commit();
  void erase();

  EcuConfig config_;
  Memory memory_;
  Engine engine_;
  FrameParser parser_;
  FaultInjector faults_;
  Listener listener_;
  std::optional<std::vector<Write>> group_;
  bool relearn_on_commit_ = false;
  bool dirty_ = false;
  Micros line_free_at_ = 0;
};

}  // namespace ecusim
