// How close the ECU link comes to the line's own limit. The configurator's driver and
// transactions run on the PC hardware model, bridged to a pseudo-terminal on which ecu-sim
// answers as on a real 4800-baud line. For each kind of transaction the benchmark prints
// the time per transaction, the time its bytes need on the wire (10 bits a byte, request
// and reply), their ratio, and the CPU time the process spent per transaction.
//
// Usage: bench_line [transactions per kind, default 200]
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "configurator/protocollo.h"
#include "configurator/solka.h"
#include "cost.h"
#include "e2e/ecu_sim_child.h"
#include "platform/pc_machine.h"
#include "platform/program.h"

namespace {

constexpr double kBaud = 4800.0;
constexpr double kBitsPerByte = 10.0;

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double wall_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs `transaction` `count` times; `bytes` is what one transaction puts on the wire, both ways.
void measure(const char* name, int count, int bytes, const std::function<std::int16_t(int)>& transaction) {
  double wall = wall_seconds(), cpu = cpu_seconds();
  for (int i = 0; i < count; ++i) {
    if (transaction(i) != 0) {
      std::fprintf(stderr, "bench_line: %s %d failed\n", name, i);
      std::exit(1);
    }
  }
  double per = (wall_seconds() - wall) / count;
  double cpu_per = (cpu_seconds() - cpu) / count;
  double limit = bytes * kBitsPerByte / kBaud;
  std::printf("%-28s %8.3f ms %10.3f ms %8.3f %12.3f ms\n", name, per * 1e3, limit * 1e3, per / limit,
              cpu_per * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? std::atoi(argv[1]) : 200;
  if (count <= 0) {
    std::fprintf(stderr, "usage: bench_line [transactions per kind]\n");
    return 2;
  }
  std::vector<std::string> arguments{"--paced", "--baud", "4800"};
  if (const char* trace = std::getenv("BENCH_LINE_ECU_TRACE"))  // ecu-sim's frame trace, when set
    arguments.insert(arguments.end(), {"--trace-file", trace});
  e2e::EcuSimChild ecu(ZEL_ECU_SIM, arguments);
  if (ecu.pty_path().empty()) {
    std::fprintf(stderr, "bench_line: ecu-sim did not start\n%s", ecu.errors().c_str());
    return 1;
  }
  setenv("ZEL_COM1", ecu.pty_path().c_str(), 1);
  setenv("ZEL_COM2", "/nonexistent/zel-com2", 1);
  platform::start_pc_hardware();
  AvviaLinea();
  Connessione();

  std::printf("%-28s %11s %13s %8s %15s\n", "transaction (4800 baud)", "time", "wire limit", "ratio",
              "CPU time");
  measure("setting read (opcode 4)", count, 6,
          [](int i) { return ValoreSettaggio(static_cast<std::uint8_t>(i % 17)); });
  measure("data read (opcode 7)", count, 6, [](int i) {
    return RiceviDato(static_cast<std::uint8_t>(DATO_BLOCCO_INIZIO + i % DATO_BLOCCO_LUNGHEZZA));
  });
  // Writes put back the value just read, so the simulated ECU keeps its memory.
  if (RiceviDato(DATO_BLOCCO_INIZIO + 10) != 0) return 1;
  std::uint8_t kept = recived_byte;
  measure("data write (opcode 8)", count, 6,
          [kept](int) { return SendDato(kept, static_cast<std::uint8_t>(DATO_BLOCCO_INIZIO + 10)); });
  int blocks = count / 20 > 0 ? count / 20 : 1;
  measure("block read 162..220", blocks, 6 * DATO_BLOCCO_LUNGHEZZA, [](int) {
    for (int address = DATO_BLOCCO_INIZIO; address <= DATO_BLOCCO_FINE; ++address) {
      if (RiceviDato(static_cast<std::uint8_t>(address)) != 0) return std::int16_t{1};
    }
    return std::int16_t{0};
  });
  Disconnessione();
  platform::run_cleanups();
  return 0;
}
