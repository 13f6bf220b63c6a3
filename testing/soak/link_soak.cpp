#include "soak/link_soak.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <map>
#include <span>

#include "configurator/file_configurazione.h"
#include "configurator/inserisci_nome.h"
#include "configurator/protocollo.h"
#include "configurator/solka.h"
#include "configurator/visualizzazione.h"
#include "cost.h"
#include "ecusim/trace.h"
#include "harness/rig.h"
#include "messages/catalogo.h"
#include "platform/dosfiles.h"
#include "platform/program.h"
#include "platform/uart8250.h"

namespace soak {

namespace {

using Bytes = std::vector<std::uint8_t>;
using ecusim::Exchange;
using ecusim::FaultKind;

constexpr platform::Micros kSecond = 1'000'000;
// Far more virtual time than any transaction needs, even one that meets 21 dead waits
// after a long run of busy replies.
constexpr platform::Micros kWatchdog = 3600 * kSecond;
// The technician's key that dismisses the time-out screen of a dead line: later than the
// longest live session and the 21 waits of 128 ms after it, so that it cannot cut a
// transaction short.
constexpr platform::Micros kDismissAfter = 60 * kSecond;
constexpr int kLongestLiveSession = 300;
constexpr std::uint8_t kDismissKey = 'x';
constexpr char kSaveName[] = "SOAK.ZEL";
constexpr int kShownAtMost = 50;  // undetectable cases listed in full
// A pause this long between two requests lets every byte of the replies before arrive, and
// the next attempt empties the receive buffer of them.
constexpr platform::Micros kSettle = 60'000;

// The engine keeps these data bytes itself: a write there does not stay.
constexpr std::uint8_t kEngineBytes[] = {122, 168, 197};

constexpr std::uint8_t kTransmitterEmpty = 0x40;  // LSR: holding register and shifter both empty

struct Hang {};

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {  // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint64_t below(std::uint64_t n) { return next() % n; }
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  bool chance(double p) { return uniform() < p; }

 private:
  std::uint64_t state_;
};

harness::Options rig_options() {
  harness::Options options;
  options.com = {harness::Wiring::kEcuModel, harness::Wiring::kNothing};
  return options;
}

// The faults at one rate each, so that `share` of the replies carry at least one.
ecusim::FaultPlan spoiling(const std::vector<FaultKind>& kinds, double share, std::uint64_t seed) {
  ecusim::FaultPlan plan;
  plan.seed = seed;
  if (share <= 0 || kinds.empty()) return plan;
  const double each = 1.0 - std::pow(1.0 - share, 1.0 / static_cast<double>(kinds.size()));
  for (FaultKind kind : kinds) {
    ecusim::FaultRule rule;
    rule.kind = kind;
    rule.rate = each;
    plan.rules.push_back(rule);
  }
  return plan;
}

ecusim::FaultPlan dead_line() {
  ecusim::FaultPlan plan;
  ecusim::FaultRule rule;
  rule.kind = FaultKind::kSilent;
  rule.rate = 1.0;
  plan.rules.push_back(rule);
  return plan;
}

bool spoilt(const ecusim::FaultDecision& f) {
  return f.busy || f.wrong_status || f.bad_checksum || f.flipped_bit || f.lost_byte || f.stray_byte;
}

Fault fault_class(const ecusim::FaultDecision& f) {
  if (f.busy) return Fault::kBusy;  // a busy reply is never spoilt further
  const int n = f.wrong_status + f.bad_checksum + f.flipped_bit + f.lost_byte + f.stray_byte;
  if (n > 1) return Fault::kSeveral;
  if (f.wrong_status) return Fault::kWrongStatus;
  if (f.bad_checksum) return Fault::kBadChecksum;
  if (f.flipped_bit) return Fault::kFlippedBit;
  if (f.lost_byte) return Fault::kLostByte;
  return Fault::kExtraByte;
}

// A spoilt reply whose first bytes, as many as the honest reply has, differ from it and
// still form a valid reply: status 130 and a matching sum (or the second 130 of an
// acknowledgement).
bool still_whole(const Exchange& x) {
  const Bytes& honest = x.honest_reply;
  const Bytes& got = x.reply;
  if (honest.size() < 2 || got.size() < honest.size() || honest.front() != ecusim::status::kAck) return false;
  if (std::equal(honest.begin(), honest.end(), got.begin())) return false;
  if (got.front() != ecusim::status::kAck) return false;
  const std::span<const std::uint8_t> frame(got.data(), honest.size());
  if (honest.size() == 2) return frame[1] == ecusim::status::kAck;
  return ecusim::checksum(frame.first(frame.size() - 1)) == frame.back();
}

std::string bytes_text(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (std::uint8_t b : bytes) {
    if (!text.empty()) text += ' ';
    text += std::to_string(b);
  }
  return text;
}

std::optional<Bytes> read_file(const char* name) {
  std::FILE* file = platform::dos::open_file(name, "rb");
  if (file == nullptr) return std::nullopt;
  Bytes content;
  int c = 0;
  while ((c = std::fgetc(file)) != EOF) content.push_back(static_cast<std::uint8_t>(c));
  std::fclose(file);
  return content;
}

class Soak {
 public:
  explicit Soak(const Options& options)
      : options_(options), random_(options.seed), rig_(rig_options()), ecu_(rig_.ecu()) {
    ecu_.watch([this](const Exchange& x) { watched(x); });
  }

  Figures run() {
    if (rig_.run([] {
          MostraConnessione();
          AvviaLinea();
          Connessione();
        })) {
      violation("the connection with the ECU failed");
      return figures_;
    }
    normal_faults();
    std::array<std::uint64_t, kKinds> left{};
    left.fill(options_.per_kind);
    std::uint64_t total = options_.per_kind * kKinds;
    const platform::Micros start = rig_.now();
    try {
      while (total > 0) {
        // A kind at random, each in proportion to what it has left.
        std::uint64_t pick = random_.below(total);
        int k = 0;
        while (pick >= left[k]) pick -= left[k++];
        const std::uint64_t done = transaction(static_cast<Kind>(k), left[k]);
        left[k] -= done;
        total -= done;
      }
    } catch (const Hang&) {
      violation("did not end within an hour of virtual time");
    } catch (const platform::ProgramEnded& ended) {
      violation("ended the program with status " + std::to_string(ended.status));
    } catch (const std::exception& e) {
      violation(std::string("stopped: ") + e.what());  // a key read that nobody would give
    }
    figures_.virtual_seconds = static_cast<double>(rig_.now() - start) / kSecond;
    ecu_.watch(nullptr);
    return figures_;
  }

 private:
  // One transaction of `kind` (a live session of up to `left` frames); returns how many of
  // the kind's transactions it made.
  std::uint64_t transaction(Kind kind, std::uint64_t left) {
    ++serial_;
    kind_ = kind;
    dead_ = random_.chance(options_.dead_rate);
    ecu_.clear_log();
    shifted_.clear();
    live_ = {};
    dies_after_.reset();
    if (dead_) {
      ++figures_.dead_lines;
      // A save or a live session loses the line somewhere along the way, the others at once.
      if (kind == Kind::kSaveBlock) dies_after_ = random_.below(DATO_BLOCCO_LUNGHEZZA);
      if (kind == Kind::kLiveFrame) dies_after_ = random_.below(kLongestLiveSession);
      if (!dies_after_) ecu_.model().set_faults(dead_line());
      rig_.keys().at(rig_.now() + kDismissAfter, kDismissKey);
    }
    const platform::VirtualClock::EventId watchdog = rig_.clock().after(kWatchdog, [] { throw Hang{}; });

    std::uint64_t made = 1;
    switch (kind) {
      case Kind::kSettingRead:
        setting_read();
        break;
      case Kind::kSettingWrite:
        setting_write();
        break;
      case Kind::kDataRead:
        data_read();
        break;
      case Kind::kDataWrite:
        data_write();
        break;
      case Kind::kCommand:
        command();
        break;
      case Kind::kLiveFrame:
        made = live_session(left);
        break;
      case Kind::kSaveBlock:
        made = save();
        break;
    }

    rig_.clock().cancel(watchdog);
    made = std::min(made, left);
    account(made);
    if (dead_) {
      normal_faults();
      // A live view that ended by itself, without the time-out screen, left the key.
      while (!rig_.keys().empty()) rig_.keys().take();
    }
    return made;
  }

  // --- the kinds ---------------------------------------------------------------------

  void setting_read() {
    const auto n = static_cast<std::uint8_t>(random_.below(ecusim::kSettingCount));
    const std::int16_t r = settled(ValoreSettaggio(n));
    same_request({ecusim::opcode::kReadSetting, n});
    if (ended(r)) return;
    took(ecu_.exchanges().size() - 1);
    check_value(ecu_.exchanges().size() - 1, recived_byte, ecu_.model().view().setting(n),
                "setting " + std::to_string(n));
  }

  void data_read() {
    const auto a = static_cast<std::uint8_t>(random_.below(ecusim::kDataSize));
    const std::int16_t r = settled(RiceviDato(a));
    same_request({ecusim::opcode::kReadData, a});
    if (ended(r)) return;
    took(ecu_.exchanges().size() - 1);
    check_value(ecu_.exchanges().size() - 1, recived_byte, ecu_.model().view().data(a),
                "data " + std::to_string(a));
  }

  void setting_write() {
    // Settings 8 (the erase), 17 and 18 keep nothing.
    std::uint8_t n = 0;
    do {
      n = static_cast<std::uint8_t>(random_.below(ecusim::kSettingCount));
    } while (n == ecusim::setting::kEraseEeprom || n == 17 || n == 18);
    const auto v = static_cast<std::uint8_t>(random_.below(256));
    const std::int16_t r = settled(MandaValoreSettaggio(v, n));
    same_request({ecusim::opcode::kWriteSetting, n, v});
    if (ended(r)) return;
    carried_out("setting " + std::to_string(n) + " = " + std::to_string(v));
    if (ecu_.model().view().setting(n) != v)
      violation("setting " + std::to_string(n) + " does not hold the value written");
  }

  void data_write() {
    std::uint8_t a = 0;
    do {
      a = static_cast<std::uint8_t>(random_.below(ecusim::kDataSize));
    } while (std::find(std::begin(kEngineBytes), std::end(kEngineBytes), a) != std::end(kEngineBytes));
    const auto v = static_cast<std::uint8_t>(random_.below(256));
    const std::int16_t r = settled(SendDato(v, a));
    same_request({ecusim::opcode::kWriteData, a, v});
    if (ended(r)) return;
    carried_out("data " + std::to_string(a) + " = " + std::to_string(v));
    if (ecu_.model().view().data(a) != v)
      violation("data " + std::to_string(a) + " does not hold the value written");
  }

  void command() {
    const int which = static_cast<int>(random_.below(3));
    std::int16_t r = 0;
    if (which == 2) {
      r = settled(MandaComandoGenerale(OP_FINE_FILE, 0, 0, 0));
      same_request({ecusim::opcode::kConfigurationLoaded});
    } else {
      const auto parameter = static_cast<std::uint8_t>(which == 0 ? GRUPPO_INIZIO : GRUPPO_FINE);
      r = settled(MandaComandoGenerale(OP_GRUPPO_SCRITTURE, 1, parameter, 0));
      same_request({ecusim::opcode::kGroup, parameter});
    }
    if (ended(r)) return;
    carried_out("command " + std::to_string(which));
    if (which == 0 && !ecu_.model().group_open()) violation("command 12/1 left no group open");
    if (which == 1 && ecu_.model().group_open()) violation("command 12/0 left the group open");
  }

  std::uint64_t live_session(std::uint64_t left) {
    live_.active = true;
    ++figures_.kinds[static_cast<int>(Kind::kLiveFrame)].sessions;
    if (!dead_) live_.target = std::min<std::uint64_t>(left, 1 + random_.below(kLongestLiveSession));
    VisualizzazioneParametri();
    request_through();
    live_.active = false;
    // The key ends the view in the middle of a frame, whose rest is still on its way. The
    // next transaction needs another of the technician's keys: by then the line is silent.
    rig_.clock().advance_by(kSettle);
    auto& f = figures_.kinds[static_cast<int>(Kind::kLiveFrame)];
    f.succeeded += live_.drawn;
    if (dead_) {
      ++f.timed_out;
      // The view ends by itself after the waits of its frames, leaving the key, or on the
      // time-out screen of the setting read of a frame, which takes it.
      const char* message = testi->errore_timeout;
      const bool screen = rig_.text_at(12, 12, static_cast<int>(std::strlen(message))) == message;
      if (screen == !rig_.keys().empty()) violation("a dead line ended the live view the wrong way");
    } else if (!rig_.keys().empty() || live_.asked != live_.target) {
      violation("the live view did not end on the key pressed after " + std::to_string(live_.target) +
                " frames");
    }
    return std::max<std::uint64_t>(live_.asked, 1);
  }

  // One save; returns the reads it made (one per address it reached).
  std::uint64_t save() {
    std::strcpy(nome, kSaveName);
    const std::optional<Bytes> before = read_file(kSaveName);
    const std::int16_t r = settled(RiempiFile());
    const std::optional<Bytes> after = read_file(kSaveName);
    ++figures_.kinds[static_cast<int>(Kind::kSaveBlock)].sessions;
    // The byte of each address is the one of the last read of it, the read the save took.
    std::map<std::uint8_t, std::size_t> last;
    const auto& xs = ecu_.exchanges();
    for (std::size_t i = 0; i < xs.size(); ++i) {
      const auto& q = xs[i].request;
      if (q.opcode != ecusim::opcode::kReadData || q.args.size() != 1) {
        violation("a save sent something else than data reads");
        return 1;
      }
      last[q.args[0]] = i;
    }
    // The reads that succeeded, and the one that failed.
    figures_.kinds[static_cast<int>(Kind::kSaveBlock)].succeeded +=
        last.size() - (r == FILE_RIUSCITO ? 0 : 1);
    if (r == FILE_ERRORE_DISCO) {
      violation("the save could not write its file");
      return last.size();
    }
    if (r != FILE_RIUSCITO) {
      if (after != before) violation("a failed save changed the file");
      ended(1);
      return last.size();
    }
    if (dead_) violation("a save succeeded on a dead line");
    if (!after || after->size() != LUNGHEZZA_FILE_CONFIGURAZIONE) {
      violation("the saved file is not " + std::to_string(LUNGHEZZA_FILE_CONFIGURAZIONE) + " bytes");
      return last.size();
    }
    for (int n = 0; n < DATO_BLOCCO_LUNGHEZZA; ++n) {
      const auto a = static_cast<std::uint8_t>(DATO_BLOCCO_INIZIO + n);
      if (!last.contains(a)) {
        violation("the save did not read address " + std::to_string(a));
        continue;
      }
      const std::size_t i = last[a];
      took(i);
      check_value(i, (*after)[static_cast<std::size_t>(n)], xs[i].honest_reply.at(1),
                  "saved data " + std::to_string(a));
    }
    if ((*after)[DATO_BLOCCO_LUNGHEZZA] != '\n' || (*after)[DATO_BLOCCO_LUNGHEZZA + 1] != '\n')
      violation("the saved file does not end in two line feeds");
    return last.size();
  }

  // --- what the ECU sees -----------------------------------------------------------------

  void watched(const Exchange& x) {
    if (dies_after_ && !dead_since_) {
      const bool counts = kind_ == Kind::kSaveBlock ? x.request.opcode == ecusim::opcode::kReadData
                                                    : x.request.opcode == ecusim::opcode::kLiveFrame;
      if (counts && (*dies_after_)-- == 0) {
        ecu_.model().set_faults(dead_line());
        dead_since_ = ecu_.exchanges().size();
      }
    }
    // A byte the configurator did not read arrives after it has emptied its receive buffer
    // for the next attempt, and stands in front of the next reply. Each attempt made at once
    // after it reads one byte early and leaves the last byte of its own reply in turn, so
    // the shift lasts until a pause lets the line fall silent.
    if (x.request.at - last_request_at_ > kSettle) unread_ = false;
    last_request_at_ = x.request.at;
    shifted_.push_back(unread_);
    if (x.reply.size() > x.honest_reply.size()) unread_ = true;
    if (live_.active) live_exchange(x);
  }

  void live_exchange(const Exchange& x) {
    const bool frame = x.request.opcode == ecusim::opcode::kLiveFrame;
    if (frame) {
      ++live_.asked;
      live_.frame = ecu_.exchanges().size() - 1;
      if (live_.target && live_.asked == live_.target) rig_.keys().press(kDismissKey);
    } else if (live_.after_frame && x.request.opcode == ecusim::opcode::kReadSetting &&
               x.request.args == Bytes{SET_TIPO_SONDA}) {
      // The view reads the sensor type only to draw a frame it took: check what it took.
      ++live_.drawn;
      took(live_.frame);
      const Bytes& honest = ecu_.exchanges()[live_.frame].honest_reply;
      for (std::size_t i = 0; i + 2 < honest.size(); ++i) {
        if (buffer_dati_v[i] != honest[i + 1]) {
          check_value(live_.frame, buffer_dati_v[i], honest[i + 1], "live value " + std::to_string(i));
          break;
        }
      }
    }
    live_.after_frame = frame;
  }

  // --- the rules -------------------------------------------------------------------------

  // Every attempt of a transaction sends the same request.
  void same_request(const Bytes& expected) {
    for (const Exchange& x : ecu_.exchanges()) {
      Bytes sent{x.request.opcode};
      sent.insert(sent.end(), x.request.args.begin(), x.request.args.end());
      if (sent != expected) {
        violation("an attempt sent " + bytes_text(sent) + " instead of " + bytes_text(expected));
        return;
      }
    }
  }

  // True when the transaction failed; a failure is right only on a dead line, and then it
  // shows the time-out screen, which the technician's key dismissed.
  bool ended(std::int16_t result) {
    auto& f = figures_.kinds[static_cast<int>(kind_)];
    if (result == 0) {
      if (dead_ && !dies_after_) violation("succeeded on a dead line");
      ++f.succeeded;
      return false;
    }
    if (!dead_) {
      violation("failed while the ECU was answering");
      return true;
    }
    ++f.timed_out;
    const char* message = testi->errore_timeout;
    if (rig_.text_at(12, 12, static_cast<int>(std::strlen(message))) != message || !rig_.keys().empty())
      violation("a dead line did not end on the time-out screen");
    const std::size_t since = dead_since_.value_or(0);
    const std::size_t silent = ecu_.exchanges().size() - since;
    if (silent > MAX_TIMEOUT + 1 || (!dies_after_ && silent != MAX_TIMEOUT + 1))
      violation("asked " + std::to_string(silent) + " times on a dead line");
    return true;
  }

  // A write or command that reported success was carried out at least once.
  void carried_out(const std::string& what) {
    took(ecu_.exchanges().size() - 1);
    std::uint64_t done = 0;
    for (const Exchange& x : ecu_.exchanges()) done += !x.faults.silent && !x.faults.busy;
    if (done == 0) violation(what + " reported success but never reached the ECU");
    if (done > 1) figures_.kinds[static_cast<int>(kind_)].duplicates += done - 1;
  }

  // A byte left over from an earlier reply may have stood in front of exchange `index`'s.
  bool leftover_before(std::size_t index) const { return shifted_.at(index); }

  // The configurator took the reply of exchange `index` as whole: it must be, as far as the
  // bytes it reads go, unless a byte left over from the reply before stood in front of it.
  void took(std::size_t index) {
    if (index >= ecu_.exchanges().size()) {
      violation("reported success with no request at the ECU");
      return;
    }
    const Exchange& x = ecu_.exchanges()[index];
    const Bytes& honest = x.honest_reply;
    const bool as_meant =
        x.reply.size() >= honest.size() && std::equal(honest.begin(), honest.end(), x.reply.begin());
    if (as_meant || still_whole(x) || leftover_before(index)) return;
    violation("took the spoilt reply " + bytes_text(x.reply) + " (meant " + bytes_text(honest) + ")");
  }

  // A value the configurator took from the reply of exchange `index`, against the ECU's.
  void check_value(std::size_t index, std::uint8_t taken, std::uint8_t truth, const std::string& what) {
    if (taken == truth || index >= ecu_.exchanges().size()) return;  // took() reports a missing request
    const Exchange& x = ecu_.exchanges()[index];
    const bool leftover = leftover_before(index);
    const auto& f = x.faults;
    const int byte_faults = f.wrong_status + f.bad_checksum + f.flipped_bit;
    const bool misaligned = f.lost_byte || f.stray_byte || leftover;
    const std::string text = what + " taken as " + std::to_string(taken) + ", the ECU holds " +
                             std::to_string(truth) + "; reply " + bytes_text(x.reply) + ", honest " +
                             bytes_text(x.honest_reply);
    if (!misaligned && byte_faults <= 1) {
      violation("a fault of one byte got through: " + text);
      return;
    }
    ++figures_.kinds[static_cast<int>(kind_)].wrong_accepted;
    const char* cause = f.lost_byte && f.stray_byte ? "a lost and an extra byte"
                        : f.stray_byte              ? "an extra byte"
                        : f.lost_byte               ? "a lost byte"
                        : byte_faults > 1           ? "two faults that compensate in the sum"
                                                    : "a byte left over from an earlier reply";
    if (figures_.undetectable.size() < kShownAtMost)
      figures_.undetectable.push_back("seed " + std::to_string(options_.seed) + ", transaction " +
                                      std::to_string(serial_) + ": " + text + " (" + cause + ")");
  }

  void violation(const std::string& what) {
    figures_.violations.push_back("seed " + std::to_string(options_.seed) + ", transaction " +
                                  std::to_string(serial_) + " (" + kind_name(kind_) + "): " + what);
  }

  // --- bookkeeping -----------------------------------------------------------------------

  void account(std::uint64_t made) {
    auto& f = figures_.kinds[static_cast<int>(kind_)];
    f.transactions += made;
    for (const Exchange& x : ecu_.exchanges()) {
      ++f.requests;
      if (!spoilt(x.faults)) continue;
      ++f.spoilt;
      ++figures_.faults[static_cast<int>(fault_class(x.faults))];
      figures_.still_whole += still_whole(x);
    }
    if (options_.show && *options_.show == serial_) show();
    dead_since_.reset();
  }

  void show() {
    std::string& out = figures_.shown;
    for (const Exchange& x : ecu_.exchanges()) {
      out += ecusim::trace_line(x.request.at, ecusim::Direction::kToEcu, ecusim::request_bytes(x.request),
                                x.meaning) +
             "\n";
      out += ecusim::trace_line(x.request.at, ecusim::Direction::kFromEcu, x.reply, "") + "\n";
      if (x.reply != x.honest_reply)
        out +=
            ecusim::trace_line(x.request.at, ecusim::Direction::kFromEcu, x.honest_reply, "(honest)") + "\n";
    }
  }

  // A transaction may end on a reply taken from bytes left over from an earlier one while
  // its own request is still leaving the UART. Its checks, and the next transaction, wait
  // until that request is through, so that the ECU has seen every request of the
  // transaction.
  void request_through() {
    platform::Uart8250* uart = rig_.machine().uart(0);
    while ((uart->peek_lsr() & kTransmitterEmpty) == 0 && rig_.clock().run_next()) {
    }
    rig_.clock().advance_by(1);  // the last bit's arrival at the far end
  }
  std::int16_t settled(std::int16_t result) {
    request_through();
    return result;
  }

  void normal_faults() {
    ecu_.model().set_faults(spoiling(options_.faults, options_.fault_rate, random_.next()));
  }

  Options options_;
  Random random_;
  harness::Rig rig_;
  ecusim::InProcessEcu& ecu_;
  Figures figures_;

  std::uint64_t serial_ = 0;
  Kind kind_ = Kind::kSettingRead;
  bool dead_ = false;
  std::optional<std::uint64_t> dies_after_;  // the line dies after this many more reads or frames
  std::optional<std::size_t> dead_since_;    // the first exchange on the dead line
  // Whether a reply since the line was last silent left a byte unread, the exchanges'
  // request times, and for each exchange of the transaction whether a byte left over may
  // have stood in front of its reply.
  bool unread_ = false;
  platform::Micros last_request_at_ = 0;
  std::vector<bool> shifted_;

  struct Live {
    bool active = false;
    std::uint64_t target = 0;  // frames to ask for before the key; 0 none
    std::uint64_t asked = 0;
    std::uint64_t drawn = 0;
    std::size_t frame = 0;  // the last live exchange
    bool after_frame = false;
  } live_;
};

}  // namespace

const char* kind_name(Kind kind) {
  switch (kind) {
    case Kind::kSettingRead:
      return "setting read";
    case Kind::kSettingWrite:
      return "setting write";
    case Kind::kDataRead:
      return "data read";
    case Kind::kDataWrite:
      return "data write";
    case Kind::kCommand:
      return "command 12/13";
    case Kind::kLiveFrame:
      return "live frame";
    case Kind::kSaveBlock:
      return "save block";
  }
  return "?";
}

const char* fault_name(Fault fault) {
  switch (fault) {
    case Fault::kBusy:
      return "busy";
    case Fault::kWrongStatus:
      return "wrong status";
    case Fault::kBadChecksum:
      return "bad checksum";
    case Fault::kFlippedBit:
      return "flipped bit";
    case Fault::kLostByte:
      return "lost byte";
    case Fault::kExtraByte:
      return "extra byte";
    case Fault::kSeveral:
      return "several at once";
  }
  return "?";
}

Figures run(const Options& options) { return Soak(options).run(); }

void add(Figures& into, const Figures& from) {
  for (int k = 0; k < kKinds; ++k) {
    KindFigures& a = into.kinds[k];
    const KindFigures& b = from.kinds[k];
    a.transactions += b.transactions;
    a.sessions += b.sessions;
    a.succeeded += b.succeeded;
    a.timed_out += b.timed_out;
    a.requests += b.requests;
    a.spoilt += b.spoilt;
    a.duplicates += b.duplicates;
    a.wrong_accepted += b.wrong_accepted;
  }
  for (int k = 0; k < kFaultClasses; ++k) into.faults[k] += from.faults[k];
  into.still_whole += from.still_whole;
  into.dead_lines += from.dead_lines;
  into.virtual_seconds += from.virtual_seconds;
  into.undetectable.insert(into.undetectable.end(), from.undetectable.begin(), from.undetectable.end());
  into.violations.insert(into.violations.end(), from.violations.begin(), from.violations.end());
  into.shown += from.shown;
}

}  // namespace soak
