#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "host_ports.h"
#include "platform/fatal_signals.h"
#include "platform/line_trace.h"
#include "platform/pc_machine.h"
#include "platform/program.h"

namespace platform {

namespace {

struct PortDevice {
  const char* port;
  const char* variable;
};
constexpr PortDevice kDevices[] = {{"COM1", "ZEL_COM1"}, {"COM2", "ZEL_COM2"}};

PcMachine* program_machine = nullptr;
std::vector<std::string> absent_ports;

// Runs at exit, after the program's cleanups have restored the terminal, so the reasons are
// the last thing the user sees. They are given only when the program failed: then a missing
// device may be why (the configurator found no ECU); after a good session on one port, the
// other port's absence is nobody's concern. Stopping again here covers a program that
// returns from main.
void stop_and_report() {
  program_machine->stop();
  if (ending_status() == 0) return;
  for (const std::string& reason : absent_ports) std::fprintf(stderr, "%s\n", reason.c_str());
}

}  // namespace

PcMachine& start_pc_hardware() {
  if (program_machine) return *program_machine;
  // A device is put back after a fatal signal too, from the moment it is opened.
  fatal_signals::install();
  host_ports::time_finely();
  // A trace that cannot be opened is reported now, before any screen hides it, and once.
  LineTrace::from_environment();
  program_machine = new PcMachine();  // lives until the process ends; stop() ends its threads
  for (int index = 0; index < static_cast<int>(std::size(kDevices)); ++index) {
    const PortDevice& device = kDevices[index];
    const char* named = std::getenv(device.variable);
    // An empty variable leaves the port without a UART on purpose: nothing to report.
    if (named && *named == '\0') continue;
    std::string path = named ? named : host_ports::default_device(index);
    try {
      program_machine->attach(index, host_ports::open_line(path, program_machine->loop()));
    } catch (const std::system_error& e) {
      // "Inappropriate ioctl for device" would tell a technician nothing.
      bool no_terminal = e.code() == std::errc::inappropriate_io_control_operation;
      absent_ports.push_back(std::string(device.port) +
                             " not available: " + (no_terminal ? path + ": not a serial port" : e.what()));
    }
  }
  PcMachine* machine = program_machine;
  add_cleanup([machine] { machine->stop(); });
  std::atexit(stop_and_report);
  return *program_machine;
}

}  // namespace platform
