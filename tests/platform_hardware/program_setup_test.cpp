// The programs' machine: ports from ZEL_COM1/ZEL_COM2, the reasons for absent ports printed
// last at a failed exit, the clean stop by the program cleanups, and the ZEL_TRACE line trace. Each
// runs in a process of its own, as the set-up happens once per program.
#include <gtest/gtest.h>

#include <cstdlib>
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
    line.set_receiver([](std::uint8_t, std::uint8_t) {});
    line.write(0x0A);
    pty.read(1, 2000ms);
    pty.write({0x82});
    hardware_test::eventually([&] { return false; }, 100ms);  // let the bridge read it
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

}  // namespace
