#include <array>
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
#include "platform/line_witness.h"
#include "platform/notices.h"
#include "platform/pc_machine.h"
#include "platform/port_report.h"
#include "platform/program.h"

namespace platform {

namespace {

struct PortDevice {
  const char* port;
  const char* variable;
};
constexpr PortDevice kDevices[] = {{"COM1", "ZEL_COM1"}, {"COM2", "ZEL_COM2"}};

PcMachine* program_machine = nullptr;
// Why each port has no device, when it has none.
std::array<std::string, std::size(kDevices)> absent_reasons;

// What the device on port `index` did with what the program sent it, or what the program
// itself found there; empty when the port was not used.
std::string finding(int index) {
  std::string found = port_report::found_line(index);
  if (!found.empty()) return found;
  Uart8250* uart = program_machine->uart(index);
  if (uart == nullptr) return {};
  const LineWitness witness = uart->witness();
  const char* port = kDevices[index].port;
  switch (witness.verdict()) {
    case LineWitness::Verdict::not_asked:
      return {};
    case LineWitness::Verdict::nothing:
      return format_notice(notices().port_saw_nothing, port);
    case LineWitness::Verdict::echo:
      return format_notice(notices().port_saw_echo, port);
    case LineWitness::Verdict::noise:
      return format_notice(notices().port_saw_noise, port,
                           static_cast<unsigned long>(witness.foreign_bytes()));
  }
  return {};
}

// Runs at exit, after the program's cleanups have restored the terminal, so the reasons are
// the last thing the user sees. They are given only when the program failed: then a missing
// device may be why (the configurator found no ECU); after a good session on one port, the
// other port's absence is nobody's concern. Before the program connected, each port it used
// is told too: what its device sent back. Stopping again here covers a program that returns
// from main.
void stop_and_report() {
  program_machine->stop();
  if (ending_status() == 0) return;
  const bool connected = port_report::is_connected();
  for (int index = 0; index < static_cast<int>(std::size(kDevices)); ++index) {
    const std::string& absent = absent_reasons[static_cast<std::size_t>(index)];
    const std::string line = !absent.empty() ? absent : connected ? std::string() : finding(index);
    if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
  }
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
      const std::string why =
          no_terminal ? format_notice(notices().not_a_serial_port, path.c_str()) : e.what();
      absent_reasons[static_cast<std::size_t>(index)] =
          format_notice(notices().port_not_available, device.port, why.c_str());
    }
  }
  PcMachine* machine = program_machine;
  add_cleanup([machine] { machine->stop(); });
  std::atexit(stop_and_report);
  return *program_machine;
}

}  // namespace platform
