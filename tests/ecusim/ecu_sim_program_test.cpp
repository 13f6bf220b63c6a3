// ecu-sim as a program: started on a pseudo-terminal and spoken to by a plain termios client.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ecusim/eeprom_file.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kOwnCode = ECU_SIM_OWN_CODE;
constexpr std::uint8_t kUniversalCode = ECU_SIM_UNIVERSAL_CODE;

// Reads what a descriptor delivers until `count` bytes or `timeout` has passed.
std::string read_some(int fd, std::size_t count, std::chrono::milliseconds timeout) {
  std::string out;
  const auto end = Clock::now() + timeout;
  while (out.size() < count && Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (::poll(&p, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0) continue;
    char buffer[256];
    ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, count - out.size()));
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

class Simulator {
 public:
  explicit Simulator(std::vector<std::string> args) {
    int out[2], err[2];
    EXPECT_EQ(::pipe(out), 0);
    EXPECT_EQ(::pipe(err), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      ::close(out[0]);
      ::close(err[0]);
      std::vector<char*> argv{const_cast<char*>(ECU_SIM_PATH)};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(ECU_SIM_PATH, argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~Simulator() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
    ::close(err_);
  }

  // The first line on stdout: the slave side of the pseudo-terminal.
  std::string slave_path() {
    std::string line;
    while (!line.ends_with('\n')) {
      std::string more = read_some(out_, 1, std::chrono::seconds(5));
      if (more.empty()) return line;
      line += more;
    }
    line.pop_back();
    return line;
  }

  // Waits for the program to end; its exit status, or -1 when it is still running.
  int wait(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto end = Clock::now() + timeout;
    do {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
      }
      ::usleep(5000);
    } while (Clock::now() < end);
    return -1;
  }
  void stop() { ::kill(pid_, SIGTERM); }
  std::string stderr_text() { return read_some(err_, 1 << 16, std::chrono::milliseconds(200)); }
  std::string stdout_text() { return read_some(out_, 1 << 16, std::chrono::milliseconds(200)); }

 private:
  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  int status_ = -1;
};

// The PC's end: the slave opened and set up as a serial line, raw, 4800 baud, 8N1.
class Client {
 public:
  explicit Client(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0) << path;
    termios t{};
    ::tcgetattr(fd_, &t);
    ::cfmakeraw(&t);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    ::cfsetispeed(&t, B4800);
    ::cfsetospeed(&t, B4800);
    ::tcsetattr(fd_, TCSANOW, &t);
  }
  ~Client() { ::close(fd_); }

  Bytes ask(const Bytes& request, std::size_t reply_length) {
    EXPECT_EQ(::write(fd_, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    std::string got = read_some(fd_, reply_length, std::chrono::milliseconds(500));
    return Bytes(got.begin(), got.end());
  }
  // Reads for a while longer: what arrives unasked.
  Bytes extra() {
    std::string got = read_some(fd_, 64, std::chrono::milliseconds(50));
    return Bytes(got.begin(), got.end());
  }

 private:
  int fd_;
};

fs::path scratch_dir() {
  fs::path dir =
      fs::temp_directory_path() / ("ecu-sim-test-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(EcuSimProgram, AnswersATermiosClientOnItsPty) {
  Simulator sim({});
  const std::string path = sim.slave_path();
  ASSERT_TRUE(path.starts_with("/dev/pts/")) << path;
  struct {
    Bytes request;
    Bytes reply;
  } exchanges[] = {
      {{10, 10}, {130}},
      {{1, 1}, {kOwnCode, kOwnCode}},
      {{4, 4, 8}, {130, 0, 130}},
      {{8, 204, 20, 232}, {130, 130}},
      {{7, 204, 211}, {130, 20, 150}},
      {{12, 1, 13}, {130, 130}},
      {{9, 9}, {130, 130}},
  };
  {
    Client pc(path);
    for (auto& x : exchanges) EXPECT_EQ(pc.ask(x.request, x.reply.size()), x.reply);
    EXPECT_TRUE(pc.extra().empty()) << "one reply per request, nothing more";
    Bytes live = pc.ask({11, 11}, 10);
    ASSERT_EQ(live.size(), 10u);
    EXPECT_EQ(live.front(), 130);
  }
  // The client went away and comes back: the line still works.
  Client again(path);
  EXPECT_EQ(again.ask({1, 1}, 2), (Bytes{kOwnCode, kOwnCode}));
  sim.stop();
  EXPECT_EQ(sim.wait(), 0);
}

TEST(EcuSimProgram, KeepsTheEepromFileAcrossRunsAndLinksTheSlave) {
  const fs::path dir = scratch_dir();
  const fs::path eeprom = dir / "eeprom.txt";
  const fs::path link = dir / "ecu";
  {
    Simulator sim({"--eeprom", eeprom.string(), "--link", link.string()});
    const std::string path = sim.slave_path();
    ASSERT_EQ(fs::read_symlink(link), path);
    Client pc(link.string());
    EXPECT_EQ(pc.ask({8, 204, 20, 232}, 2), (Bytes{130, 130}));
    EXPECT_EQ(pc.ask({5, 4, 3, 12}, 2), (Bytes{130, 130}));
    sim.stop();
    EXPECT_EQ(sim.wait(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << "the link goes with the simulator";
  }
  ecusim::MemoryImage saved = ecusim::load_eeprom(eeprom);
  EXPECT_EQ(saved.data[204], 20);
  EXPECT_EQ(saved.settings[4], 3);
  {
    Simulator sim({"--eeprom", eeprom.string()});
    Client pc(sim.slave_path());
    EXPECT_EQ(pc.ask({7, 204, 211}, 3), (Bytes{130, 20, 150}));
    EXPECT_EQ(pc.ask({5, 8, 1, 14}, 2), (Bytes{130, 130}));  // erase
    sim.stop();
    EXPECT_EQ(sim.wait(), 0);
  }
  EXPECT_EQ(ecusim::load_eeprom(eeprom).data[204], 58);
  fs::remove_all(dir);
}

TEST(EcuSimProgram, SavesTheEepromOnceTheLineIsQuiet) {
  const fs::path dir = scratch_dir();
  const fs::path eeprom = dir / "eeprom.txt";
  Simulator sim({"--eeprom", eeprom.string()});
  Client pc(sim.slave_path());
  EXPECT_EQ(pc.ask({8, 204, 20, 232}, 2), (Bytes{130, 130}));
  // Saved about a second after the last request, while the simulator keeps running.
  const auto end = Clock::now() + std::chrono::seconds(5);
  while (!fs::exists(eeprom) && Clock::now() < end) ::usleep(20'000);
  ASSERT_TRUE(fs::exists(eeprom));
  EXPECT_EQ(ecusim::load_eeprom(eeprom).data[204], 20);
  EXPECT_EQ(sim.wait(std::chrono::milliseconds(0)), -1) << "still serving";
  fs::remove_all(dir);
}

TEST(EcuSimProgram, UniversalIdentityAndTrace) {
  const fs::path dir = scratch_dir();
  const fs::path trace = dir / "trace.txt";
  {
    Simulator sim({"--customer", "universal", "--trace-file", trace.string()});
    Client pc(sim.slave_path());
    EXPECT_EQ(pc.ask({1, 1}, 2), (Bytes{kUniversalCode, kUniversalCode}));
    EXPECT_EQ(pc.ask({11, 11}, 9).size(), 9u);
    EXPECT_EQ(pc.ask({4, 4, 8}, 3), (Bytes{130, 0, 130}));
    sim.stop();
    EXPECT_EQ(sim.wait(), 0);
  }
  std::ifstream in(trace);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("PC>ECU  4 4 8"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("ECU>PC  130 0 130"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("read setting 4 -> 0"), std::string::npos) << text.str();
  fs::remove_all(dir);
}

TEST(EcuSimProgram, PacedRepliesTakeTheirWireTime) {
  Simulator sim({"--paced"});
  Client pc(sim.slave_path());
  const auto start = Clock::now();
  Bytes live = pc.ask({11, 11}, 10);
  const auto elapsed = Clock::now() - start;
  ASSERT_EQ(live.size(), 10u);
  // 2 request bytes and 10 reply bytes at 10 bits a byte and 4800 baud: 25 ms.
  EXPECT_GE(elapsed, std::chrono::microseconds(12 * 2083));
}

TEST(EcuSimProgram, ScheduledFaultHitsTheNamedRequest) {
  Simulator sim({"--fault", "busy@2", "--fault", "bad-checksum@3"});
  Client pc(sim.slave_path());
  EXPECT_EQ(pc.ask({7, 193, 200}, 3), (Bytes{130, 10, 140}));
  EXPECT_EQ(pc.ask({7, 193, 200}, 2), (Bytes{124, 124}));
  EXPECT_EQ(pc.ask({7, 193, 200}, 3), (Bytes{130, 10, 141}));
}

struct BadStart {
  std::vector<std::string> args;
  int status;
  std::string message;
};

TEST(EcuSimProgram, BadCommandLinesAndFilesAreRefusedClearly) {
  const fs::path dir = scratch_dir();
  std::ofstream(dir / "bad.txt") << "not an eeprom\n";
  const BadStart cases[] = {
      {{"--bogus"}, 2, "unknown option '--bogus'"},
      {{"--customer", "300"}, 2, "--customer: '300' is not a whole number from 0 to 255"},
      {{"--fault", "loud=0.5"}, 2, "bad fault 'loud=0.5'"},
      {{"--eeprom"}, 2, "--eeprom needs a value"},
      {{"--paced=yes"}, 2, "--paced takes no value"},
      {{"--eeprom", (dir / "bad.txt").string()}, 1, "bad.txt:1: not an ECU EEPROM file"},
  };
  for (const BadStart& c : cases) {
    Simulator sim(c.args);
    EXPECT_EQ(sim.wait(), c.status) << c.args[0];
    std::string err = sim.stderr_text();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_TRUE(sim.stdout_text().empty()) << "no terminal is offered";
  }
  fs::remove_all(dir);
}

TEST(EcuSimProgram, HelpListsTheOptions) {
  Simulator sim({"--help"});
  EXPECT_EQ(sim.wait(), 0);
  std::string help = sim.stdout_text();
  for (const char* option : {"--customer", "--eeprom", "--fault", "--seed", "--paced", "--trace", "--link"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
