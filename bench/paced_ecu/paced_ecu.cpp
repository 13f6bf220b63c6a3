// paced-ecu: a minimal ECU on a pseudo-terminal for the benchmarks, written apart from ecu-sim
// so that the figures do not rest on one model of the wire alone. It answers the requests the
// live view and the link benchmark make, with fixed values, and keeps the wire's timing
// exactly: a reply starts its reaction time after the request's last byte would have ended on
// the wire, and each reply byte is written when it would be complete, on an absolute timeline.
//
// Usage: paced-ecu [--baud N] [--customer own|universal|CODE] [--reaction-us N]
//                  [--trace-file FILE] [--paced]
// Prints the slave side of its terminal, then serves until it is ended by a signal.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Nanos = std::int64_t;

Nanos monotonic() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return Nanos{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

void sleep_until(Nanos when) {
  timespec t{static_cast<time_t>(when / 1'000'000'000), static_cast<long>(when % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
  }
}

struct Settings {
  unsigned baud = 4800;
  std::uint8_t code = PACED_ECU_OWN_CODE;
  Nanos reaction = 300'000;
  std::string trace;
};

// Request lengths by opcode, checksum included; 0: not an opcode.
std::size_t request_length(std::uint8_t opcode) {
  switch (opcode) {
    case 1:
    case 9:
    case 10:
    case 11:
    case 13:
      return 2;
    case 4:
    case 7:
    case 12:
      return 3;
    case 5:
    case 8:
      return 4;
    default:
      return 0;
  }
}

constexpr std::uint8_t kAck = 130;

std::vector<std::uint8_t> with_checksum(std::vector<std::uint8_t> bytes) {
  std::uint8_t sum = 0;
  for (std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
  bytes.push_back(sum);
  return bytes;
}

std::vector<std::uint8_t> reply_to(const std::vector<std::uint8_t>& request, const Settings& s) {
  switch (request[0]) {
    case 1:
      return {s.code, s.code};
    case 10:
      return {kAck};
    case 11: {
      // The longer live frame goes with the build's own code.
      std::vector<std::uint8_t> frame{kAck, 100, 128, 60, 90, 30, 40, 50};
      if (s.code == PACED_ECU_OWN_CODE) frame.push_back(70);
      return with_checksum(frame);
    }
    case 4:
    case 7:
      return with_checksum({kAck, 0});
    default:
      return {kAck, kAck};
  }
}

bool parse(int argc, char** argv, Settings& s) {
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--paced") continue;
    if (i + 1 >= argc) return false;
    std::string value = argv[++i];
    if (option == "--baud") {
      s.baud = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
      if (s.baud == 0) return false;
    } else if (option == "--customer") {
      if (value == "own") {
        s.code = PACED_ECU_OWN_CODE;
      } else if (value == "universal") {
        s.code = PACED_ECU_UNIVERSAL_CODE;
      } else {
        s.code = static_cast<std::uint8_t>(std::strtoul(value.c_str(), nullptr, 0));
      }
    } else if (option == "--reaction-us") {
      s.reaction = std::strtoll(value.c_str(), nullptr, 10) * 1000;
    } else if (option == "--trace-file") {
      s.trace = value;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  if (!parse(argc, argv, s)) {
    std::fprintf(stderr,
                 "usage: paced-ecu [--baud N] [--customer own|universal|CODE] [--reaction-us N] "
                 "[--trace-file FILE]\n");
    return 2;
  }
  ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::perror("paced-ecu: pseudo-terminal");
    return 1;
  }
  std::string slave = ptsname(master);
  // Kept open, and raw, so that nothing is echoed before the PC side sets its line up and the
  // master never sees a hang-up between two clients.
  int own_slave = open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios raw{};
  tcgetattr(own_slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(own_slave, TCSANOW, &raw);
  std::FILE* trace = s.trace.empty() ? nullptr : std::fopen(s.trace.c_str(), "a");
  std::printf("%s\n", slave.c_str());
  std::fflush(stdout);

  const Nanos byte_time = Nanos{10} * 1'000'000'000 / s.baud;       // start, 8 data bits, stop
  const Nanos silence = std::max<Nanos>(5'000'000, 3 * byte_time);  // ends a partial request
  std::vector<std::uint8_t> request;
  Nanos first_at = 0, last_at = 0;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, -1) < 0) continue;
    if (p.revents & (POLLHUP | POLLERR)) {
      usleep(10'000);
      continue;
    }
    std::uint8_t buffer[64];
    ssize_t n = read(master, buffer, sizeof buffer);
    const Nanos at = monotonic();
    for (ssize_t i = 0; i < n; ++i) {
      if (!request.empty() && at - last_at > silence) request.clear();
      if (request.empty()) {
        if (request_length(buffer[i]) == 0) continue;
        first_at = at;
      }
      request.push_back(buffer[i]);
      last_at = at;
      if (request.size() < request_length(request[0])) continue;
      std::vector<std::uint8_t> body(request.begin(), request.end() - 1);
      const bool sound = with_checksum(body) == request;
      if (trace) {
        std::fprintf(trace, "%.6f PC>ECU ", static_cast<double>(at) * 1e-9);
        for (std::uint8_t b : request) std::fprintf(trace, " %u", b);
        if (request[0] == 4) std::fprintf(trace, "   read setting %u ", request[1]);
        std::fprintf(trace, "\n");
        std::fflush(trace);
      }
      if (sound) {
        // A PC's UART hands each byte to the line as its first bit goes out: the request ends
        // on the wire one byte time a byte after its first byte came. The reply starts its
        // reaction time later, and its bytes are complete one byte time apart from then on.
        Nanos start =
            std::max(last_at, first_at + static_cast<Nanos>(request.size()) * byte_time) + s.reaction;
        std::vector<std::uint8_t> reply = reply_to(request, s);
        for (std::size_t k = 0; k < reply.size(); ++k) {
          sleep_until(start + static_cast<Nanos>(k + 1) * byte_time);
          [[maybe_unused]] auto written = write(master, &reply[k], 1);
        }
      }
      request.clear();
    }
  }
}
