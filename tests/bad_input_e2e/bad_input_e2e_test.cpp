// The English configurator on serial lines that carry no ECU: one that sends random bytes
// without a pause, and one that echoes back whatever it is sent (a loopback plug). The
// configurator must tell that there is no ECU, end with status 1 at a key, give the terminal
// back, and then say what the line sent; it must never hang on the line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "e2e/terminal_session.h"

namespace {

using namespace e2e;

// The far side of a pty, played by a thread of the test until the line is destroyed.
class FarSide {
 public:
  static constexpr std::uint8_t kStatusOk = 130;

  // noise: random bytes. acknowledging_noise: every other byte the ECU's status OK, so that
  // the port search takes the line for an ECU, and the rest random, never twice OK in a row.
  // echo: a loopback plug.
  enum class Kind { noise, acknowledging_noise, echo };

  explicit FarSide(Kind kind) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) throw std::runtime_error("pty");
    slave_ = ::ptsname(master_);
    // Raw from the start, so that the line discipline neither echoes nor translates what the
    // far side sends before the configurator opens the device.
    int slave = ::open(slave_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    ::close(slave);
    thread_ = std::thread(
        [this, kind] { kind == Kind::echo ? echo() : send_noise(kind == Kind::acknowledging_noise); });
  }
  ~FarSide() {
    stop_ = true;
    thread_.join();
    ::close(master_);
  }
  FarSide(const FarSide&) = delete;
  FarSide& operator=(const FarSide&) = delete;

  const std::string& slave() const { return slave_; }
  std::uint64_t bytes_sent() const { return sent_; }

 private:
  // Random bytes as fast as the line takes them; what the configurator sends is read and dropped.
  void send_noise(bool acknowledging) {
    std::mt19937 random(20240613);
    std::vector<std::uint8_t> chunk(256);
    while (!stop_) {
      for (std::size_t i = 0; i < chunk.size(); ++i) {
        chunk[i] = static_cast<std::uint8_t>(random());
        if (acknowledging) chunk[i] = i % 2 ? kStatusOk : static_cast<std::uint8_t>(chunk[i] % kStatusOk);
      }
      pollfd p{master_, POLLOUT | POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      if (p.revents & POLLIN) drain();
      if (p.revents & POLLOUT) {
        ssize_t n = ::write(master_, chunk.data(), chunk.size());
        if (n > 0) sent_ += static_cast<std::uint64_t>(n);
      }
    }
  }

  // Every byte back as it comes.
  void echo() {
    std::uint8_t buffer[256];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) continue;
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      for (ssize_t done = 0; n > 0 && done < n && !stop_;) {
        ssize_t w = ::write(master_, buffer + done, static_cast<std::size_t>(n - done));
        if (w > 0) {
          done += w;
          sent_ += static_cast<std::uint64_t>(w);
        }
      }
    }
  }

  void drain() {
    std::uint8_t buffer[256];
    while (::read(master_, buffer, sizeof buffer) > 0) {
    }
  }

  int master_ = -1;
  std::string slave_;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> sent_{0};
  std::thread thread_;
};

TerminalOptions configurator(const std::string& com1) {
  TerminalOptions options;
  options.child.program = ZEL_CONFIGURATOR;
  options.child.environment = {{"ZEL_COM1", com1}, {"ZEL_COM2", ""}};
  options.default_timeout = 30s;
  return options;
}

// The message that there is no ECU, and the end with status 1 after `keys`.
void expect_no_ecu_and_a_clean_end(TerminalSession& term, const char* message, const char* keys = " ") {
  ASSERT_TRUE(term.wait_for_text(message)) << term.dump();
  ASSERT_TRUE(term.wait_for_text("Press any key to continue")) << term.dump();
  term.type(keys);
  auto end = term.wait_for_end();
  ASSERT_TRUE(end) << "no end after the key\n" << term.dump();
  EXPECT_TRUE(end->exited_with(1)) << *end;
  EXPECT_FALSE(term.alternate_screen());
  EXPECT_TRUE(term.cursor_visible());
}

// Random bytes may pass for the probe's answer; the identification then fails.
void expect_either_message_and_a_clean_end(TerminalSession& term) {
  ASSERT_TRUE(term.wait_until([&] {
    return term.find("CONNECTION IMPOSSIBLE ...") || term.find("CONNECTION ERROR !");
  })) << term.dump();
  // The second key ends the disconnection that follows a refused identification, which a
  // line that never acknowledges it and never falls silent keeps asking again: a key ends
  // it, as it ends every exchange.
  expect_no_ecu_and_a_clean_end(
      term, term.find("CONNECTION ERROR !") ? "CONNECTION ERROR !" : "CONNECTION IMPOSSIBLE ...", "  ");
}

// After the end, what the port's device sent is told: bytes no ECU sends (or, when two
// random bytes happened to look like an identification, an ECU of a foreign code).
bool noise_told(TerminalSession& term) {
  return term.wait_until([&] {
    std::optional<Position> at = term.find("bytes that are no ECU's reply (noise, or another speed)");
    return (at && term.text_at(1, at->row, 6) == "COM1: ") || term.find("COM1: an ECU with customer code");
  });
}

TEST(BadLine, ALineOfRandomBytesWithoutPauseIsNoEcu) {
  FarSide line(FarSide::Kind::noise);
  TerminalSession term(configurator(line.slave()));
  expect_either_message_and_a_clean_end(term);
  EXPECT_GT(line.bytes_sent(), 0u);
  EXPECT_TRUE(noise_told(term)) << term.dump();
}

// Half the bytes answer the probe: most runs take the line for an ECU and refuse it at the
// identification, the others find no ECU.
TEST(BadLine, NoiseThatAnswersTheProbeIsNoEcu) {
  FarSide line(FarSide::Kind::acknowledging_noise);
  TerminalSession term(configurator(line.slave()));
  expect_either_message_and_a_clean_end(term);
  EXPECT_TRUE(noise_told(term)) << term.dump();
}

TEST(BadLine, ALineThatEchoesEverythingBackIsNoEcu) {
  FarSide line(FarSide::Kind::echo);
  TerminalSession term(configurator(line.slave()));
  expect_no_ecu_and_a_clean_end(term, "CONNECTION IMPOSSIBLE ...");
  EXPECT_GT(line.bytes_sent(), 0u) << "the probe came back";
  EXPECT_TRUE(term.wait_for_text("COM1: only our own bytes came back (an echo or a loopback, no ECU)"))
      << term.dump();
}

}  // namespace
