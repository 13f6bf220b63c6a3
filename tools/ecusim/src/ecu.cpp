/*
 * Answers the PC byte by byte as the ECU would: a received byte goes to the frame parser, and each
 * request it completes is carried out and turned into reply bytes with their times. The engine is
 * moved on to the request's arrival before the request is handled, so both work on the same memory
 * at the same moment. While a group is open, writes queue in it; setting and data reads see them
 * laid over the memory, and the live frame does not. Closing the group or disconnecting commits
 * the queue, whereas a new identify or an erase throws it away.
 */
#include "ecusim/ecu.h"

#include <algorithm>
#include <cstdio>

namespace ecusim {

namespace {

// The sum is taken before the byte is appended, so it covers only what precedes it: {130, 200}
// gives 330 modulo 256, and 74 is appended.
std::vector<std::uint8_t> with_checksum(std::vector<std::uint8_t> bytes) {
  bytes.push_back(checksum(bytes));
  return bytes;
}

// The checksum of a single byte is that byte, so a lone status goes out twice. The identify and
// busy replies are built the same way.
const std::vector<std::uint8_t> kAcknowledge{status::kAck, status::kAck};

std::string num(unsigned v) { return std::to_string(v); }

std::string hex(std::uint8_t v) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", v);
  return text;
}

}  // namespace

// The later initialisers read config_, as the parameter has been moved from by then. Members are
// initialised in declaration order, so config_ must stay declared ahead of them.
Ecu::Ecu(EcuConfig config, Memory memory)
    : config_(std::move(config)),
      memory_(std::move(memory)),
      engine_(config_.start, config_.learns, config_.cycle),
      parser_(config_.silence_limit),
      faults_(config_.faults) {}

// One byte can yield several events, for instance when dropped bytes are looked at again, so their
// replies are gathered in order. The listener hears of an exchange before the caller gets its
// bytes.
std::vector<TimedByte> Ecu::receive(std::uint8_t byte, Micros at) {
  std::vector<TimedByte> out;
  for (ParserEvent& event : parser_.feed(byte, at)) {
    if (auto* dropped = std::get_if<DroppedBytes>(&event)) {
      if (listener_.dropped) listener_.dropped(*dropped);
      continue;
    }
    const Request& request = std::get<Request>(event);
    engine_.advance(request.at, memory_);
    Exchange exchange = handle(request);
    std::vector<TimedByte> timed = schedule(request, exchange.reply, exchange.faults.delay);
    if (listener_.exchange) listener_.exchange(exchange, timed);
    out.insert(out.end(), timed.begin(), timed.end());
  }
  return out;
}

// Moves the engine on to `now`, so this is more than a plain query.
LiveValues Ecu::live_values(Micros now) {
  engine_.advance(now, memory_);
  return engine_.live(memory_);
}

Exchange Ecu::handle(const Request& r) {
  Exchange x{r, {}, {}, faults_.next(r.opcode), {}};
  const auto arg = [&](std::size_t i) { return r.args.at(i); };

  // Silent wins when both faults are set. Returning here leaves the memory and any open group
  // untouched.
  if (x.faults.silent || x.faults.busy) {
    // The request is not carried out: not heard at all, or refused as busy.
    x.meaning = x.faults.silent ? "no reply (silent)" : "busy";
    if (!x.faults.silent) x.reply = {status::kBusy, status::kBusy};
    x.honest_reply = x.reply;
    return x;
  }

  switch (r.opcode) {
    case opcode::kIdentify:
      // A new session: whatever an earlier PC left open is not going to be closed.
      group_.reset();
      relearn_on_commit_ = false;
      x.reply = {config_.customer_code, config_.customer_code};
      x.meaning = "identify -> " + hex(config_.customer_code);
      break;
    case opcode::kReadSetting:
      if (arg(0) >= kSettingCount) {
        // No such setting: staying silent lets the PC give up after its time-outs, where a
        // wrong status would make it ask again for ever.
        x.meaning = "read setting " + num(arg(0)) + ": no such setting, no reply";
        break;
      }
      x.reply = with_checksum({status::kAck, view().setting(arg(0))});
      x.meaning = "read setting " + num(arg(0)) + " -> " + num(x.reply[1]);
      break;
    case opcode::kWriteSetting:
      x.reply = kAcknowledge;
      x.meaning = "write setting " + num(arg(0)) + " = " + num(arg(1));
      // An erase takes effect at once, even inside a group. Any other value for this setting is
      // stored like an ordinary write.
      if (arg(0) == setting::kEraseEeprom && arg(1) == 1) {
        erase();
        x.meaning += " (EEPROM erased)";
      } else {
        write({true, arg(0), arg(1)});
      }
      break;
    case opcode::kReadData:
      x.reply = with_checksum({status::kAck, view().data(arg(0))});
      x.meaning = "read data " + num(arg(0)) + " -> " + num(x.reply[1]);
      break;
    case opcode::kWriteData:
      x.reply = kAcknowledge;
      x.meaning = "write data " + num(arg(0)) + " = " + num(arg(1));
      write({false, arg(0), arg(1)});
      break;
    case opcode::kDisconnect:
      x.reply = kAcknowledge;
      x.meaning = "disconnect";
      if (group_) {
        commit();
        x.meaning += " (open group committed)";
      }
      break;
    case opcode::kProbe:
      x.reply = {status::kAck};
      x.meaning = "probe";
      break;
    case opcode::kLiveFrame: {
      const LiveValues v = engine_.live(memory_);
      x.reply = {status::kAck, v.speed,    v.lambda,           v.tps,
                 v.min_tps,    v.actuator, v.default_position, v.lambda_state};
      // The extra byte goes in before the checksum so that the sum covers it: the frame is 10
      // bytes long with it and 9 without.
      if (config_.customer_code == config_.own_code) x.reply.push_back(v.tps_state);
      x.reply = with_checksum(std::move(x.reply));
      x.meaning = "live frame";
      break;
    }
    case opcode::kGroup:
      x.reply = kAcknowledge;
      if (arg(0) == 1) {
        // Opening a group that is already open keeps the writes queued so far.
        if (!group_) group_.emplace();
        x.meaning = "open group";
      } else if (arg(0) == 0) {
        // The text is made before commit(), which empties the group and would lose the count.
        x.meaning = group_
                        ? "close group (" + num(static_cast<unsigned>(group_->size())) + " writes committed)"
                        : "close group";
        commit();
      } else {
        x.meaning = "group command " + num(arg(0)) + ": ignored";
      }
      break;
    case opcode::kConfigurationLoaded:
      x.reply = kAcknowledge;
      // Inside a group the new values are not in memory yet, so relearning now would work from the
      // old ones.
      if (group_) {
        relearn_on_commit_ = true;
        x.meaning = "configuration loaded (relearn when the group is committed)";
      } else {
        engine_.relearn(memory_);
        x.meaning = "configuration loaded (relearn)";
      }
      break;
  }
  // Copied before the faults are applied, to keep the reply as it would have been without them.
  x.honest_reply = x.reply;
  FaultInjector::spoil(x.reply, x.faults);
  if (x.faults.any()) {
    for (auto [on, name] : {std::pair{x.faults.wrong_status, "wrong status"},
                            {x.faults.bad_checksum, "bad checksum"},
                            {x.faults.lost_byte, "lost byte"},
                            {x.faults.stray_byte, "stray byte"},
                            {x.faults.delay > 0, "slow"}})
      if (on) x.meaning += std::string(" [") + name + "]";
  }
  return x;
}

// With pacing, a three-byte request whose bytes all arrive at 0 and a byte time of 1000 starts
// from 3000, or later if the line is still busy; after the reaction time and any delay fault, the
// first reply byte lands one byte time further on. Without pacing, all reply bytes share one time.
std::vector<TimedByte> Ecu::schedule(const Request& r, const std::vector<std::uint8_t>& reply, Micros extra) {
  std::vector<TimedByte> out;
  if (reply.empty()) return out;
  const LineTiming& t = config_.timing;
  Micros start = r.at;
  if (t.paced) {
    // The request's bytes may have arrived all at once (a pty does not pace): the reply
    // waits until they would have crossed the wire, and until the line is free.
    const auto length = static_cast<Micros>(1 + r.args.size() + 1);
    start = std::max({start, r.first_at + length * t.byte_time, line_free_at_});
  }
  start += t.reaction + extra;
  for (std::size_t i = 0; i < reply.size(); ++i) {
    Micros at = t.paced ? start + static_cast<Micros>(i + 1) * t.byte_time : start;
    out.push_back({at, reply[i]});
  }
  line_free_at_ = out.back().at;
  return out;
}

// Works on a copy, so a read never commits anything. Writes are applied in order, and the last one
// to an index wins.
Memory Ecu::view() const {
  if (!group_) return memory_;
  Memory v = memory_;
  for (const Write& w : *group_)
    w.is_setting ? v.set_setting(w.index, w.value) : v.set_data(w.index, w.value);
  return v;
}

void Ecu::write(const Write& w) {
  if (group_) {
    group_->push_back(w);
    return;
  }
  w.is_setting ? memory_.set_setting(w.index, w.value) : memory_.set_data(w.index, w.value);
  dirty_ = true;
}

// The group must be closed before the loop, or write() would queue each entry again instead of
// storing it. Relearning comes last so that it sees all the new values.
void Ecu::commit() {
  if (!group_) return;
  std::vector<Write> writes = std::move(*group_);
  group_.reset();
  for (const Write& w : writes) write(w);
  if (relearn_on_commit_) engine_.relearn(memory_);
  relearn_on_commit_ = false;
}

// Dropping the group first keeps a later close from writing old values over the fresh defaults.
// Writes that follow go straight to memory until a group is opened again.
void Ecu::erase() {
  group_.reset();
  relearn_on_commit_ = false;
  memory_.erase();
  engine_.relearn(memory_);
  dirty_ = true;
}

}  // namespace ecusim
