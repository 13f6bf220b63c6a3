#pragma once
// A small engine and lambda-loop model that the ECU's parameters really steer, so that the
// live values move as they would on a car.
//
// The engine repeats a drive cycle, 30 seconds unless told otherwise: idle, a climb to cruise,
// full throttle, then a deceleration with the throttle closed (fuel cut-off while the speed is
// above the release speed), back to idle. A shorter or longer cycle runs the same course
// faster or slower; the lambda loop, the sensor's warm-up and the learning keep real time. The mixture is
// rich when the actuator stands above the position the current load needs; the lambda sensor sees it a
// transport delay later and swings between about 0.05 V (lean) and 0.85 V (rich) around 0.45 V. The ECU steps
// the actuator towards lean while the sensor reads above the reference of the current phase and towards rich
// while it reads below it, one step per step time, inside the limits around the default position. A higher
// reference makes it hold the mixture richer; shorter step times make the actuator swing wider within each
// transport delay.
//
// The model also keeps the bytes the ECU maintains itself: the default position in use
// (data 168, learnt during cruise unless setting 5 fixes it), the full-power TPS threshold in
// use (data 197, from the highest throttle seen unless setting 10 fixes it) and the status
// flags (data 122, bit value 8 once the default position is fixed or learnt), unless it is
// made not to learn: then those bytes are read as the memory holds them and never written.
#include <cstdint>
#include <vector>

#include "ecusim/memory.h"
#include "ecusim/protocol.h"

namespace ecusim {

// The seven or eight data bytes of a live frame, in frame order.
struct LiveValues {
  std::uint8_t speed = 255;           // period count, K / rpm x 3.9; 255 = engine stopped
  std::uint8_t lambda = 0;            // 0..255 for 0..5 V, as the sensor type gives it
  std::uint8_t tps = 0;               // 0..255 for 0..5 V, as the TPS type gives it
  std::uint8_t min_tps = 0;           // learnt (or fixed) minimum, in the same form as tps
  std::uint8_t actuator = 0;          // steps
  std::uint8_t default_position = 0;  // steps
  std::uint8_t lambda_state = 1;      // 0 lean, 1 on the reference, 2 rich
  std::uint8_t tps_state = 0;         // 0 idle, 1 below the learning band, 2 in it, 3 full power
};

enum class Phase { kColdSensor, kIdle, kCruise, kFullPower, kFullThrottle, kCutOff };

class Engine {
 public:
  static constexpr Micros kTick = 1000;         // the control loop runs every millisecond
  static constexpr Micros kCycle = 30'000'000;  // one drive cycle, unless told otherwise
  static constexpr Micros kTransportDelay = 200'000;

  // `cycle`: the length of one drive cycle, above 0.
  explicit Engine(Micros start = 0, bool learns = true, Micros cycle = kCycle);

  // Runs the engine and the control loop up to `now` with the parameters in `memory`, and
  // writes back the bytes the ECU maintains. After a long pause only the last minute is
  // run: the drive cycle repeats, so nothing visible depends on the time before.
  void advance(Micros now, Memory& memory);
  LiveValues live(const Memory& memory) const;
  Phase phase() const { return phase_; }
  // A new configuration was loaded: forget what was learnt and learn it again.
  void relearn(const Memory& memory);

 private:
  void tick(Memory& memory);
  void control(Memory& memory, double sensor_volts);
  double throttle() const;  // 0..1 at the current point of the drive cycle
  double rpm() const;
  // Where the drive cycle is, on its 30-second course.
  double course_seconds() const;

  Micros start_;
  Micros cycle_;
  bool learns_;
  Micros now_;
  Phase phase_ = Phase::kColdSensor;
  int actuator_ = 100;
  double learnt_default_ = 100.0;
  Micros cruise_learning_ = 0;  // time spent learning the default in cruise
  int learnt_min_tps_ = 30;     // normalised (0-5 V direction) count
  int highest_tps_ = 230;
  Micros since_step_ = 0;
  Micros since_idle_ = 0;       // time since the engine left idle
  Micros hold_lean_until_ = 0;  // delay before leaning after the first rich reading
  bool last_rich_ = false;
  double sensor_ = 0.45;         // lambda sensor output, 0-1 V scale
  std::vector<double> mixture_;  // mixture error history for the transport delay, a ring
  std::size_t mixture_at_ = 0;
};

// Converts a TPS count between the form shown (0..255 for 0..5 V) and the ECU's own form
// for the TPS type: inverted for the 5-0 V and 12-0 V types, relative to the mono-Bosch
// hysteresis for MONOBOSCH.
std::uint8_t tps_from_ecu_form(std::uint8_t byte, std::uint8_t tps_type, std::uint8_t hysteresis);

}  // namespace ecusim
