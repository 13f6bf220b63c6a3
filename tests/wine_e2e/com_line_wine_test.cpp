// The Windows build's serial line on a COM port under Wine, against a Linux pseudo-terminal
// that the prefix maps COM1 to: the test plays the port's far end on the master and drives the
// line through com_line_probe.exe (tests/wine_probes) over pipes. Wine's own serial layer sits
// between the two: this is the line on Wine's COM port, not on Windows'.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pty_pair.h"
#include "wine_prefix.h"

namespace {

using namespace std::chrono_literals;
using hardware_test::PtyPair;
using Steady = std::chrono::steady_clock;

// The probe under Wine, spoken to over pipes: one command a line, one answer a line.
class Probe {
 public:
  explicit Probe(const e2e::ChildSpec& spec) {
    int to_child[2], from_child[2];
    if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(to_child[0], 0);
      ::dup2(from_child[1], 1);
      // Wine's server, started by the probe's Wine, writes its object dumps there when a
      // terminal it holds hangs up.
      int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
      ::dup2(nowhere, 2);
      for (const auto& [name, value] : spec.environment) ::setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(spec.program.c_str())};
      for (const std::string& a : spec.arguments) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(spec.program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    in_ = to_child[1];
    out_ = from_child[0];
  }
  ~Probe() {
    ::close(in_);  // the probe ends at the end of its input
    int status = 0;
    if (!wait_for(status, 20s)) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    ::close(out_);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  // The probe's answer to `command` (without its mark), or "no answer" at the time-out. Lines
  // that are not the probe's (Wine's own reports) are passed over.
  std::string ask(const std::string& command, std::chrono::milliseconds timeout = 30s) {
    std::string line = command + "\n";
    if (::write(in_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "no answer";
    const auto end = Steady::now() + timeout;
    for (;;) {
      for (std::size_t newline; (newline = pending_.find('\n')) != std::string::npos;) {
        std::string answer = pending_.substr(0, newline);
        pending_.erase(0, newline + 1);
        if (!answer.empty() && answer.back() == '\r') answer.pop_back();  // a Windows text stream's line end
        if (answer.rfind("probe: ", 0) == 0) return answer.substr(7);
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Steady::now()).count();
      pollfd p{out_, POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return "no answer";
      char buffer[4096];
      ssize_t n = ::read(out_, buffer, sizeof buffer);
      if (n <= 0) return "no answer";
      pending_.append(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  bool wait_for(int& status, std::chrono::milliseconds timeout) {
    const auto end = Steady::now() + timeout;
    // The probe's end closes its output: the read sees the end, then the child is reaped.
    while (Steady::now() < end) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) return true;
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, 100) > 0) {
        char buffer[4096];
        if (::read(out_, buffer, sizeof buffer) <= 0) return ::waitpid(pid_, &status, 0) == pid_;
      }
    }
    return false;
  }

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string pending_;
};

struct Handed {
  unsigned byte;
  long long after_us;  // after the first byte of the read
};

// "read 55@0 66@2083" (or "timeout ...") as bytes and times.
std::vector<Handed> handed_over(const std::string& answer) {
  std::istringstream words(answer);
  std::string word;
  words >> word;
  std::vector<Handed> bytes;
  while (words >> word) {
    auto at = word.find('@');
    bytes.push_back({static_cast<unsigned>(std::stoul(word.substr(0, at), nullptr, 16)),
                     std::stoll(word.substr(at + 1))});
  }
  return bytes;
}

constexpr long long kCharacterUs4800 = 2084;  // 10 bits at 4800 baud, rounded up

class WineComLine : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_ = wine_e2e::WinePrefix::from_environment();
    if (!prefix_)
      GTEST_SKIP() << "no Windows build named (ZEL_WINDOWS_BIN, ZEL_WINE_RUN, ZEL_WINE_PEER_PREFIX)";
    far_end_ = std::make_unique<PtyPair>();
    prefix_->plug_com1(far_end_->slave());
    probe_ = std::make_unique<Probe>(prefix_->program("com_line_probe.exe"));
  }

  std::optional<wine_e2e::WinePrefix> prefix_;
  std::unique_ptr<PtyPair> far_end_;
  std::unique_ptr<Probe> probe_;
};

TEST_F(WineComLine, PortsThatAreNotThereGiveTheReasonsTheLinuxBuildGives) {
  const struct {
    const char* name;
    const char* answer;
  } cases[] = {
      {"COM2", "error COM2: No such file or directory"},  // mapped to a path that does not exist
      {"COM8", "error COM8: No such file or directory"},  // not mapped at all
      {"NUL", "error NUL: Inappropriate ioctl for device"},
  };
  for (const auto& c : cases) EXPECT_EQ(probe_->ask(std::string("open ") + c.name), c.answer) << c.name;
}

TEST_F(WineComLine, DivisorAndLineFormatBecomeThePtysSettings) {
  ASSERT_EQ(probe_->ask("open COM1"), "open");
  ASSERT_EQ(probe_->ask("apply 4800 8 N 1"), "ok");
  termios t = far_end_->slave_settings();
  EXPECT_EQ(cfgetospeed(&t), B4800);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & CSTOPB, 0u);
  // Raw: no byte of the protocol may be taken for a control character or translated.
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(t.c_iflag & (ICRNL | IXON), 0u);

  ASSERT_EQ(probe_->ask("apply 1200 8 N 2"), "ok");
  t = far_end_->slave_settings();
  EXPECT_EQ(cfgetospeed(&t), B1200);
  EXPECT_NE(t.c_cflag & CSTOPB, 0u);
}

TEST_F(WineComLine, BytesCrossBothWaysAndABurstIsHandedOverAtTheLinesPace) {
  ASSERT_EQ(probe_->ask("open COM1"), "open");
  ASSERT_EQ(probe_->ask("apply 4800 8 N 1"), "ok");
  ASSERT_EQ(probe_->ask("write 10 20 30 ff"), "ok");
  EXPECT_EQ(far_end_->read(4, 10s), (std::vector<std::uint8_t>{0x10, 0x20, 0x30, 0xFF}));

  std::vector<std::uint8_t> burst;
  for (unsigned b = 0; b < 20; ++b) burst.push_back(static_cast<std::uint8_t>(0xE0 + b));
  far_end_->write(burst);
  std::vector<Handed> got = handed_over(probe_->ask("read 20 10000"));
  ASSERT_EQ(got.size(), burst.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].byte, burst[i]) << "byte " << i;
  // A pty does no pacing: the line hands the burst over one character time apart, as the wire
  // would have brought it (the first byte may itself have been handed a little late).
  const long long span = got.back().after_us;
  EXPECT_GE(span, 18 * kCharacterUs4800) << "handed over faster than the line";
  EXPECT_LT(span, 19 * kCharacterUs4800 * 2) << "handed over at half the line's pace or slower";
}

TEST_F(WineComLine, APtyHasNoModemLinesAndThatIsNoError) {
  ASSERT_EQ(probe_->ask("open COM1"), "open");
  EXPECT_EQ(probe_->ask("modem 1 1"), "modem 0");
  ASSERT_EQ(probe_->ask("write 5a"), "ok");
  EXPECT_EQ(far_end_->read(1, 10s), (std::vector<std::uint8_t>{0x5A}));
}

TEST_F(WineComLine, AFarEndThatGoesAwayAndComesBackUnderTheSameNameIsOpenedAgain) {
  ASSERT_EQ(probe_->ask("open COM1"), "open");
  ASSERT_EQ(probe_->ask("apply 4800 8 N 1"), "ok");
  far_end_.reset();  // hang-up: the master closed
  auto back = std::make_unique<PtyPair>();
  prefix_->plug_com1(back->slave());
  // Bytes the line sends while the port is gone are lost, as on a wire: it is back once one
  // of them reaches the new far end.
  std::vector<std::uint8_t> got;
  for (const auto end = Steady::now() + 20s; got.empty() && Steady::now() < end;) {
    ASSERT_EQ(probe_->ask("write 77"), "ok");
    got = back->read(1, 200ms);
  }
  ASSERT_EQ(got, (std::vector<std::uint8_t>{0x77})) << "the line did not open the port again";
  // With the settings the UART last gave it.
  termios t = back->slave_settings();
  EXPECT_EQ(cfgetospeed(&t), B4800);
  back->write({0x55, 0x66});
  std::vector<Handed> in = handed_over(probe_->ask("read 2 10000"));
  ASSERT_EQ(in.size(), 2u);
  EXPECT_EQ(in[0].byte, 0x55u);
  EXPECT_EQ(in[1].byte, 0x66u);
}

}  // namespace
