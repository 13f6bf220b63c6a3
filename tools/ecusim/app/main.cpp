// ecu-sim: the simulated ECU served on a pseudo-terminal.
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <stdexcept>

#include "ecusim/ecu.h"
#include "ecusim/eeprom_file.h"
#include "ecusim/replay.h"
#include "ecusim/settings_file.h"
#include "ecusim/trace.h"
#include "options.h"
#include "pseudo_terminal.h"

namespace {

using ecusim::Micros;

// The signals that end the simulator; each one saves the EEPROM file and removes the link.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Set by an ending signal; the serving loop notices it and ends in normal context.
volatile std::sig_atomic_t stop_requested = 0;

void request_stop(int) { stop_requested = 1; }

Micros monotonic_micros() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return Micros{ts.tv_sec} * 1'000'000 + ts.tv_nsec / 1000;
}

class Tracer {
 public:
  explicit Tracer(std::FILE* out) : out_(out) {}

  void exchange(const ecusim::Exchange& x, const std::vector<ecusim::TimedByte>& timed) {
    line(x.request.at, ecusim::Direction::kToEcu, ecusim::request_bytes(x.request), x.meaning);
    if (timed.empty()) return;
    line(timed.front().at, ecusim::Direction::kFromEcu, x.reply, x.meaning);
  }
  void dropped(const ecusim::DroppedBytes& d) { line(d.at, ecusim::Direction::kDropped, d.bytes, d.reason); }
  void note(Micros at, const std::string& what) { line(at, ecusim::Direction::kDropped, {}, what); }

 private:
  void line(Micros at, ecusim::Direction direction, const std::vector<std::uint8_t>& bytes,
            const std::string& what) {
    std::fprintf(out_, "%s\n", ecusim::trace_line(at, direction, bytes, what).c_str());
    std::fflush(out_);
  }
  std::FILE* out_;
};

// What answers the line: the model, or a recording.
class Responder {
 public:
  virtual ~Responder() = default;
  virtual std::vector<ecusim::TimedByte> receive(std::uint8_t byte, Micros at) = 0;
  // Between requests; `quiet` is how long no byte has come in.
  virtual void idle(Micros now, Micros quiet) = 0;
  // When the simulator stops.
  virtual void finish() = 0;
  virtual void set_listener(const ecusim::Ecu::Listener& listener) = 0;
};

class ModelResponder final : public Responder {
 public:
  ModelResponder(const ecusim::app::Options& options, ecusim::Memory memory)
      : options_(options), ecu_(options.ecu, std::move(memory)) {}

  std::vector<ecusim::TimedByte> receive(std::uint8_t byte, Micros at) override {
    return ecu_.receive(byte, at);
  }
  void idle(Micros now, Micros quiet) override {
    // Keep the engine running between requests, so that a request never waits for it to
    // catch up on a long pause.
    ecu_.live_values(now);
    if (!options_.eeprom.empty() && ecu_.dirty() && quiet > kSaveAfterIdle) save();
  }
  void finish() override {
    if (!options_.eeprom.empty()) save();
  }
  void set_listener(const ecusim::Ecu::Listener& listener) override { ecu_.set_listener(listener); }

 private:
  static constexpr Micros kSaveAfterIdle = 1'000'000;

  void save() {
    ecusim::save_eeprom(options_.eeprom, ecu_.memory().image());
    ecu_.mark_saved();
  }

  const ecusim::app::Options& options_;
  ecusim::Ecu ecu_;
};

class ReplayResponder final : public Responder {
 public:
  explicit ReplayResponder(const ecusim::RecordedLine& recording) : replay_(recording) {}

  std::vector<ecusim::TimedByte> receive(std::uint8_t byte, Micros at) override {
    return replay_.receive(byte, at);
  }
  void idle(Micros, Micros) override {}
  void finish() override { std::fputs(replay_.report().c_str(), stderr); }
  void set_listener(const ecusim::Ecu::Listener& listener) override { replay_.set_listener(listener); }

 private:
  ecusim::Replay replay_;
};

// The recording of --replay, or the model with its memory. A file that could not be saved
// is refused now, not at the first save in mid-session; a recording that cannot be
// replayed likewise.
std::unique_ptr<Responder> make_responder(const ecusim::app::Options& options) {
  if (!options.replay.empty()) {
    const std::vector<ecusim::RecordedLine> lines = ecusim::read_line_trace_file(options.replay);
    return std::make_unique<ReplayResponder>(
        ecusim::answered_line(lines, options.replay_device, options.replay));
  }
  if (!options.eeprom.empty()) ecusim::check_eeprom_savable(options.eeprom);
  ecusim::Memory memory(!options.zel.empty()      ? ecusim::memory_from_settings_file(options.zel)
                        : !options.eeprom.empty() ? ecusim::load_eeprom(options.eeprom)
                                                  : ecusim::factory_defaults());
  return std::make_unique<ModelResponder>(options, std::move(memory));
}

class Server {
 public:
  Server(Responder& responder, int master, Tracer* tracer, Micros origin)
      : responder_(responder), master_(master), tracer_(tracer), origin_(origin) {}

  // Serves until a stop is requested. The ending signals are blocked outside the wait, so a
  // stop can never slip in between the check and the wait.
  void run(const sigset_t& wait_mask) {
    // Reply bytes fall due one byte time apart: the default timer slack of 50 us on each
    // wait would make every one of them late.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    Micros last_request = now();
    while (!stop_requested) {
      send_due();
      responder_.idle(now(), now() - last_request);

      Micros wait = pending_.empty() ? kIdleWait : std::max<Micros>(0, pending_.front().at - now());
      timespec timeout{static_cast<time_t>(wait / 1'000'000), static_cast<long>(wait % 1'000'000) * 1000};
      pollfd p{master_, POLLIN, 0};
      int ready = ::ppoll(&p, 1, &timeout, &wait_mask);
      if (ready < 0) {
        if (errno == EINTR) continue;
        throw std::runtime_error(std::string("waiting for the line: ") + std::strerror(errno));
      }
      if (ready == 0) continue;
      if (p.revents & POLLIN) {
        receive();
        last_request = now();
      } else if (p.revents & (POLLHUP | POLLERR)) {
        ::usleep(10'000);  // no client yet; our own slave descriptor keeps this short-lived
      }
    }
  }

  void finish() { responder_.finish(); }

 private:
  static constexpr Micros kIdleWait = 50'000;

  Micros now() const { return monotonic_micros() - origin_; }

  void receive() {
    std::uint8_t buffer[256];
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return;
    const Micros at = now();
    for (ssize_t i = 0; i < n; ++i) {
      for (const ecusim::TimedByte& t : responder_.receive(buffer[i], at)) {
        auto where = std::upper_bound(pending_.begin(), pending_.end(), t.at,
                                      [](Micros a, const ecusim::TimedByte& b) { return a < b.at; });
        pending_.insert(where, t);
      }
    }
  }

  void send_due() {
    const Micros at = now();
    std::vector<std::uint8_t> chunk;
    while (!pending_.empty() && pending_.front().at <= at) {
      chunk.push_back(pending_.front().value);
      pending_.pop_front();
    }
    std::size_t done = 0;
    while (done < chunk.size()) {
      ssize_t n = ::write(master_, chunk.data() + done, chunk.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // Nobody reads the line and its buffer is full: the bytes are lost, as on a wire.
        if (tracer_)
          tracer_->note(at, std::to_string(chunk.size() - done) + " reply bytes lost: the line is full");
        break;
      }
      done += static_cast<std::size_t>(n);
    }
  }

  Responder& responder_;
  int master_;
  Tracer* tracer_;
  Micros origin_;
  std::deque<ecusim::TimedByte> pending_;
};

int run(const ecusim::app::Options& options) {
  const std::unique_ptr<Responder> responder = make_responder(options);

  std::FILE* trace_out = nullptr;
  if (options.trace) {
    trace_out = options.trace_file.empty() ? stderr : std::fopen(options.trace_file.c_str(), "a");
    if (!trace_out)
      throw std::runtime_error("cannot open the trace file " + options.trace_file + ": " +
                               std::strerror(errno));
  }

  // The ending signals are caught, except a SIGHUP that nohup ignores: then the simulator
  // outlives its terminal, as asked.
  sigset_t stop_signals, wait_mask;
  sigemptyset(&stop_signals);
  for (int signal : kEndingSignals) {
    struct sigaction inherited {};
    ::sigaction(signal, nullptr, &inherited);
    if (signal != SIGHUP || inherited.sa_handler != SIG_IGN) sigaddset(&stop_signals, signal);
  }
  ::sigprocmask(SIG_BLOCK, &stop_signals, &wait_mask);
  struct sigaction action {};
  action.sa_handler = request_stop;
  sigemptyset(&action.sa_mask);
  for (int signal : kEndingSignals) {
    if (!sigismember(&stop_signals, signal)) continue;
    sigdelset(&wait_mask, signal);
    ::sigaction(signal, &action, nullptr);
  }

  ecusim::app::PseudoTerminal pty;
  if (!options.link.empty()) pty.link(options.link);

  const Micros origin = monotonic_micros();
  Tracer tracer(trace_out);
  if (trace_out) {
    responder->set_listener({[&tracer](const ecusim::Exchange& x, const std::vector<ecusim::TimedByte>& t) {
                               tracer.exchange(x, t);
                             },
                             [&tracer](const ecusim::DroppedBytes& d) { tracer.dropped(d); }});
  }

  std::printf("%s\n", pty.slave_path().c_str());
  std::fflush(stdout);

  Server server(*responder, pty.master(), trace_out ? &tracer : nullptr, origin);
  server.run(wait_mask);
  server.finish();
  if (trace_out && trace_out != stderr) std::fclose(trace_out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ecusim::app::Options options;
  try {
    options = ecusim::app::parse_options(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "ecu-sim: %s\nTry 'ecu-sim --help' for the options.\n", e.what());
    return 2;
  }
  if (options.help) {
    std::fputs(ecusim::app::usage().c_str(), stdout);
    return 0;
  }
  try {
    return run(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ecu-sim: %s\n", e.what());
    return 1;
  }
}
