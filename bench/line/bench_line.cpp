// How close the ECU link comes to the line's own limit. The configurator's driver and
// transactions run on the PC hardware model, bridged to a pseudo-terminal on which an ECU
// answers as on a real 4800-baud line (ecu-sim unless the environment names another: see
// bench/ecu_under_test.h). For each kind of transaction the benchmark prints the time per
// transaction against the time its bytes need on the wire (10 bits a byte, request and reply),
// and against that plus the ECU's declared reply delay, then the CPU time the process spent
// (driver, interrupt handling, the machine loop) and its wake-ups per second.
//
// Usage: bench_line [transactions per kind, default 200]
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/ecu_under_test.h"
#include "bench/process_figures.h"
#include "configurator/protocollo.h"
#include "configurator/solka.h"
#include "cost.h"
#include "platform/pc_machine.h"
#include "platform/program.h"

namespace {

constexpr double kBaud = 4800.0;
constexpr double kBitsPerByte = 10.0;

// Runs `transaction` `count` times; one transaction is `exchanges` request-reply exchanges
// that put `bytes` on the wire, both ways together.
void measure(const char* name, int count, int exchanges, int bytes, double reaction,
             const std::function<std::int16_t(int)>& transaction) {
  const bench::ProcessFigures before = bench::figures_of();
  for (int i = 0; i < count; ++i) {
    if (transaction(i) != 0) {
      std::fprintf(stderr, "bench_line: %s %d failed\n", name, i);
      std::exit(1);
    }
  }
  const bench::ProcessFigures after = bench::figures_of();
  const bench::Rates rates = bench::rates_between(before, after);
  const double per = (after.wall - before.wall) / count;
  const double wire = bytes * kBitsPerByte / kBaud;
  const double with_reply = wire + exchanges * reaction;
  std::printf("%-24s %9.3f ms %9.3f ms %7.3f %9.3f ms %7.3f %8.3f ms %6.2f %% %9.0f\n", name, per * 1e3,
              wire * 1e3, per / wire, with_reply * 1e3, per / with_reply,
              (after.cpu - before.cpu) / count * 1e3, 100 * rates.cpu_share, rates.wake_ups_per_second);
}

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? std::atoi(argv[1]) : 200;
  if (count <= 0) {
    std::fprintf(stderr, "usage: bench_line [transactions per kind]\n");
    return 2;
  }
  std::vector<std::string> options;
  if (const char* trace = std::getenv("BENCH_LINE_ECU_TRACE")) options = {"--trace-file", trace};
  bench::EcuUnderTest ecu(options);
  setenv("ZEL_COM1", ecu.port().c_str(), 1);
  setenv("ZEL_COM2", "/nonexistent/zel-com2", 1);
  platform::start_pc_hardware();
  AvviaLinea();
  Connessione();

  const double reaction = ecu.reaction_seconds();
  std::printf("ECU: %s, 4800 baud, declared reply delay %.0f us; %d transactions a kind\n",
              ecu.description().c_str(), reaction * 1e6, count);
  std::printf("%-24s %12s %12s %7s %12s %7s %11s %8s %9s\n", "transaction", "time", "wire", "ratio",
              "wire+reply", "ratio", "CPU", "CPU", "wake-ups/s");
  measure("setting read (opcode 4)", count, 1, 6, reaction,
          [](int i) { return ValoreSettaggio(static_cast<std::uint8_t>(i % 17)); });
  measure("data read (opcode 7)", count, 1, 6, reaction, [](int i) {
    return RiceviDato(static_cast<std::uint8_t>(DATO_BLOCCO_INIZIO + i % DATO_BLOCCO_LUNGHEZZA));
  });
  // Writes put back the value just read, so the ECU keeps its memory.
  if (RiceviDato(DATO_BLOCCO_INIZIO + 10) != 0) return 1;
  std::uint8_t kept = recived_byte;
  measure("data write (opcode 8)", count, 1, 6, reaction,
          [kept](int) { return SendDato(kept, static_cast<std::uint8_t>(DATO_BLOCCO_INIZIO + 10)); });
  int blocks = count / 20 > 0 ? count / 20 : 1;
  measure("block read 162..220", blocks, DATO_BLOCCO_LUNGHEZZA, 6 * DATO_BLOCCO_LUNGHEZZA, reaction, [](int) {
    for (int address = DATO_BLOCCO_INIZIO; address <= DATO_BLOCCO_FINE; ++address) {
      if (RiceviDato(static_cast<std::uint8_t>(address)) != 0) return std::int16_t{1};
    }
    return std::int16_t{0};
  });
  Disconnessione();
  platform::run_cleanups();
  return 0;
}
