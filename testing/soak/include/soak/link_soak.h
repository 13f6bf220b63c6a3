#pragma once
// The fault soak of the ECU link. The configurator's own transactions run one after another
// against the ECU model on the virtual clock, while the model spoils a share of its replies
// (busy, wrong status, bad checksum, one flipped bit, a lost byte, an extra byte) and, now and
// then, goes dead for a whole transaction as a pulled cable would. Each transaction is then
// held to what the link promises:
// - it ends (a watchdog on the virtual clock reports a transaction that does not);
// - a read that reports success holds the value the ECU holds, unless the reply it took was
//   misaligned (a lost or an extra byte, also one left over from the reply before) or carried
//   two faults that compensate in the 8-bit sum: those are counted and listed, not hidden;
// - a write or command that reports success reached the ECU with the right bytes and took
//   effect; writes carried out more than once (a retry after a spoilt acknowledgement) are
//   counted;
// - every spoilt reply is followed by the same request again, or the transaction ends on the
//   time-out screen; a transaction fails only on a dead line, and then with that screen;
// - a save that fails leaves the file it would have replaced as it was.
//
// Kinds: setting and data reads and writes (ValoreSettaggio, RiceviDato, MandaValoreSettaggio,
// SendDato), commands 12/1, 12/0 and 13 (MandaComandoGenerale), live frames of the live view
// (VisualizzazioneParametri, in sessions of up to 300 frames), and the reads of the 59-address
// block of a save (RiempiFile, into SOAK.ZEL in the current directory).
//
// Everything follows from the seed: the same options give the same transactions, faults and
// figures.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ecusim/faults.h"

namespace soak {

enum class Kind { kSettingRead, kSettingWrite, kDataRead, kDataWrite, kCommand, kLiveFrame, kSaveBlock };
inline constexpr int kKinds = 7;
const char* kind_name(Kind kind);

struct Options {
  std::uint64_t seed = 1;
  // Transactions of each kind; for live frames the frames asked for, for saves the reads of
  // their blocks (59 to a save).
  std::uint64_t per_kind = 100'000;
  double fault_rate = 0.10;  // share of the replies spoilt
  // The faults the model makes, each as likely as the others.
  std::vector<ecusim::FaultKind> faults{ecusim::FaultKind::kBusy,        ecusim::FaultKind::kWrongStatus,
                                        ecusim::FaultKind::kBadChecksum, ecusim::FaultKind::kFlippedBit,
                                        ecusim::FaultKind::kLostByte,    ecusim::FaultKind::kStrayByte};
  double dead_rate = 0.002;  // share of the transactions during which the line goes dead
  // The exchanges of this transaction (counted from 1) are written to `shown`.
  std::optional<std::uint64_t> show;
};

struct KindFigures {
  std::uint64_t transactions = 0;    // saves: the reads of their blocks
  std::uint64_t sessions = 0;        // live views opened, saves made
  std::uint64_t succeeded = 0;       // live frames: frames drawn
  std::uint64_t timed_out = 0;       // ended by a dead line (time-out screen, or the view ended)
  std::uint64_t requests = 0;        // requests the ECU received, retries included
  std::uint64_t spoilt = 0;          // replies with a fault
  std::uint64_t duplicates = 0;      // extra executions of a write or command
  std::uint64_t wrong_accepted = 0;  // values taken that differ from the ECU's
};

// The faults the model made, by the fault in the reply.
enum class Fault { kBusy, kWrongStatus, kBadChecksum, kFlippedBit, kLostByte, kExtraByte, kSeveral };
inline constexpr int kFaultClasses = 7;
const char* fault_name(Fault fault);

struct Figures {
  std::array<KindFigures, kKinds> kinds{};
  std::array<std::uint64_t, kFaultClasses> faults{};
  // Spoilt replies that still form a whole, valid reply of their request's length: no
  // checksum of one byte can tell them from an honest one.
  std::uint64_t still_whole = 0;
  std::uint64_t dead_lines = 0;
  double virtual_seconds = 0;
  std::vector<std::string> undetectable;  // every wrong value taken, and its cause
  std::vector<std::string> violations;    // every rule broken, with the transaction's number
  std::string shown;                      // the exchanges of Options::show
};

// Runs the soak in the current directory (a save writes SOAK.ZEL there).
Figures run(const Options& options);
// Adds the figures of another run (sums, and the lists one after the other).
void add(Figures& into, const Figures& from);

}  // namespace soak
