// ecu-sim as a program: started on a pseudo-terminal and spoken to by a plain termios client.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/ecu_sim_child.h"
#include "ecusim/eeprom_file.h"
#include "scratch/folder.h"

namespace {

namespace fs = std::filesystem;
using e2e::ChildEnd;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// The identity codes come from the build as macros. The identity request 1 1 is expected to return
// the code twice, so both bytes of that reply are compared with the same constant.
constexpr std::uint8_t kOwnCode = ECU_SIM_OWN_CODE;
constexpr std::uint8_t kUniversalCode = ECU_SIM_UNIVERSAL_CODE;

// Reads what a descriptor delivers until `count` bytes or `timeout` has passed.
std::string read_some(int fd, std::size_t count, std::chrono::milliseconds timeout) {
  // A short result is how a timeout, an end of file or a read error shows up. Nothing is thrown or
  // reported here, so callers have to compare the length or the bytes. With a count of 0 the loop
  // never runs and the line is left unread.
  std::string out;
  const auto end = Clock::now() + timeout;
  while (out.size() < count && Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    // The clock is read again after the loop test, so the rest can already be negative, and poll
    // would take a negative timeout as "wait for ever"; the max below holds it at 0. The cast cuts
    // 0.4 ms down to 0, so the last fraction of a millisecond is spent looping without a wait.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    // Both a timeout and an interrupted poll come back here, and the loop condition decides
    // whether time is left.
    if (::poll(&p, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0) continue;
    char buffer[256];
    // Never takes more than was asked for: surplus bytes stay in the line, where the next read
    // finds them. This is what lets extra() notice a reply that was too long.
    ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, count - out.size()));
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

// The PC's end: the slave opened and set up as a serial line, raw, 4800 baud, 8N1.
class Client {
 public:
  // O_NOCTTY keeps the slave from becoming the test's controlling terminal, and O_CLOEXEC keeps
  // the descriptor out of programs executed while a client is open.
  explicit Client(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed open
    // is recorded and the test goes on with descriptor -1.
    EXPECT_GE(fd_, 0) << path;
    // Raw mode matters because requests and replies are binary. With output processing on, the
    // request 10 10 could leave as 13 10 13 10, and with echo on, replies would go back to the
    // simulator as if they were requests.
    termios t{};
    ::tcgetattr(fd_, &t);
    ::cfmakeraw(&t);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    ::cfsetispeed(&t, B4800);
    ::cfsetospeed(&t, B4800);
    ::tcsetattr(fd_, TCSANOW, &t);
  }
  ~Client() { ::close(fd_); }

  // Sends the whole request in one write, then waits at most 500 ms for the reply. A reply that is
  // too short costs the full wait and comes back short; one that is too long leaves its tail to
  // spoil the next ask. A length of 0 sends without reading.
  Bytes ask(const Bytes& request, std::size_t reply_length) {
    EXPECT_EQ(::write(fd_, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    std::string got = read_some(fd_, reply_length, std::chrono::milliseconds(500));
    return Bytes(got.begin(), got.end());
  }
  // Reads for a while longer: what arrives unasked.
  Bytes extra() {
    // 64 is only a cap. On a quiet line the call takes the whole 50 ms and returns nothing.
    std::string got = read_some(fd_, 64, std::chrono::milliseconds(50));
    return Bytes(got.begin(), got.end());
  }

 private:
  // Owned by the object: opened in the constructor and closed in the destructor. A copy would
  // close the same descriptor twice, so clients are built in place.
  int fd_;
};

TEST(EcuSimProgram, AnswersATermiosClientOnItsPty) {
  e2e::EcuSimChild sim(ZEL_ECU_SIM, {});
  const std::string path = sim.pty_path();
  ASSERT_TRUE(path.starts_with("/dev/pts/")) << path;
  // The order counts: 8 204 20 stores 20 at address 204, and the later 7 204 must read it back.
  // The last byte of a request is the sum of those before it, 8 + 204 + 20 = 232, and a reply that
  // carries a value ends the same way, 130 + 20 = 150.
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
    // The inner scope closes this client before the next one opens the same path.
    Client pc(path);
    for (auto& x : exchanges) EXPECT_EQ(pc.ask(x.request, x.reply.size()), x.reply);
    EXPECT_TRUE(pc.extra().empty()) << "one reply per request, nothing more";
    // Live values are not fixed, so only the length and the leading 130 are checked.
    Bytes live = pc.ask({11, 11}, 10);
    ASSERT_EQ(live.size(), 10u);
    EXPECT_EQ(live.front(), 130);
  }
  // The client went away and comes back: the line still works.
  Client again(path);
  EXPECT_EQ(again.ask({1, 1}, 2), (Bytes{kOwnCode, kOwnCode}));
  EXPECT_EQ(sim.stop(), ChildEnd::exit_status(0));
}

TEST(EcuSimProgram, KeepsTheEepromFileAcrossRunsAndLinksTheSlave) {
  const scratch::Folder folder("ecu-sim-test");
  const fs::path dir = folder.path();
  const fs::path eeprom = dir / "eeprom.txt";
  const fs::path link = dir / "ecu";
  {
    e2e::EcuSimChild sim(ZEL_ECU_SIM, {"--eeprom", eeprom.string(), "--link", link.string()});
    const std::string path = sim.pty_path();
    // The link has to be in place by the time the simulator has announced its path, since the
    // client opens the slave through it.
    ASSERT_EQ(fs::read_symlink(link), path);
    Client pc(link.string());
    EXPECT_EQ(pc.ask({8, 204, 20, 232}, 2), (Bytes{130, 130}));
    EXPECT_EQ(pc.ask({5, 4, 3, 12}, 2), (Bytes{130, 130}));
    EXPECT_EQ(sim.stop(), ChildEnd::exit_status(0));
    // symlink_status looks at the link itself. A plain exists would follow it and report false for
    // a link left dangling, hiding a failed removal.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << "the link goes with the simulator";
  }
  // Loaded only after the first run has ended. The two writes above must be in the file: 20 at
  // data address 204 and 3 in setting 4.
  ecusim::MemoryImage saved = ecusim::load_eeprom(eeprom);
  EXPECT_EQ(saved.data[204], 20);
  EXPECT_EQ(saved.settings[4], 3);
  {
    e2e::EcuSimChild sim(ZEL_ECU_SIM, {"--eeprom", eeprom.string()});
    Client pc(sim.pty_path());
    // This process never received the write, so the 20 can only come from the file.
    EXPECT_EQ(pc.ask({7, 204, 211}, 3), (Bytes{130, 20, 150}));
    EXPECT_EQ(pc.ask({5, 8, 1, 14}, 2), (Bytes{130, 130}));  // erase
    EXPECT_EQ(sim.stop(), ChildEnd::exit_status(0));
  }
  EXPECT_EQ(ecusim::load_eeprom(eeprom).data[204], 58);
}

TEST(EcuSimProgram, EveryEndingSignalSavesTheEepromAndRemovesTheLink) {
  const scratch::Folder folder("ecu-sim-test");
  const fs::path dir = folder.path();
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // A file name for each signal, so that a file saved in an earlier round cannot pass for this
    // round's save.
    const fs::path eeprom = dir / ("eeprom-" + std::to_string(signal) + ".txt");
    const fs::path link = dir / "ecu";
    e2e::EcuSimChild sim(ZEL_ECU_SIM, {"--eeprom", eeprom.string(), "--link", link.string()});
    Client pc(sim.pty_path());
    EXPECT_EQ(pc.ask({8, 204, 20, 232}, 2), (Bytes{130, 130}));
    // Exit status 0 rather than death by signal: the simulator has to catch the signal and finish
    // in order.
    EXPECT_EQ(sim.stop(signal), ChildEnd::exit_status(0)) << strsignal(signal);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << strsignal(signal);
    ASSERT_TRUE(fs::exists(eeprom)) << strsignal(signal);
    EXPECT_EQ(ecusim::load_eeprom(eeprom).data[204], 20) << strsignal(signal);
  }
}

TEST(EcuSimProgram, ALiveLinkIsRefusedAndOneLeftByAKilledSimulatorIsTakenOver) {
  const scratch::Folder folder("ecu-sim-test");
  const fs::path dir = folder.path();
  const fs::path link = dir / "ecu";
  e2e::EcuSimChild first(ZEL_ECU_SIM, {"--link", link.string()});
  const std::string first_pty = first.pty_path();
  {
    // The first simulator is still running here, so its link is live and the second must give up,
    // naming the terminal that holds it.
    e2e::EcuSimChild second(ZEL_ECU_SIM, {"--link", link.string()});
    EXPECT_EQ(second.wait_for_end(), ChildEnd::exit_status(1));
    EXPECT_NE(second.errors().find("cannot link " + link.string() + ": it links to " + first_pty),
              std::string::npos);
    EXPECT_TRUE(second.output().empty()) << "no terminal is offered";
  }
  EXPECT_EQ(fs::read_symlink(link), first_pty) << "the first simulator keeps its link";
  Client pc(link.string());
  EXPECT_EQ(pc.ask({1, 1}, 2), (Bytes{kOwnCode, kOwnCode}));

  // SIGKILL cannot be caught, so no clean-up runs and the link stays behind for the third
  // simulator to replace.
  EXPECT_EQ(first.stop(SIGKILL), ChildEnd::killed(SIGKILL));
  ASSERT_TRUE(fs::is_symlink(link)) << "a killed simulator leaves its link";
  e2e::EcuSimChild third(ZEL_ECU_SIM, {"--link", link.string()});
  const std::string third_pty = third.pty_path();
  ASSERT_FALSE(third_pty.empty()) << third.errors();
  EXPECT_EQ(fs::read_symlink(link), third_pty);
  EXPECT_EQ(third.stop(), ChildEnd::exit_status(0));
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST(EcuSimProgram, SavesTheEepromOnceTheLineIsQuiet) {
  const scratch::Folder folder("ecu-sim-test");
  const fs::path dir = folder.path();
  const fs::path eeprom = dir / "eeprom.txt";
  e2e::EcuSimChild sim(ZEL_ECU_SIM, {"--eeprom", eeprom.string()});
  Client pc(sim.pty_path());
  EXPECT_EQ(pc.ask({8, 204, 20, 232}, 2), (Bytes{130, 130}));
  // Saved about a second after the last request, while the simulator keeps running.
  const auto end = Clock::now() + std::chrono::seconds(5);
  while (!fs::exists(eeprom) && Clock::now() < end) ::usleep(20'000);
  ASSERT_TRUE(fs::exists(eeprom));
  EXPECT_EQ(ecusim::load_eeprom(eeprom).data[204], 20);
  // A wait of zero only asks whether the child has ended. No value means it is running, so the
  // file was not written by its shutdown.
  EXPECT_EQ(sim.wait_for_end(std::chrono::milliseconds(0)), std::nullopt) << "still serving";
}

TEST(EcuSimProgram, UniversalIdentityAndTrace) {
  const scratch::Folder folder("ecu-sim-test");
  const fs::path dir = folder.path();
  const fs::path trace = dir / "trace.txt";
  {
    e2e::EcuSimChild sim(ZEL_ECU_SIM, {"--customer", "universal", "--trace-file", trace.string()});
    Client pc(sim.pty_path());
    EXPECT_EQ(pc.ask({1, 1}, 2), (Bytes{kUniversalCode, kUniversalCode}));
    // The universal reply is 9 bytes, against 10 in the tests that start without a customer
    // option. A tenth byte would not show in this size, but it would shift the next reply and fail
    // the comparison there.
    EXPECT_EQ(pc.ask({11, 11}, 9).size(), 9u);
    EXPECT_EQ(pc.ask({4, 4, 8}, 3), (Bytes{130, 0, 130}));
    // Stopped before the trace is read, so that the file is complete.
    EXPECT_EQ(sim.stop(), ChildEnd::exit_status(0));
  }
  std::ifstream in(trace);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("PC>ECU  4 4 8"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("ECU>PC  130 0 130"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("read setting 4 -> 0"), std::string::npos) << text.str();
}

TEST(EcuSimProgram, PacedRepliesTakeTheirWireTime) {
  e2e::EcuSimChild sim(ZEL_ECU_SIM, {"--paced"});
  Client pc(sim.pty_path());
  // Taken before the request is written, because the expected 25 ms include its two bytes. The
  // bound uses 2083 µs a byte, rounded down, which gives 24,996 µs; there is no upper bound, as a
  // busy machine may add any delay.
  const auto start = Clock::now();
  Bytes live = pc.ask({11, 11}, 10);
  const auto elapsed = Clock::now() - start;
  ASSERT_EQ(live.size(), 10u);
  // 2 request bytes and 10 reply bytes at 10 bits a byte and 4800 baud: 25 ms.
  EXPECT_GE(elapsed, std::chrono::microseconds(12 * 2083));
}

TEST(EcuSimProgram, ScheduledFaultHitsTheNamedRequest) {
  // Requests are counted from 1. The same read is sent three times: a normal 130 10 140, then the
  // busy reply 124 124, then a checksum one too high, 141.
  e2e::EcuSimChild sim(ZEL_ECU_SIM, {"--fault", "busy@2", "--fault", "bad-checksum@3"});
  Client pc(sim.pty_path());
  EXPECT_EQ(pc.ask({7, 193, 200}, 3), (Bytes{130, 10, 140}));
  EXPECT_EQ(pc.ask({7, 193, 200}, 2), (Bytes{124, 124}));
  EXPECT_EQ(pc.ask({7, 193, 200}, 3), (Bytes{130, 10, 141}));
}

TEST(EcuSimProgram, ReplayAnswersFromTheRecordingAndListsTheUnrecordedRequestsAtTheEnd) {
  const scratch::Folder folder("ecu-sim-test");
  const fs::path dir = folder.path();
  const fs::path trace = dir / "field.log";
  // A session against a real ECU as ZEL_TRACE wrote it: setting 4 read twice (7, then 3),
  // and a port it tried first with nothing behind it.
  std::ofstream(trace) << "0 /dev/ttyS0 out 0A\n2 /dev/ttyS0 out 0A\n"
                          "100 /dev/ttyUSB0 out 04\n102 /dev/ttyUSB0 out 04\n104 /dev/ttyUSB0 out 08\n"
                          "106 /dev/ttyUSB0 in 82\n108 /dev/ttyUSB0 in 07\n110 /dev/ttyUSB0 in 89\n"
                          "200 /dev/ttyUSB0 out 04\n202 /dev/ttyUSB0 out 04\n204 /dev/ttyUSB0 out 08\n"
                          "206 /dev/ttyUSB0 in 82\n208 /dev/ttyUSB0 in 03\n210 /dev/ttyUSB0 in 85\n";
  e2e::EcuSimChild sim(ZEL_ECU_SIM, {"--replay", trace.string()});
  Client pc(sim.pty_path());
  pc.ask({7, 193, 200}, 0);  // never recorded: no reply, so the next reply is the next request's
  // The recording is in hexadecimal: 82 07 89 is 130 7 137, and 82 03 85 is 130 3 133. The two
  // recorded replies are used in order, and the third request gets the last one again.
  EXPECT_EQ(pc.ask({4, 4, 8}, 3), (Bytes{130, 7, 137}));
  EXPECT_EQ(pc.ask({4, 4, 8}, 3), (Bytes{130, 3, 133}));
  EXPECT_EQ(pc.ask({4, 4, 8}, 3), (Bytes{130, 3, 133}));
  EXPECT_EQ(sim.stop(), ChildEnd::exit_status(0));
  // The whole error output is compared, so it is read after the stop. Three of the four requests
  // count as answered, including the repeated one.
  EXPECT_EQ(sim.errors(),
            "replay: 3 requests answered from the recording's 2\n"
            "replay: answered again with its last recorded reply, 1 time: 4 4 8\n"
            "replay: never seen in the recording, no reply, 1 time: 7 193 200\n");
}

// Status 2 goes with a command line that is wrong in itself, 1 with a file that cannot be used.
// The message is a fragment, since the scratch folder's path varies.
struct BadStart {
  std::vector<std::string> args;
  int status;
  std::string message;
};

TEST(EcuSimProgram, BadCommandLinesAndFilesAreRefusedClearly) {
  const scratch::Folder folder("ecu-sim-test");
  const fs::path dir = folder.path();
  std::ofstream(dir / "bad.txt") << "not an eeprom\n";
  std::ofstream(dir / "huge.txt") << std::string(100'000, ' ');
  // An ordinary open of a FIFO for reading waits for a writer, and none ever comes here, so the
  // refusal has to arrive without such a wait.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  std::ofstream(dir / "trace.log") << "0 /dev/pts/1 out 0A\n";
  const fs::path read_only = dir / "read-only.txt";
  // The content is a valid EEPROM, which leaves the permissions as the only reason to refuse it.
  std::ofstream(read_only) << ecusim::format_eeprom(ecusim::factory_defaults());
  fs::permissions(read_only, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const BadStart cases[] = {
      {{"--bogus"}, 2, "unknown option '--bogus'"},
      {{"--customer", "300"}, 2, "--customer: '300' is not a whole number from 0 to 255"},
      {{"--fault", "loud=0.5"}, 2, "bad fault 'loud=0.5'"},
      {{"--eeprom"}, 2, "--eeprom needs a value"},
      {{"--paced=yes"}, 2, "--paced takes no value"},
      {{"--eeprom", (dir / "bad.txt").string()}, 1, "bad.txt:1: not an ECU EEPROM file"},
      {{"--eeprom", (dir / "fifo").string()}, 1, "fifo: not a regular file"},
      {{"--eeprom", (dir / "huge.txt").string()}, 1, "huge.txt: larger than an EEPROM file can be"},
      {{"--eeprom", read_only.string()}, 1, "read-only.txt: the file is read-only"},
      {{"--eeprom", (dir / "no-such-folder" / "eeprom.txt").string()},
       1,
       "no-such-folder/eeprom.txt: No such file"},
      {{"--baud", "fast"}, 2, "--baud: 'fast' is not a whole number from 50 to 115200"},
      {{"--baud", "20"}, 2, "--baud: '20' is not a whole number from 50 to 115200"},
      {{"--baud", "200000"}, 2, "--baud: '200000' is not a whole number from 50 to 115200"},
      {{"--cycle-ms", "99"}, 2, "--cycle-ms: '99' is not a whole number from 100 to 3600000"},
      {{"--cycle-ms", "3600001"}, 2, "--cycle-ms: '3600001' is not a whole number from 100 to 3600000"},
      {{"--replay", (dir / "trace.log").string(), "--eeprom", (dir / "e.txt").string()},
       2,
       "--eeprom has no meaning with --replay"},
      {{"--paced", "--replay", (dir / "trace.log").string()}, 2, "--paced has no meaning with --replay"},
      {{"--cycle-ms", "2000", "--replay", (dir / "trace.log").string()},
       2,
       "--cycle-ms has no meaning with --replay"},
      {{"--replay-device", "/dev/pts/1"}, 2, "--replay-device needs --replay"},
      {{"--replay", (dir / "none.log").string()}, 1, "none.log: cannot be read: No such file"},
      {{"--replay", (dir / "bad.txt").string()}, 1, "bad.txt:1: too few fields"},
      {{"--replay", (dir / "trace.log").string()}, 1, "trace.log: no ECU answered in the recording"},
  };
  for (const BadStart& c : cases) {
    e2e::EcuSimChild sim(ZEL_ECU_SIM, c.args);
    // The first argument labels a failure, so every row needs at least one. Waiting for the end
    // first also makes the error text below complete.
    EXPECT_EQ(sim.wait_for_end(), ChildEnd::exit_status(c.status)) << c.args[0];
    std::string err = sim.errors();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_TRUE(sim.output().empty()) << "no terminal is offered";
  }
  EXPECT_EQ(fs::status(read_only).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read)
      << "the read-only file is left as it was";
}

TEST(EcuSimProgram, HelpListsTheOptions) {
  e2e::EcuSimChild sim(ZEL_ECU_SIM, {"--help"});
  EXPECT_EQ(sim.wait_for_end(), ChildEnd::exit_status(0));
  // Help is expected on the normal output with status 0, unlike the refusals, which leave that
  // output empty.
  std::string help = sim.output();
  for (const char* option : {"--customer", "--eeprom", "--fault RULE", "--cycle-ms", "--seed", "--paced",
                             "--trace", "--link", "--replay", "--replay-device"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
