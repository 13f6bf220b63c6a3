/*
 * Settles in the constructor which ECU a benchmark talks to: a device named in the environment is
 * taken as it is, otherwise a child program is started and the terminal path it prints becomes the
 * port.
 */
#include "bench/ecu_under_test.h"

#include <cstdlib>
#include <stdexcept>

#include "e2e/ecu_sim_child.h"

namespace bench {

EcuUnderTest::EcuUnderTest(const std::vector<std::string>& options) {
  if (const char* reaction = std::getenv("BENCH_ECU_REACTION_US")) reaction_ = std::atof(reaction) * 1e-6;
  if (const char* port = std::getenv("BENCH_ECU_PORT"); port && *port) {
    port_ = port;
    description_ = port_;
    return;
  }
  const char* named = std::getenv("ZEL_ECU_SIM");
  // An empty variable counts as unset, and the macro of the same name then gives the program.
  const std::string program = named && *named ? named : ZEL_ECU_SIM;
  description_ = program;
  std::vector<std::string> arguments{"--paced", "--baud", "4800"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  child_ = std::make_unique<e2e::EcuSimChild>(program, arguments);
  port_ = child_->pty_path();
  if (port_.empty()) throw std::runtime_error(program + " printed no terminal path\n" + child_->errors());
}

// The child, when there is one, is stopped by its own destructor.
EcuUnderTest::~EcuUnderTest() = default;

}  // namespace bench
