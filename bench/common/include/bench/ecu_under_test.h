#pragma once
// The ECU a benchmark runs against. By default the ecu-sim of this build, started on a
// pseudo-terminal of its own and paced at 4800 baud. The environment can change that:
//   ZEL_ECU_SIM=PROGRAM       start PROGRAM instead of ecu-sim; it takes ecu-sim's options
//                             (--paced, --baud, --customer, --trace-file) and prints the path of
//                             its terminal on its first line
//   BENCH_ECU_PORT=DEVICE     an ECU already answers on DEVICE: nothing is started
//   BENCH_ECU_REACTION_US=N   the ECU's declared reply delay, from the end of a request on the
//                             wire to the start of its reply (default 300, ecu-sim's own)
#include <memory>
#include <string>
#include <vector>

namespace e2e {
class EcuSimChild;
}

namespace bench {

class EcuUnderTest {
 public:
  // `options` are added to --paced --baud 4800 when a program is started.
  explicit EcuUnderTest(const std::vector<std::string>& options = {});
  // Stops a program that was started.
  ~EcuUnderTest();
  EcuUnderTest(const EcuUnderTest&) = delete;
  EcuUnderTest& operator=(const EcuUnderTest&) = delete;

  // The device the configurator's first port is to be wired to.
  const std::string& port() const { return port_; }
  // True when the ECU is a program started here (which took the options).
  bool started() const { return child_ != nullptr; }
  // The program started, or the device named, for the figures' heading.
  const std::string& description() const { return description_; }
  double reaction_seconds() const { return reaction_; }

 private:
  std::unique_ptr<e2e::EcuSimChild> child_;
  std::string port_;
  std::string description_;
  double reaction_ = 300e-6;
};

}  // namespace bench
