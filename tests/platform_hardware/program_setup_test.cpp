// The programs' machine: ports from ZEL_COM1/ZEL_COM2, the reasons for absent ports printed
// last at a failed exit, the clean stop by the program cleanups, and the ZEL_TRACE line trace. Each
// runs in a process of its own, as the set-up happens once per program.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/pc_machine.h"
#include "platform/ports.h"
#include "platform/program.h"
#include "platform/termios_line.h"
#include "pty_pair.h"

namespace {

using hardware_test::PtyPair;
using namespace std::chrono_literals;

class ProgramSetup : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Ends with `status` when the machine has COM1 and no COM2, else with 3.
[[noreturn]] void start_with(const std::string& com1, const std::string& com2, int status) {
  ::setenv("ZEL_COM1", com1.c_str(), 1);
  ::setenv("ZEL_COM2", com2.c_str(), 1);
  platform::PcMachine& machine = platform::start_pc_hardware();
  bool shaped = machine.uart(0) && !machine.uart(1) && inportb(0x2F8 + 5) == 255;
  std::fprintf(stderr, "program output\n");
  platform::end_program(shaped ? status : 3);
}

TEST_F(ProgramSetup, AbsentPortIsReportedLastWhenTheProgramFails) {
  PtyPair pty;
  EXPECT_EXIT(
      start_with(pty.slave(), "/nonexistent/zel-test-com2", 1), ::testing::ExitedWithCode(1),
      "^program output\nCOM2 not available: /nonexistent/zel-test-com2: No such file or directory\n$");
}

TEST_F(ProgramSetup, AbsentPortGoesUnmentionedWhenTheProgramEndsWell) {
  PtyPair pty;
  EXPECT_EXIT(start_with(pty.slave(), "/nonexistent/zel-test-com2", 0), ::testing::ExitedWithCode(0),
              "^program output\n$");
}

TEST_F(ProgramSetup, AnEmptyVariableLeavesThePortEmptyWithoutComplaint) {
  PtyPair pty;
  EXPECT_EXIT(start_with(pty.slave(), "", 1), ::testing::ExitedWithCode(1), "^program output\n$");
}

TEST_F(ProgramSetup, ProgramCleanupStopsTheMachineAndRestoresTheDevice) {
  PtyPair pty;
  ::setenv("ZEL_COM1", pty.slave().c_str(), 1);
  ::setenv("ZEL_COM2", "/nonexistent/zel-test-com2", 1);
  platform::PcMachine& machine = platform::start_pc_hardware();
  ASSERT_NE(machine.uart(0), nullptr);
  EXPECT_EQ(&platform::start_pc_hardware(), &machine) << "once per program";
  outportb(0x3F8 + 3, 0x83);
  outportb(0x3F8 + 0, 24);
  outportb(0x3F8 + 1, 0);
  outportb(0x3F8 + 3, 0x03);
  outportb(0x3F8 + 1, 0x01);
  termios t = pty.slave_settings();
  EXPECT_EQ(cfgetospeed(&t), speed_t{B4800});
  EXPECT_FALSE(t.c_lflag & ECHO);
  platform::run_cleanups();
  EXPECT_EQ(machine.uart(0)->peek_ier(), 0);
  t = pty.slave_settings();
  EXPECT_TRUE(t.c_lflag & ECHO) << "device settings restored";
}

[[noreturn]] void trace_exchange(const std::string& trace) {
  ::setenv("ZEL_TRACE", trace.c_str(), 1);
  PtyPair pty;
  {
    platform::TermiosLine line(pty.slave());
    std::atomic<bool> got{false};
    line.set_receiver([&got](std::uint8_t, std::uint8_t) { got = true; });
    line.write(0x0A);
    pty.read(1, 2000ms);
    pty.write({0x82});
    hardware_test::eventually([&] { return got.load(); });  // the line has read it, and traced it
  }
  std::exit(0);
}

TEST_F(ProgramSetup, TraceRecordsEveryByteWithTimeAndDirection) {
  std::string path = ::testing::TempDir() + "zel-trace-test.txt";
  std::remove(path.c_str());
  EXPECT_EXIT(trace_exchange(path), ::testing::ExitedWithCode(0), "");
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::regex expected(R"(\d+ /dev/pts/\d+ out 0A\n\d+ /dev/pts/\d+ in 82\n)");
  EXPECT_TRUE(std::regex_match(text.str(), expected)) << text.str();
  std::remove(path.c_str());
}

// Both ports open, so that both lines look for the trace.
[[noreturn]] void start_with_trace(const std::string& trace) {
  ::setenv("ZEL_TRACE", trace.c_str(), 1);
  PtyPair com1, com2;
  ::setenv("ZEL_COM1", com1.slave().c_str(), 1);
  ::setenv("ZEL_COM2", com2.slave().c_str(), 1);
  platform::PcMachine& machine = platform::start_pc_hardware();
  std::fprintf(stderr, "program output\n");
  platform::end_program(machine.uart(0) && machine.uart(1) ? 0 : 3);
}

TEST_F(ProgramSetup, TraceThatCannotBeOpenedIsReportedOnceAtStartAndTheProgramGoesOn) {
  const std::string directory = ::testing::TempDir();
  const struct {
    std::string trace;
    const char* reason;
  } cases[] = {
      {"/nonexistent/zel-trace-dir/trace.txt", "No such file or directory"},
      {directory, "Is a directory"},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(start_with_trace(c.trace), ::testing::ExitedWithCode(0),
                "^ZEL_TRACE: cannot open " + c.trace + ": " + c.reason +
                    "; the lines are not traced\nprogram output\n$");
  }
}

// What the program wrote on stderr, kept in a file the test reads after the child's end.
std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// COM1 from `com1`, COM2 empty; ends with status 1, as the configurator does when it finds no
// ECU, so that the reason for an absent port is printed. `as_nobody`: the set-up runs
// without the superuser's right to open any file.
[[noreturn]] void start_failing_with(const std::string& com1, const std::string& errors, bool as_nobody) {
  if (!std::freopen(errors.c_str(), "w", stderr)) std::_Exit(5);
  if (as_nobody && ::geteuid() == 0 &&
      (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0))
    std::_Exit(4);
  ::setenv("ZEL_COM1", com1.c_str(), 1);
  ::setenv("ZEL_COM2", "", 1);
  platform::PcMachine& machine = platform::start_pc_hardware();
  platform::end_program(machine.uart(0) ? 3 : 1);
}

// A socket file at `path`, which no open() can open.
struct SocketFile {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  explicit SocketFile(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  ~SocketFile() { ::close(fd); }
};

// The death tests run the test again in a child process up to the statement, so the set-up
// makes the same folder again there; only the pty is a new one in the child.
std::filesystem::path fresh_folder(const char* name) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

TEST_F(ProgramSetup, ADevicePathThatIsNoSerialPortGivesTheReasonAndAPortWithoutUart) {
  const std::filesystem::path dir = fresh_folder("zel-bad-devices");
  std::ofstream(dir / "file") << "not a port";
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  SocketFile socket_file((dir / "socket").string());
  PtyPair locked;
  ASSERT_EQ(::chmod(locked.slave().c_str(), 0), 0);  // nobody but the superuser may open it
  const std::string too_long = "/" + std::string(5000, 'x');
  const std::string errors = (dir / "errors").string();
  const struct {
    std::string device;
    std::string reason;
    bool as_nobody = false;
  } cases[] = {
      {(dir / "file").string(), "not a serial port"},
      {dir.string(), "not a serial port"},
      {"/dev/null", "not a serial port"},
      {(dir / "fifo").string(), "not a serial port"},
      {(dir / "socket").string(), "not a serial port"},
      {locked.slave(), "Permission denied", true},
      {too_long, "File name too long"},
      {"COM1", "No such file or directory"},
      {"com1:", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device.substr(0, 80));
    EXPECT_EXIT(start_failing_with(c.device, errors, c.as_nobody), ::testing::ExitedWithCode(1), "");
    const std::string message = read_text(errors);
    if (c.device == locked.slave()) {  // the child's own pty
      EXPECT_TRUE(message.starts_with("COM1 not available: /dev/pts/")) << message;
      EXPECT_TRUE(message.ends_with(": " + c.reason + "\n")) << message;
    } else {
      EXPECT_EQ(message, "COM1 not available: " + c.device + ": " + c.reason + "\n");
    }
  }
}

[[noreturn]] void start_with_trace_in_background(const std::string& trace, const std::string& errors) {
  if (!std::freopen(errors.c_str(), "w", stderr)) std::_Exit(5);
  ::setenv("ZEL_TRACE", trace.c_str(), 1);
  ::setenv("ZEL_COM1", "", 1);
  ::setenv("ZEL_COM2", "", 1);
  platform::start_pc_hardware();
  platform::end_program(0);
}

TEST_F(ProgramSetup, ATraceThatIsNoFileToAppendToIsReportedAndTheProgramGoesOn) {
  const std::filesystem::path dir = fresh_folder("zel-bad-traces");
  // A FIFO nobody reads would hold the program at its start for ever.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const std::string too_long = "/" + std::string(5000, 'x');
  const std::string errors = (dir / "errors").string();
  const struct {
    std::string trace;
    std::string message;
  } cases[] = {
      {"", ""},
      {(dir / "fifo").string(), "ZEL_TRACE: cannot open " + (dir / "fifo").string() +
                                    ": not a regular file; the lines are not traced\n"},
      {too_long, "ZEL_TRACE: cannot open " + too_long + ": File name too long; the lines are not traced\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trace.substr(0, 80));
    EXPECT_EXIT(start_with_trace_in_background(c.trace, errors), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_text(errors), c.message);
  }
}

}  // namespace
