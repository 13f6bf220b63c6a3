/*
 * Judges the writes an ECU model has carried out against a table of allowed bytes that the
 * constructor fills, one rule per setting and data address. check takes one exchange at a time and
 * keeps the state that links them: the open group, a running load, the last write, an ignition
 * change and a growth of 194. A write goes to load_write while a load runs and otherwise to write,
 * which compares it with the memory as it stood beforehand. Exchanges and key reads must therefore
 * arrive in the order they happened. Breaches are collected as lines of text, and checking goes on
 * after them.
 */
#include "walk/ecu_limits.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>

#include "ecusim/memory.h"
#include "ecusim/protocol.h"

namespace walk {

namespace {

namespace st = ecusim::setting;
namespace ad = ecusim::address;
using Bytes = std::vector<std::uint8_t>;

// The block a configuration file carries, and the byte of it a load leaves alone.
constexpr int kBlockFirst = 162;
constexpr int kBlockLast = 220;
// 59 bytes. The skipped address still has its place in the block, so the offset of an address is
// simply the address minus 162.
constexpr int kBlockSize = kBlockLast - kBlockFirst + 1;
constexpr int kLoadSkips = ad::kDefaultPosition;

constexpr std::uint8_t kMonoBosch = 4;  // TPS type whose counts are kept above the hysteresis
constexpr int kReferenceMargin = 2;     // the references' limit above the larger of the two
constexpr double kLowestCutOffRpm = 1200;
constexpr double kSpeedFactor = 3.9;

// Both ends are included and must lie in 0 to 255, since bitset::set throws beyond that; low above
// high gives an empty set.
std::bitset<256> range(int low, int high) {
  std::bitset<256> b;
  for (int v = low; v <= high; ++v) b.set(static_cast<std::size_t>(v));
  return b;
}

std::bitset<256> only(std::initializer_list<int> values) {
  std::bitset<256> b;
  for (int v : values) b.set(static_cast<std::size_t>(v));
  return b;
}

const std::bitset<256> kAny = range(0, 255);
// A signed actuator position: up to 100 steps either side, bit 7 for the negative side.
const std::bitset<256> kSignedPosition = range(0, 100) | range(128, 228);
const std::bitset<256> kPosition = range(20, 240);  // a position in steps, 20 to 240
const std::bitset<256> kSteps = range(2, 255);      // a stepping time, 2 to 255 ms
const std::bitset<256> kOnOff = only({0, 1});

// The engine-speed constant of an ignition type, in thousands: 5, 6 and 8 cylinders, and 4
// cylinders for the rest (both coil types included).
int speed_thousands(std::uint8_t ignition) {
  // Any unlisted byte, even one outside the valid types, falls to 30, so the result is never 0 and
  // rescaled can divide by it.
  switch (ignition) {
    case 1:
      return 24;
    case 2:
      return 20;
    case 3:
      return 15;
    default:
      return 30;
  }
}

// Multiplies before dividing, in int, so only the final result is truncated. A period of 100 going
// from type 0 to type 2 gives 100 * 20 / 30 = 66; 200 going from type 3 to type 0 gives 400, held
// at 255.
std::uint8_t rescaled(std::uint8_t period, std::uint8_t from, std::uint8_t to) {
  const int v = period * speed_thousands(to) / speed_thousands(from);
  return static_cast<std::uint8_t>(std::min(v, 255));
}

std::string text(bool setting, std::uint8_t index, std::uint8_t value) {
  return std::string(setting ? "setting " : "data ") + std::to_string(index) + " = " + std::to_string(value);
}

// The extension is compared without regard to case. The lambda takes unsigned char because tolower
// is undefined for negative char values.
bool configuration_file(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".zel";
}

}  // namespace

// An entry not assigned here keeps the default Form::kNever, so a write to it is reported. The
// lambdas fill the entries whose bytes are independent of other memory; the other forms leave the
// allowed set empty because write computes their limit from memory and never consults it.
EcuLimits::EcuLimits(std::vector<std::filesystem::path> folders) : folders_(std::move(folders)) {
  auto setting = [this](std::size_t n, std::bitset<256> allowed) { settings_[n] = {Form::kBytes, allowed}; };
  auto data = [this](std::size_t a, std::bitset<256> allowed) { data_[a] = {Form::kBytes, allowed}; };

  // The vehicle configuration.
  setting(st::kIgnitionType, range(0, 5));
  setting(st::kSpeedSignal, kOnOff);
  setting(st::kTpsType, range(0, 5));
  setting(st::kLambdaSensorType, range(0, 5));
  setting(st::kEmulationType, range(0, 2));
  setting(st::kMaxOpening, kAny);
  setting(st::kMinOpening, kAny);
  setting(st::kFullThrottlePosition, kOnOff);
  setting(st::kCutOff, kOnOff);
  // 0 is allowed besides the positions, although it lies below their lowest value of 20.
  setting(st::kFixedDefault, only({0}) | kPosition);
  setting(st::kDrivingType, kOnOff);
  setting(st::kEraseEeprom, only({1}));
  data(216, kAny);  // overlap time in 4 ms: under 4 ms gives 0, only exactly 0 gives 1
  data(ad::kSensorReadDelay, range(1, 255));
  data(ad::kFullThrottleStep, kPosition);
  data_[ad::kFullThrottleTps] = {Form::kTps, {}};
  data_[ad::kCutOffReleaseSpeed] = {Form::kCutOffSpeed, {}};
  data(ad::kCutOffPosition, kPosition);
  data(ad::kIdleTpsHysteresis, range(0, 25));
  data_[ad::kIdleExitTpsHysteresis] = {Form::kRaised, {}};
  data_[ad::kPowerReferenceSpeed] = {Form::kPowerSpeed, {}};

  // The square wave: level times of 1 to 255 steps, the disconnected time in any pair (H, L),
  // 1 to 255 waves before it.
  data(ad::kSquareHigh, range(1, 255));
  data(ad::kSquareLow, range(1, 255));
  data(ad::kSquareOffL, kAny);
  data(ad::kSquareOffH, kAny);
  data(ad::kSquareWaves, range(1, 255));

  // Idle.
  data(ad::kIdleReference, range(26, 255));
  data_[ad::kReferenceLimit] = {Form::kLimit, {}};
  data(ad::kIdleRichStepMs, kSteps);
  data(ad::kIdleLeanStepMs, kSteps);
  data(ad::kIdleAboveDefault, kAny);
  data(ad::kIdleBelowDefault, kAny);
  data(ad::kIdleEntryPosition, kSignedPosition | only({ecusim::kOffsetOff}));
  settings_[st::kFixedIdleMinTps] = {Form::kTps, {}};
  data(ad::kMonoBoschHysteresis, range(0, 128));

  // Cruise.
  data(ad::kCruiseReference, range(26, 255));
  data_[ad::kCruiseReferenceCopy] = {Form::kCopy, {}};
  data(ad::kCruiseRichStepMs, kSteps);
  data(ad::kCruiseLeanStepMs, kSteps);
  data(ad::kRichStepsFirstLean, kAny);
  data(ad::kLeanDelayFirstRichMs, kAny);
  data(ad::kCruiseAboveDefault, kAny);
  data(ad::kCruiseBelowDefault, kAny);
  data(ad::kIdleExitPosition, kSignedPosition | only({ecusim::kOffsetOff}));

  // Maximum power.
  setting(st::kPowerManagement, kOnOff);
  data(ad::kPowerReference, range(25, 92));
  data(ad::kPowerRichStepsFirstLean, kAny);
  data(ad::kPowerLeanTestWait, range(1, 255));
  data(ad::kPowerLeanTestSteps, kAny);
  settings_[st::kFixedPowerThreshold] = {Form::kTps, {}};
  setting(st::kAlwaysFullPower, kOnOff);
  data(ad::kPowerRichStepMs, kSteps);
  data(ad::kPowerLeanStepMs, kSteps);
  data(ad::kPowerLeanStepUnloadMs, kSteps);
  setting(st::kOpenLoopPosition, only({0}) | kPosition);

  // Other configurations.
  setting(st::kLimitAfterIdle, kOnOff);
  data(ad::kStepsAboveDefaultAfterIdle, kAny);
  data(ad::kStepsBelowDefaultEconomy, range(0, 100));
  setting(st::kCutOffWithDeceleration, kOnOff);
  setting(st::kCutOffWithInjectors, kOnOff);
  data(ad::kDecelerationMargin, range(1, 6));
  data_[ad::kLearningBandTps] = {Form::kTps, {}};
  data(ad::kColdSensorPosition, kSignedPosition);
}

// The excuse is noted only while a group is open, and lasts until 12/0 or the end of the session.
// The load is dropped for any key, so writes after it are judged by their own rows again.
void EcuLimits::key_read(bool cut_in) {
  if (cut_in && group_open_) excused_ = true;
  load_.reset();
}

void EcuLimits::found(const std::string& what) { findings_.push_back(what); }

// Runs on a disconnect and also on a new identify, which catches a session that stopped without
// disconnecting. Only the state linking writes is cleared; findings and counters accumulate over
// sessions.
void EcuLimits::end_of_session(const char* how) {
  if (group_open_ && !excused_)
    found(std::string(how) + " with a group of writes still open (12/1 without 12/0)");
  group_open_ = false;
  excused_ = false;
  load_.reset();
  block_written_ = false;
  ignition_.reset();
  raise_.reset();
  last_.reset();
}

void EcuLimits::check(const ecusim::Exchange& x, const ecusim::Memory& before) {
  // Returning before any state changes keeps a request that had no effect from opening a group or
  // using up the chance to start a load.
  if (x.faults.silent || x.faults.busy) return;  // not carried out
  const auto& a = x.request.args;
  const bool opens_group = x.request.opcode == ecusim::opcode::kGroup && a.at(0) == 1;
  // Saved before the flag is overwritten for this request: a load may start only on the request
  // directly after 12/1.
  const bool may_start_load = group_just_opened_;
  group_just_opened_ = opens_group;
  switch (x.request.opcode) {
    case ecusim::opcode::kIdentify:
      end_of_session("a new session began");
      return;
    case ecusim::opcode::kDisconnect:
      end_of_session("the session ended");
      return;
    case ecusim::opcode::kGroup:
      if (a.at(0) == 1) {
        group_open_ = true;
      } else if (a[0] == 0) {
        // Closing the group also forgets the finished block, so command 13 has to come between the
        // last byte of the block and 12/0.
        group_open_ = false;
        excused_ = false;
        block_written_ = false;
      } else {
        found("command 12 with the parameter " + std::to_string(a[0]));
      }
      // Any command 12 separates writes: a load, an ignition change or a repeated write is not
      // recognised across it.
      load_.reset();
      ignition_.reset();
      last_.reset();
      return;
    case ecusim::opcode::kConfigurationLoaded:
      if (!block_written_) found("command 13 without a whole configuration block written before it");
      return;
    case ecusim::opcode::kWriteSetting:
    case ecusim::opcode::kWriteData: {
      const Write w{x.request.opcode == ecusim::opcode::kWriteSetting, a.at(0), a.at(1)};
      ++writes_;
      ++targets_[std::string(w.setting ? "setting " : "data ") + std::to_string(w.index)];
      // Repeats are counted but not judged, because memory already holds the first write's result.
      // With 213 rescaled from 100 to 66, judging the repeat would expect 66 * 20 / 30 = 44; in a
      // load, the repeated address would no longer be the next one.
      if (last_ && *last_ == w) return;  // the same write asked again
      if (!w.setting && w.index == kBlockFirst && may_start_load && !load_) {
        ++loads_;
        load_ = Load{kBlockFirst, configuration_files()};
      }
      if (load_) {
        load_write(w);
      } else {
        write(w, before);
      }
      // Set only after judging, because write still needs the preceding write in last_ for the
      // pair 171, 173.
      last_ = w;
      return;
    }
    default:
      return;  // reads, live frames and the probe change nothing
  }
}

// Follows the block address by address. The first write out of order, or matching no candidate,
// gives one finding and ends the load, after which writes are judged by their rows.
void EcuLimits::load_write(const Write& w) {
  Load& l = *load_;
  if (w.setting || w.index != l.next) {
    found("a load wrote " + text(w.setting, w.index, w.value) + " where it was to write data " +
          std::to_string(l.next));
    load_.reset();
    return;
  }
  // Keeps only the files that agree with every byte so far, so a mixture of two files is caught
  // once no single file fits. The order check above guarantees that the index is within the block.
  std::erase_if(l.files, [&](const Bytes& block) { return block[w.index - kBlockFirst] != w.value; });
  if (l.files.empty()) {
    found("a load wrote " + text(false, w.index, w.value) + ", which no configuration file holds there");
    load_.reset();
    return;
  }
  // Steps over the skipped address: after 167 the next expected is 169.
  l.next = w.index + 1 == kLoadSkips ? w.index + 2 : w.index + 1;
  if (w.index == kBlockLast) {
    block_written_ = true;
    // This destroys the object that l refers to, so nothing may use l afterwards.
    load_.reset();
  }
}

void EcuLimits::write(const Write& w, const ecusim::Memory& before) {
  // An index past the settings borrows slot 0 merely to give the reference something to bind to;
  // the test below rejects the write before the rule is used.
  const Rule& rule = w.setting ? settings_[w.index < ecusim::kSettingCount ? w.index : 0] : data_[w.index];
  // Taken out and cleared at once, so a growth of 194 serves only the next write judged here.
  const auto raise = raise_;
  raise_.reset();
  bool ok = false;
  std::string why;
  if (w.setting && w.index >= ecusim::kSettingCount) {
    why = "no such setting";
  } else {
    switch (rule.form) {
      case Form::kNever:
        why = "no screen writes it";
        break;
      case Form::kBytes:
        ok = rule.allowed.test(w.value);
        break;
      case Form::kTps: {
        const bool mono_bosch = before.setting(st::kTpsType) == kMonoBosch;
        // With a hysteresis of 20, counts up to 235 pass; for other TPS types every byte does.
        ok = !mono_bosch || w.value <= 255 - before.data(ad::kMonoBoschHysteresis);
        if (!ok)
          why = "a mono-Bosch count is kept above the hysteresis " +
                std::to_string(before.data(ad::kMonoBoschHysteresis));
        break;
      }
      case Form::kRaised:
        // If 194 went from 10 to 14, the growth is 4: 195 must go from 30 to 34, or from 253 to
        // 255.
        ok = raise && w.value == std::min(before.data(ad::kIdleExitTpsHysteresis) + *raise, 255);
        why = raise ? "195 is to grow by " + std::to_string(*raise) + " from " +
                          std::to_string(before.data(ad::kIdleExitTpsHysteresis))
                    : "195 is written only right after 194 has grown";
        break;
      case Form::kLimit: {
        // Both references are read from memory before this write, so they must be written ahead of
        // the limit. References of 120 and 130 require 132.
        const int larger = std::max(before.data(ad::kIdleReference), before.data(ad::kCruiseReference));
        ok = w.value == std::min(larger + kReferenceMargin, 255);
        why = "the larger reference is " + std::to_string(larger);
        break;
      }
      case Form::kCopy:
        ok = w.value == before.data(ad::kCruiseReference);
        why = "the cruise reference is " + std::to_string(before.data(ad::kCruiseReference));
        break;
      case Form::kCutOffSpeed:
      case Form::kPowerSpeed:
        // After an ignition change the byte must equal the old period rescaled, for both
        // addresses. The change stays in force until the next command 12 or the end of the
        // session.
        if (ignition_) {
          const std::uint8_t expected = rescaled(before.data(w.index), ignition_->first, ignition_->second);
          ok = w.value == expected;
          why = "rescaled to the new ignition type it is " + std::to_string(expected);
        } else if (rule.form == Form::kPowerSpeed) {
          ok = true;
        } else {
          const int k = speed_thousands(before.setting(st::kIgnitionType)) * 1000;
          // For type 0 this is 30000 / 1200 * 3.9 = 97.5, so 97 is the highest period. The small
          // addition keeps a product that should be whole, such as 65 for type 2, from being
          // truncated to one less by rounding error.
          const int highest = static_cast<int>(k / kLowestCutOffRpm * kSpeedFactor + 1e-3);
          ok = w.value <= highest;
          why = "1200 rpm is the period " + std::to_string(highest);
        }
        break;
    }
  }
  // A rejected write has still changed the ECU's memory, so the steps below record its
  // consequences too.
  if (!ok) {
    found(text(w.setting, w.index, w.value) + " is outside what its row allows" +
          (why.empty() ? "" : ": " + why));
  }
  // What later writes follow from.
  if (w.setting && w.index == st::kIgnitionType) ignition_ = {before.setting(st::kIgnitionType), w.value};
  // Only growth is recorded. If 194 stays equal or falls, a following write of 195 is reported.
  if (!w.setting && w.index == ad::kIdleTpsHysteresis && w.value > before.data(ad::kIdleTpsHysteresis))
    raise_ = w.value - before.data(ad::kIdleTpsHysteresis);
  // The disconnected-sensor time (H, L): a remainder L is part of a period H of at least 1.
  if (!w.setting && w.index == ad::kSquareOffH && last_ && !last_->setting &&
      last_->index == ad::kSquareOffL && last_->value != 0 && w.value == 0)
    found("data 173 = 0 after data 171 = " + std::to_string(last_->value) + ": a remainder needs a period");
}

// Called at the start of each load, so it sees the files as they are then. An error while walking
// a folder ends that folder only, and the others are still read.
std::vector<Bytes> EcuLimits::configuration_files() const {
  std::vector<Bytes> blocks;
  for (const auto& folder : folders_) {
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
      if (!it->is_regular_file(ec) || !configuration_file(it->path())) continue;
      std::ifstream in(it->path(), std::ios::binary);
      Bytes block(kBlockSize);
      // A file shorter than 59 bytes fails the read and is left out; bytes beyond the block are
      // ignored.
      if (in.read(reinterpret_cast<char*>(block.data()), kBlockSize)) blocks.push_back(std::move(block));
    }
  }
  return blocks;
}

}  // namespace walk
