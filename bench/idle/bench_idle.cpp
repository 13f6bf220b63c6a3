// What a configurator costs while it waits for a key: 10 s in the main menu, then 10 s in an
// entry field, each on a pty of its own against an ECU on another (ecu-sim unless the
// environment names another: see bench/ecu_under_test.h). Prints the CPU share and the
// wake-ups per second of the configurator, all its threads.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/ecu_under_test.h"
#include "bench/process_figures.h"
#include "e2e/pty_child.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kMeasured = std::chrono::seconds(10);

// Reads what the program writes to its terminal for `length`, or until `text` has appeared.
bool Read(int master, std::chrono::milliseconds length, std::string& seen, const std::string& text = {}) {
  const auto end = Clock::now() + length;
  while (Clock::now() < end) {
    if (!text.empty() && seen.find(text) != std::string::npos) return true;
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 10) <= 0) continue;
    char block[4096];
    ssize_t n = read(master, block, sizeof block);
    if (n <= 0) return false;
    seen.append(block, static_cast<std::size_t>(n));
  }
  return text.empty();
}

// Starts `program` on the ECU's port, waits for its main menu, measures while it waits for a
// key, then sends `leave` to end it.
bool Measure(const char* what, const char* program, const std::string& leave) {
  bench::EcuUnderTest ecu;
  e2e::ChildSpec spec;
  spec.program = program;
  spec.environment = {{"ZEL_COM1", ecu.port()},
                      {"ZEL_COM2", "/nonexistent"},
                      {"TERM", "xterm-256color"},
                      {"LC_ALL", "C.UTF-8"}};
  e2e::PtyChild child(spec);
  std::string seen;
  if (!Read(child.master(), std::chrono::seconds(30), seen, "AUTOREGISTRANTE")) {
    std::fprintf(stderr, "bench_idle: %s: the main menu did not come\n", what);
    return false;
  }
  Read(child.master(), std::chrono::seconds(1), seen);  // settles
  const bench::ProcessFigures before = bench::figures_of(child.pid());
  Read(child.master(), kMeasured, seen);
  const bench::ProcessFigures after = bench::figures_of(child.pid());
  const bench::Rates rates = bench::rates_between(before, after);
  std::printf("%-12s CPU %6.3f %% of one core, %6.2f wake-ups/s (%llu in %.1f s)\n", what,
              100 * rates.cpu_share, rates.wake_ups_per_second,
              static_cast<unsigned long long>(after.wake_ups - before.wake_ups), after.wall - before.wall);
  (void)!write(child.master(), leave.data(), leave.size());
  Read(child.master(), std::chrono::seconds(2), seen);
  return true;
}

}  // namespace

int main() {
  std::printf("a configurator waiting for a key, %lld s each\n", static_cast<long long>(kMeasured.count()));
  bool ok = Measure("main menu", ZEL_CONFIGURATOR, "q");
  ok = Measure("entry field", BENCH_IDLE_FIELD, "\r") && ok;
  return ok ? 0 : 1;
}
