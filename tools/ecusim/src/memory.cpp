/*
 * Holds the ECU's stored bytes as two arrays, settings and data, with the factory values and the
 * rules for access. Some settings are really data bytes: the opening limits are redirected there,
 * and a fixed default position is copied there. Engine reads both arrays through Memory, so a
 * change takes effect at its next tick.
 */
#include "ecusim/memory.h"

namespace ecusim {

namespace {

// Settings that hold nothing: 8 is an action (erase), 17 and 18 are not used.
bool holds_nothing(std::size_t index) { return index == setting::kEraseEeprom || index == 17 || index == 18; }

}  // namespace

// Bytes not named here keep what MemoryImage starts with. The opening limits are set under data
// only, where setting() looks them up.
MemoryImage factory_defaults() {
  MemoryImage m;
  auto& s = m.settings;
  s[setting::kCutOff] = 1;
  s[setting::kEmulationType] = 0;     // to ground
  s[setting::kLambdaSensorType] = 0;  // 0-1 V
  s[setting::kTpsType] = 0;           // linear 0-5 V
  s[setting::kIgnitionType] = 0;      // 4 cylinders
  s[setting::kFixedDefault] = 0;      // learnt
  s[setting::kOpenLoopPosition] = 0;  // closed loop at full power
  s[setting::kAlwaysFullPower] = 0;
  s[setting::kPowerManagement] = 0;  // standard
  s[setting::kFixedPowerThreshold] = 0;
  s[setting::kDrivingType] = 0;  // normal
  s[setting::kFullThrottlePosition] = 1;
  s[setting::kSpeedSignal] = 0;
  s[setting::kLimitAfterIdle] = 0;  // on
  s[setting::kCutOffWithInjectors] = 0;
  s[setting::kCutOffWithDeceleration] = 0;
  s[setting::kFixedIdleMinTps] = 0;

  auto& d = m.data;
  d[162] = 3;  // firmware release, carried by configuration files only
  d[163] = 1;
  d[address::kFullThrottleTps] = 205;  // 4.0 V
  // Close to what the engine model needs at 4800 rpm and full throttle: 100 + 30 + 19.75.
  d[address::kFullThrottleStep] = 150;
  // The balanced position of the engine model at idle, so control starts near its goal.
  d[address::kDefaultPosition] = 100;
  d[address::kSquareHigh] = 24;  // 0.48 s
  d[address::kSquareLow] = 20;   // 0.40 s
  d[address::kSquareOffL] = 0;
  d[address::kSquareWaves] = 1;
  d[address::kSquareOffH] = 0;  // no disconnected-sensor phase
  d[address::kIdleRichStepMs] = 40;
  d[address::kIdleLeanStepMs] = 40;
  d[address::kCruiseRichStepMs] = 30;
  d[address::kCruiseLeanStepMs] = 30;
  d[address::kPowerRichStepMs] = 20;
  d[address::kPowerLeanStepMs] = 25;
  d[address::kPowerLeanStepUnloadMs] = 15;
  // No jump on entering idle; the actuator goes on from where it is.
  d[address::kIdleEntryPosition] = kOffsetOff;
  d[address::kIdleExitPosition] = 128 + 5;  // 5 steps below the default
  // With the default at 100 and 30 steps either way, idle control stays within 70 to 130. Cruise,
  // with 50 steps, gets 50 to 150.
  d[address::kIdleAboveDefault] = 30;
  d[address::kStepsAboveDefaultAfterIdle] = 20;
  d[address::kStepsBelowDefaultEconomy] = 10;
  d[address::kIdleBelowDefault] = 30;
  d[address::kCruiseAboveDefault] = 50;
  d[address::kCruiseBelowDefault] = 50;
  d[address::kDecelerationMargin] = 3;    // 12 %
  d[address::kMonoBoschHysteresis] = 10;  // 0.2 V
  d[address::kIdleTpsHysteresis] = 10;    // 0.2 V
  d[address::kIdleExitTpsHysteresis] = 15;
  d[address::kLearningBandTps] = 64;       // 1.25 V
  d[address::kPowerThresholdInUse] = 189;  // 3.7 V, relearnt while the engine runs
  d[address::kIdleReference] = 23;         // 0.45 V
  d[address::kCruiseReference] = 23;
  d[address::kCruiseReferenceCopy] = 23;
  d[address::kReferenceLimit] = 23 + 2;
  d[address::kPowerReference] = 25;      // 0.49 V
  d[address::kCutOffReleaseSpeed] = 58;  // 2000 rpm with 4 cylinders: 30000 / 2000 x 3.9
  d[address::kSensorReadDelay] = 2;      // 10 s
  d[address::kCutOffPosition] = 40;
  // Outer limits for the actuator in all phases; the idle and cruise windows can only narrow them.
  d[address::kMaxOpening] = 200;
  d[address::kMinOpening] = 20;
  d[address::kLeanDelayFirstRichMs] = 80;
  d[address::kRichStepsFirstLean] = 5;
  d[address::kPowerLeanTestSteps] = 4;
  d[address::kPowerLeanTestWait] = 50;    // 1 s
  d[address::kPowerReferenceSpeed] = 33;  // 3500 rpm with 4 cylinders
  d[address::kPowerRichStepsFirstLean] = 3;
  d[address::kOverlapTime] = 125;  // 0.5 s
  // Holds the actuator at 110, slightly rich of the default, until the sensor is read.
  d[address::kColdSensorPosition] = 10;
  return m;
}

// An index out of range and an empty setting both read as 0, without an error.
std::uint8_t Memory::setting(std::size_t index) const {
  if (index >= kSettingCount || holds_nothing(index)) return 0;
  // The limit lives only in data, so a write through either array is seen by both.
  if (index == setting::kMaxOpening) return image_.data[address::kMaxOpening];
  if (index == setting::kMinOpening) return image_.data[address::kMinOpening];
  return image_.settings[index];
}

// Writes to an index out of range or to an empty setting are silently ignored.
void Memory::set_setting(std::size_t index, std::uint8_t value) {
  if (index >= kSettingCount || holds_nothing(index)) return;
  if (index == setting::kMaxOpening) {
    image_.data[address::kMaxOpening] = value;
  } else if (index == setting::kMinOpening) {
    image_.data[address::kMinOpening] = value;
  } else {
    image_.settings[index] = value;
    // Engine takes its default position from data and stops learning once this setting is nonzero,
    // so the value must be copied. Zero means learnt and leaves the data byte alone.
    if (index == setting::kFixedDefault && value != 0) image_.data[address::kDefaultPosition] = value;
  }
}

// Sign and magnitude, not two's complement: the top bit means minus, so 133 is -5 and 5 is 5. Both
// 0 and 128 give 0.
int signed_offset(std::uint8_t byte) { return byte >= 128 ? -(byte - 128) : byte; }

}  // namespace ecusim
