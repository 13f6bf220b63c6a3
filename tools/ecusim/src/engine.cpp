/*
 * Plays a repeating drive cycle and runs the mixture control loop of an ECU on it, with settings
 * and limits read from the ECU's memory. advance() catches up with the clock in fixed ticks; each
 * tick takes throttle and rpm from the course, picks a phase, sends the mixture through a delay
 * line and lets control() move the actuator by the delayed sensor reading. When learning is on,
 * ticks also write learnt values back to memory. live() turns the state left by the last tick into
 * reported bytes and changes nothing.
 */
#include "ecusim/engine.h"

#include <algorithm>
#include <cmath>

namespace ecusim {

namespace {

// Points are joined by straight lines, and the interpolation divides by the time between
// neighbours, so the times must strictly rise.
struct CyclePoint {
  double seconds;
  double rpm;
  double throttle;
};

// One drive cycle on its 30-second course: idle, climb to cruise, cruise, full throttle,
// deceleration, idle.
constexpr CyclePoint kDriveCycle[] = {
    {0, 850, 0.0},   {6, 850, 0.0},   {8, 2500, 0.30}, {16, 2600, 0.35}, {17, 3000, 1.0},
    {21, 4800, 1.0}, {22, 4300, 0.0}, {26, 1100, 0.0}, {27, 850, 0.0},   {30, 850, 0.0},
};

constexpr double kFullScale = 5.0 / 256.0;  // volts per count
constexpr int kIdleTpsCount = 25;           // 0.49 V with the throttle closed
constexpr int kTpsSpan = 205;               // up to 4.49 V wide open
constexpr double kFuelOff = -100.0;         // mixture error while the fuel is cut off
constexpr Micros kLearnDefaultFor = 3'000'000;
constexpr Micros kAfterIdle = 2'000'000;
constexpr std::size_t kDelayTicks = Engine::kTransportDelay / Engine::kTick;

// Divided by rpm, after a factor of 3.9, this gives the speed byte, so a faster engine has a
// smaller byte.
int speed_constant(std::uint8_t ignition) {
  switch (ignition) {
    case 1:
      return 24000;
    case 2:
      return 20000;
    case 3:
      return 15000;
    default:
      return 30000;
  }
}

// Drops the fraction; a caller that wants the nearest value rounds first.
std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }

// Type 4 loses counts at or below the hysteresis: with hysteresis 15, count 10 becomes 0 and
// tps_from_ecu_form() gives back 15.
std::uint8_t tps_to_ecu_form(int count, std::uint8_t tps_type, std::uint8_t hysteresis) {
  count = std::clamp(count, 0, 255);
  if (tps_type == 1 || tps_type == 3) return static_cast<std::uint8_t>(255 - count);
  if (tps_type == 4) return static_cast<std::uint8_t>(count > hysteresis ? count - hysteresis : 0);
  return static_cast<std::uint8_t>(count);
}

double sensor_volts(double mixture_error) { return 0.45 + 0.40 * std::tanh(mixture_error / 4.0); }

// The voltage the ECU compares with its references, in the sensor's own range.
double reading_volts(double volts_0_1, std::uint8_t sensor_type) {
  switch (sensor_type) {
    case 1:
    case 2:
    case 3:  // the 5-0 V sensors send this voltage inverted
    case 4:
      return volts_0_1 * 5.0;
    case 5:
      return 0.8 + volts_0_1 * 0.8;
    default:
      return volts_0_1;
  }
}

}  // namespace

std::uint8_t tps_from_ecu_form(std::uint8_t byte, std::uint8_t tps_type, std::uint8_t hysteresis) {
  if (tps_type == 1 || tps_type == 3) return static_cast<std::uint8_t>(255 - byte);
  if (tps_type == 4) return static_cast<std::uint8_t>(byte + hysteresis);
  return byte;
}

// The delay line starts full of zeros, so the sensor reads 0.45 V until the first real mixture
// comes through. course_seconds() divides by the cycle, which must not be zero.
Engine::Engine(Micros start, bool learns, Micros cycle)
    : start_(start), cycle_(cycle), learns_(learns), now_(start), mixture_(kDelayTicks, 0.0) {}

void Engine::advance(Micros now, Memory& memory) {
  constexpr Micros kLongestRun = 60'000'000;
  // After a long gap only the last minute is simulated: a gap of 100 s skips 40 s and ticks
  // through 60 s.
  if (now - now_ > kLongestRun) now_ = now - kLongestRun;
  // Time short of a whole tick stays owed to the next call, so calling more often does not change
  // the tick length.
  while (now_ + kTick <= now) {
    now_ += kTick;
    tick(memory);
  }
}

double Engine::course_seconds() const {
  const double part = std::fmod(static_cast<double>(now_ - start_), static_cast<double>(cycle_)) /
                      static_cast<double>(cycle_);
  // The table's times hold for a cycle of kCycle; a cycle twice as long plays the same course at
  // half speed.
  return part * static_cast<double>(kCycle) / 1e6;
}

double Engine::throttle() const {
  const double s = course_seconds();
  for (std::size_t i = 1; i < std::size(kDriveCycle); ++i) {
    const CyclePoint& a = kDriveCycle[i - 1];
    const CyclePoint& b = kDriveCycle[i];
    // The first point not yet passed ends the segment. At 7 s that is the point at 8 s, halfway up
    // from 0.0 to 0.30, which gives 0.15.
    if (s <= b.seconds)
      return a.throttle + (b.throttle - a.throttle) * (s - a.seconds) / (b.seconds - a.seconds);
  }
  return 0.0;
}

double Engine::rpm() const {
  const double s = course_seconds();
  for (std::size_t i = 1; i < std::size(kDriveCycle); ++i) {
    const CyclePoint& a = kDriveCycle[i - 1];
    const CyclePoint& b = kDriveCycle[i];
    if (s <= b.seconds) return a.rpm + (b.rpm - a.rpm) * (s - a.seconds) / (b.seconds - a.seconds);
  }
  return kDriveCycle[0].rpm;
}

// The order matters: the phase is settled before the mixture is stored, the sensor is read before
// control() uses it, and learning sees the actuator after control() has moved it.
void Engine::tick(Memory& m) {
  const std::uint8_t tps_type = m.setting(setting::kTpsType);
  const std::uint8_t hysteresis = m.data(address::kMonoBoschHysteresis);
  // Raw count before any ECU form: throttle 0.30 gives 25 + 61 = 86, and wide open gives 230.
  const int tps = kIdleTpsCount + static_cast<int>(throttle() * kTpsSpan);
  const bool switch_only = tps_type == 2 || tps_type == 3 || tps_type == 5;

  // Minimum TPS and full-power threshold, learnt from what the sensor reports.
  const std::uint8_t fixed_min = m.setting(setting::kFixedIdleMinTps);
  if (throttle() < 0.02) learnt_min_tps_ = std::min(learnt_min_tps_, tps);
  highest_tps_ = std::max(highest_tps_, tps);
  // A stored 0 means that no value is fixed, and the learnt one applies.
  const int min_tps = fixed_min ? tps_from_ecu_form(fixed_min, tps_type, hysteresis) : learnt_min_tps_;
  const int learnt_threshold =
      learns_ ? learnt_min_tps_ + (highest_tps_ - learnt_min_tps_) * 4 / 5
              : tps_from_ecu_form(m.data(address::kPowerThresholdInUse), tps_type, hysteresis);
  if (learns_)
    m.set_data(address::kPowerThresholdInUse, tps_to_ecu_form(learnt_threshold, tps_type, hysteresis));
  const std::uint8_t fixed_threshold = m.setting(setting::kFixedPowerThreshold);
  const int threshold =
      fixed_threshold ? tps_from_ecu_form(fixed_threshold, tps_type, hysteresis) : learnt_threshold;

  // Which phase the engine is in.
  const bool was_idle = phase_ == Phase::kIdle;
  // The margin depends on whether the last tick was idle, so that entering and leaving idle can
  // have different limits and the phase need not flicker between them.
  const int idle_band =
      min_tps + m.data(was_idle ? address::kIdleExitTpsHysteresis : address::kIdleTpsHysteresis);
  const bool closed = switch_only ? throttle() < 0.02 : tps <= idle_band;
  const double k = speed_constant(m.setting(setting::kIgnitionType)) * 3.9;
  const std::uint8_t release_byte = m.data(address::kCutOffReleaseSpeed);
  // The byte is a speed byte: with the constant 30000, 78 means 117000 / 78 = 1500 rpm. A zero
  // byte gives a speed the course never reaches, so the fuel is never cut off.
  double release_rpm = release_byte ? k / release_byte : 1e9;
  if (m.setting(setting::kCutOffWithDeceleration) && !m.setting(setting::kCutOffWithInjectors)) {
    // The clamp keeps the shift between 0 and 5. Margin 1 raises the release speed by half, 2 by a
    // quarter, 6 by about 1.6 percent.
    std::uint8_t margin = std::clamp<std::uint8_t>(m.data(address::kDecelerationMargin), 1, 6);
    release_rpm *= 1.0 + 0.5 / (1 << (margin - 1));
  }
  // The byte counts units of 5 seconds from the start: 2 keeps the sensor cold for 10 s.
  const bool cold = now_ - start_ < Micros{m.data(address::kSensorReadDelay)} * 5'000'000;
  const bool full_throttle =
      m.setting(setting::kFullThrottlePosition) &&
      tps >= tps_from_ecu_form(m.data(address::kFullThrottleTps), tps_type, hysteresis);
  const bool full_power = !closed && (m.setting(setting::kAlwaysFullPower) || tps >= threshold);

  // The order of the tests is the priority: cut-off wins even with a cold sensor, and a closed
  // throttle wins over both full-load phases.
  Phase next = Phase::kCruise;
  if (m.setting(setting::kCutOff) && closed && rpm() > release_rpm)
    next = Phase::kCutOff;
  else if (cold)
    next = Phase::kColdSensor;
  else if (closed)
    next = Phase::kIdle;
  else if (full_throttle)
    next = Phase::kFullThrottle;
  else if (full_power)
    next = Phase::kFullPower;

  const int default_position = m.data(address::kDefaultPosition);
  // The jump is made once, on the tick that enters idle. control() brings it within the limits
  // later in the same tick.
  if (next == Phase::kIdle && !was_idle && m.data(address::kIdleEntryPosition) != kOffsetOff)
    actuator_ = default_position + signed_offset(m.data(address::kIdleEntryPosition));
  if (was_idle && next == Phase::kCruise && m.data(address::kIdleExitPosition) != kOffsetOff)
    actuator_ = default_position + signed_offset(m.data(address::kIdleExitPosition));
  // control() uses this time to limit the opening shortly after idle.
  since_idle_ = next == Phase::kIdle ? 0 : since_idle_ + kTick;
  phase_ = next;

  // The mixture the sensor will report one transport delay from now.
  const double ideal = 100.0 + 30.0 * throttle() + (rpm() - 850.0) / 200.0;
  // Read the oldest slot before overwriting it; the new value comes out again when the index has
  // gone once round the ring.
  const double delayed = mixture_[mixture_at_];
  mixture_[mixture_at_] = phase_ == Phase::kCutOff ? kFuelOff : actuator_ - ideal;
  mixture_at_ = (mixture_at_ + 1) % mixture_.size();
  sensor_ = sensor_volts(delayed);

  control(m, reading_volts(sensor_, m.setting(setting::kLambdaSensorType)));

  // The default position in use: fixed by setting 5, or learnt while cruising.
  if (!learns_) return;
  std::uint8_t flags = m.data(address::kStatusFlags);
  if (m.setting(setting::kFixedDefault)) {
    flags |= 8;
  } else {
    if (phase_ == Phase::kCruise) {
      // A slow average with a time constant of 10 s. It is kept as a double because a single
      // tick's change would be lost in the rounded byte.
      learnt_default_ += (actuator_ - learnt_default_) * (static_cast<double>(kTick) / 10e6);
      cruise_learning_ += kTick;
      m.set_data(address::kDefaultPosition, to_byte(std::round(learnt_default_)));
    }
    // Cruise time adds up over separate stretches; relearn() sets it back to zero, and the flag
    // then clears until enough has been gathered again.
    flags = static_cast<std::uint8_t>(cruise_learning_ >= kLearnDefaultFor ? flags | 8 : flags & ~8);
  }
  m.set_data(address::kStatusFlags, flags);
}

// Closed loop around a reference voltage: a rich reading steps the actuator down, a lean one up.
// Phases with a fixed position return early and leave the step timing as it was.
void Engine::control(Memory& m, double volts) {
  const int base = m.data(address::kDefaultPosition);
  int lo = m.data(address::kMinOpening);
  int hi = m.data(address::kMaxOpening);
  // std::clamp needs its lower bound not above its upper one. If the limits cross, hi wins: lo 60
  // and hi 50 give 50. Both are captured by reference, so the narrowing below counts.
  auto hold = [&](int position) { actuator_ = std::clamp(position, std::min(lo, hi), hi); };

  switch (phase_) {
    case Phase::kCutOff:
      return hold(m.data(address::kCutOffPosition));
    case Phase::kColdSensor:
      return hold(base + signed_offset(m.data(address::kColdSensorPosition)));
    case Phase::kFullThrottle:
      return hold(m.data(address::kFullThrottleStep));
    default:
      break;
  }

  std::size_t reference = address::kCruiseReference;
  std::size_t rich_ms = address::kCruiseRichStepMs;
  std::size_t lean_ms = address::kCruiseLeanStepMs;
  int first_lean_steps = 0;
  Micros first_rich_hold = 0;
  if (phase_ == Phase::kIdle) {
    reference = address::kIdleReference;
    rich_ms = address::kIdleRichStepMs;
    lean_ms = address::kIdleLeanStepMs;
    lo = std::max(lo, base - m.data(address::kIdleBelowDefault));
    hi = std::min(hi, base + m.data(address::kIdleAboveDefault));
  } else if (phase_ == Phase::kFullPower) {
    // A position other than zero replaces the sensor loop altogether.
    if (std::uint8_t open_loop = m.setting(setting::kOpenLoopPosition)) return hold(open_loop);
    reference = address::kPowerReference;
    rich_ms = address::kPowerRichStepMs;
    lean_ms = address::kPowerLeanStepMs;
    if (m.setting(setting::kPowerManagement)) first_lean_steps = m.data(address::kPowerRichStepsFirstLean);
  } else {
    lo = std::max(lo, base - m.data(address::kCruiseBelowDefault));
    hi = std::min(hi, base + m.data(address::kCruiseAboveDefault));
    if (m.setting(setting::kLimitAfterIdle) == 0) {
      if (since_idle_ < kAfterIdle) hi = std::min(hi, base + m.data(address::kStepsAboveDefaultAfterIdle));
      if (m.setting(setting::kDrivingType))
        hi = std::min(hi, base - m.data(address::kStepsBelowDefaultEconomy));
    }
    first_lean_steps = m.data(address::kRichStepsFirstLean);
    first_rich_hold = Micros{m.data(address::kLeanDelayFirstRichMs)} * 1000;
  }

  const bool rich = volts > m.data(reference) * kFullScale;
  since_step_ += kTick;
  if (rich) {
    // A change from lean to rich starts the hold. Step time keeps running meanwhile, so the first
    // step down can come as soon as the hold ends.
    if (!last_rich_) hold_lean_until_ = now_ + first_rich_hold;
    if (now_ >= hold_lean_until_ && since_step_ >= Micros{std::max<int>(m.data(lean_ms), 1)} * 1000) {
      --actuator_;
      since_step_ = 0;
    }
  } else if (last_rich_ && first_lean_steps > 0) {
    actuator_ += first_lean_steps;
    since_step_ = 0;
  } else if (since_step_ >= Micros{std::max<int>(m.data(rich_ms), 1)} * 1000) {
    ++actuator_;
    since_step_ = 0;
  }
  last_rich_ = rich;
  hold(std::max(actuator_, lo));
}

LiveValues Engine::live(const Memory& m) const {
  LiveValues v;
  const std::uint8_t tps_type = m.setting(setting::kTpsType);
  const std::uint8_t hysteresis = m.data(address::kMonoBoschHysteresis);
  const double k = speed_constant(m.setting(setting::kIgnitionType)) * 3.9;
  // With the constant 30000, 850 rpm gives 137 and 4800 rpm gives 24.
  v.speed = static_cast<std::uint8_t>(std::clamp(k / rpm(), 4.0, 254.0));

  const std::uint8_t sensor_type = m.setting(setting::kLambdaSensorType);
  const double volts = reading_volts(sensor_, sensor_type);
  const std::uint8_t reading = to_byte(volts / kFullScale);
  // Types 3 and 4 are reported inverted: 0.45 V scales to 2.25 V, count 115, and is sent as 140.
  v.lambda = (sensor_type == 3 || sensor_type == 4) ? static_cast<std::uint8_t>(255 - reading) : reading;

  const int tps = kIdleTpsCount + static_cast<int>(throttle() * kTpsSpan);
  const bool open = throttle() >= 0.02;
  switch (tps_type) {
    case 1:
      v.tps = static_cast<std::uint8_t>(255 - tps);
      break;
    case 2:
      v.tps = open ? 255 : 0;
      break;
    case 3:
      v.tps = open ? 0 : 255;
      break;
    case 5:
      v.tps = 0;
      break;
    default:
      v.tps = static_cast<std::uint8_t>(tps);
      break;
  }
  const std::uint8_t fixed_min = m.setting(setting::kFixedIdleMinTps);
  const int min_tps = fixed_min ? tps_from_ecu_form(fixed_min, tps_type, hysteresis) : learnt_min_tps_;
  v.min_tps = (tps_type == 1 || tps_type == 3) ? static_cast<std::uint8_t>(255 - min_tps)
                                               : static_cast<std::uint8_t>(min_tps);

  v.actuator = static_cast<std::uint8_t>(std::clamp(actuator_, 0, 255));
  v.default_position = m.data(address::kDefaultPosition);

  std::size_t reference = address::kCruiseReference;
  if (phase_ == Phase::kIdle) reference = address::kIdleReference;
  if (phase_ == Phase::kFullPower) reference = address::kPowerReference;
  const double ref = m.data(reference) * kFullScale;
  const double band = sensor_type == 0 ? 0.1 : 0.5;
  // 0 is lean, 2 is rich and 1 is within the band around the reference of the current phase.
  v.lambda_state = volts < ref - band ? 0 : volts > ref + band ? 2 : 1;

  switch (phase_) {
    case Phase::kIdle:
    case Phase::kCutOff:
      v.tps_state = 0;
      break;
    case Phase::kFullPower:
    case Phase::kFullThrottle:
      v.tps_state = 3;
      break;
    default:
      v.tps_state = tps < tps_from_ecu_form(m.data(address::kLearningBandTps), tps_type, hysteresis) ? 1 : 2;
      break;
  }
  return v;
}

// Call this after the default position in memory has been replaced; otherwise the old average
// overwrites it at the next cruise tick. The minimum of 30 lies above any closed-throttle count,
// so the next closed throttle lowers it.
void Engine::relearn(const Memory& memory) {
  learnt_default_ = memory.data(address::kDefaultPosition);
  cruise_learning_ = 0;
  learnt_min_tps_ = 30;
  highest_tps_ = 230;
}

}  // namespace ecusim
