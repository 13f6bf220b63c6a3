#pragma once
// The command line of ecu-sim.
#include <optional>
#include <string>
#include <vector>

#include "ecusim/ecu.h"

namespace ecusim::app {

struct Options {
  EcuConfig ecu;
  std::string eeprom;  // empty: memory starts from factory defaults and is not kept
  std::string zel;     // a settings file whose block the memory starts with; not kept either
  std::string link;    // empty: no symbolic link to the slave side
  bool trace = false;
  std::string trace_file;  // empty with trace: stderr
  bool help = false;
  std::string replay;         // a ZEL_TRACE file to answer from instead of the model
  std::string replay_device;  // its device to replay; empty: the one that received bytes
};

// Throws std::invalid_argument with a message for the user on a bad command line.
Options parse_options(const std::vector<std::string>& args);

std::string usage();

}  // namespace ecusim::app
