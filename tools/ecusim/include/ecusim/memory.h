#pragma once
// The ECU's non-volatile memory: the 22 settings and the 256 bytes of data memory, as the
// EEPROM holds them. Two storage rules tie settings to data bytes:
// - settings 13 and 14 (maximum and minimum actuator opening) are stored at data 207 and
//   208, so a write of either side is read back on the other;
// - data 168 is the default actuator position in use: a non-zero setting 5 (fixed default
//   position) is copied there when it is written; otherwise the learning keeps it up to date.
#include <array>
#include <cstddef>
#include <cstdint>

#include "ecusim/protocol.h"

namespace ecusim {

namespace setting {
constexpr std::size_t kCutOff = 0;
constexpr std::size_t kEmulationType = 1;
constexpr std::size_t kLambdaSensorType = 2;
constexpr std::size_t kTpsType = 3;
constexpr std::size_t kIgnitionType = 4;
constexpr std::size_t kFixedDefault = 5;
constexpr std::size_t kOpenLoopPosition = 6;
constexpr std::size_t kAlwaysFullPower = 7;
constexpr std::size_t kEraseEeprom = 8;
constexpr std::size_t kPowerManagement = 9;
constexpr std::size_t kFixedPowerThreshold = 10;
constexpr std::size_t kDrivingType = 11;
constexpr std::size_t kFullThrottlePosition = 12;
constexpr std::size_t kMaxOpening = 13;
constexpr std::size_t kMinOpening = 14;
constexpr std::size_t kSpeedSignal = 15;
constexpr std::size_t kLimitAfterIdle = 16;
constexpr std::size_t kCutOffWithInjectors = 19;
constexpr std::size_t kCutOffWithDeceleration = 20;
constexpr std::size_t kFixedIdleMinTps = 21;
}  // namespace setting

namespace address {
constexpr std::size_t kStatusFlags = 122;  // bit value 8: the default position is fixed or learnt
constexpr std::size_t kFullThrottleTps = 166;
constexpr std::size_t kFullThrottleStep = 167;
constexpr std::size_t kDefaultPosition = 168;
constexpr std::size_t kSquareHigh = 169;
constexpr std::size_t kSquareLow = 170;
constexpr std::size_t kSquareOffL = 171;
constexpr std::size_t kSquareWaves = 172;
constexpr std::size_t kSquareOffH = 173;
constexpr std::size_t kIdleRichStepMs = 174;
constexpr std::size_t kIdleLeanStepMs = 175;
constexpr std::size_t kCruiseRichStepMs = 177;
constexpr std::size_t kCruiseLeanStepMs = 178;
constexpr std::size_t kPowerRichStepMs = 179;
constexpr std::size_t kPowerLeanStepMs = 180;
constexpr std::size_t kPowerLeanStepUnloadMs = 181;
constexpr std::size_t kIdleEntryPosition = 182;
constexpr std::size_t kIdleExitPosition = 183;
constexpr std::size_t kIdleAboveDefault = 184;
constexpr std::size_t kStepsAboveDefaultAfterIdle = 185;
constexpr std::size_t kStepsBelowDefaultEconomy = 186;
constexpr std::size_t kIdleBelowDefault = 187;
constexpr std::size_t kCruiseAboveDefault = 188;
constexpr std::size_t kCruiseBelowDefault = 189;
constexpr std::size_t kDecelerationMargin = 192;
constexpr std::size_t kMonoBoschHysteresis = 193;
constexpr std::size_t kIdleTpsHysteresis = 194;
constexpr std::size_t kIdleExitTpsHysteresis = 195;
constexpr std::size_t kLearningBandTps = 196;
constexpr std::size_t kPowerThresholdInUse = 197;
constexpr std::size_t kReferenceLimit = 198;
constexpr std::size_t kIdleReference = 199;
constexpr std::size_t kCruiseReference = 200;
constexpr std::size_t kCruiseReferenceCopy = 201;
constexpr std::size_t kPowerReference = 202;
constexpr std::size_t kCutOffReleaseSpeed = 204;
constexpr std::size_t kSensorReadDelay = 205;  // units of 5 s
constexpr std::size_t kCutOffPosition = 206;
constexpr std::size_t kMaxOpening = 207;
constexpr std::size_t kMinOpening = 208;
constexpr std::size_t kLeanDelayFirstRichMs = 209;
constexpr std::size_t kRichStepsFirstLean = 210;
constexpr std::size_t kPowerLeanTestSteps = 211;
constexpr std::size_t kPowerLeanTestWait = 212;  // units of 20 ms
constexpr std::size_t kPowerReferenceSpeed = 213;
constexpr std::size_t kPowerRichStepsFirstLean = 214;
constexpr std::size_t kOverlapTime = 216;  // units of 4 ms
constexpr std::size_t kColdSensorPosition = 219;
}  // namespace address

struct MemoryImage {
  std::array<std::uint8_t, kSettingCount> settings{};
  std::array<std::uint8_t, kDataSize> data{};
  bool operator==(const MemoryImage&) const = default;
};

// What a fresh ECU holds: a four-cylinder car with a linear 0-5 V TPS and a 0-1 V lambda
// sensor, references near 0.45 V, step times of tens of ms and cut-off released at about
// 2000 rpm.
MemoryImage factory_defaults();

class Memory {
 public:
  Memory() : image_(factory_defaults()) {}
  explicit Memory(const MemoryImage& image) : image_(image) {}

  // Indices outside 0..21 (settings) are a caller's error: they read 0 and writes are ignored.
  std::uint8_t setting(std::size_t index) const;
  void set_setting(std::size_t index, std::uint8_t value);
  std::uint8_t data(std::size_t address) const { return image_.data.at(address); }
  void set_data(std::size_t address, std::uint8_t value) { image_.data.at(address) = value; }

  const MemoryImage& image() const { return image_; }
  void erase() { image_ = factory_defaults(); }

 private:
  MemoryImage image_;
};

// A signed actuator offset in sign-and-magnitude form (bit 7 set = negative); 127 means "off".
constexpr std::uint8_t kOffsetOff = 127;
int signed_offset(std::uint8_t byte);

}  // namespace ecusim
