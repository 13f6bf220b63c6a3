// How close the ECU link comes to the line's own limit. The configurator's driver and
// transactions run on the PC hardware model, bridged to a pseudo-terminal on which ecu-sim
// answers as on a real 4800-baud line. For each kind of transaction the benchmark prints
// the time per transaction, the time its bytes need on the wire (10 bits a byte, request
// and reply), their ratio, and the CPU time the process spent per transaction.
//
// Usage: bench_line [transactions per kind, default 200]
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include "configurator/protocollo.h"
#include "configurator/solka.h"
#include "cost.h"
#include "platform/pc_machine.h"
#include "platform/program.h"

namespace {

constexpr double kBaud = 4800.0;
constexpr double kBitsPerByte = 10.0;

struct Simulator {
  pid_t pid = -1;
  std::string pty;

  Simulator() {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    pid = fork();
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      const char* trace = std::getenv("BENCH_LINE_ECU_TRACE");  // ecu-sim's frame trace, when set
      if (trace) {
        execl(ZEL_ECU_SIM, ZEL_ECU_SIM, "--paced", "--baud", "4800", "--trace-file", trace,
              static_cast<char*>(nullptr));
      } else {
        execl(ZEL_ECU_SIM, ZEL_ECU_SIM, "--paced", "--baud", "4800", static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    close(out[1]);
    FILE* output = fdopen(out[0], "r");
    char line[256] = {};
    if (!output || !std::fgets(line, sizeof line, output)) throw std::runtime_error("ecu-sim did not start");
    pty.assign(line, std::strcspn(line, "\n"));
  }
  ~Simulator() {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
  }
};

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
  Simulator ecu;
  setenv("ZEL_COM1", ecu.pty.c_str(), 1);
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
