#pragma once
// What the program tells the platform about its serial ports, for the report printed when it
// ends with a failure (start_pc_hardware): until the program has connected, each port it sent
// anything on is described by what its device sent back (platform/line_witness.h), or by what
// the program itself learnt of the device there.
#include <string>

namespace platform::port_report {

// The program has connected to its device: a later failure is not for want of one, and the
// ports' findings are not reported.
void connected();
// What the program learnt of the device on port `index` (0 is COM1): a whole line, in place of
// what the device's bytes alone tell.
void found(int index, std::string line);

// For the report: whether connected() has been called, and the line found() gave for a port
// (empty when none).
bool is_connected();
std::string found_line(int index);
// Back to nothing learnt and not connected, as at the program's start (for tests, which run
// many connections in one process).
void forget();

}  // namespace platform::port_report
