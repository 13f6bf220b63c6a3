// The fatal-signal handler: each program dies of its signal in a child process of its own,
// after the handler has undone what the slots in use named, latest first.
#include "platform/fatal_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/notices.h"
#include "scratch/folder.h"

namespace {

namespace fs = std::filesystem;
namespace fatal = platform::fatal_signals;

// Each test gets its own scratch folder, and the files in it are what parent and child share: the
// child's handler changes them and the parent reads the outcome after the child is dead.
class FatalSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each death test forks a child from this point, which installs the handler on its own.
    GTEST_FLAG_SET(death_test_style, "fast");
  }

  fs::path make_file(const std::string& name, const std::string& content) {
    // The temporary stream closes at the end of this statement, so the content is in the file
    // before the path is handed out.
    std::ofstream(dir_ / name, std::ios::binary) << content;
    return dir_ / name;
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  scratch::Folder scratch_{"zel-fatal"};
  // Members are built in declaration order, so this has to stay below scratch_, whose path it
  // takes.
  fs::path dir_ = scratch_.path();
};

// A terminal whose settings the child changes. The test keeps both sides open, as a serial
// device stays open on its far side, so that what the child leaves on it stays to be read.
struct Pty {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  // The slave side can be opened only after both grantpt and unlockpt succeed. A failure on the
  // way leaves slave_fd at -1, which the test stops on.
  std::string slave =
      master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0 ? ::ptsname(master) : "";
  int slave_fd = slave.empty() ? -1 : ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ~Pty() {
    ::close(slave_fd);
    ::close(master);
  }
  termios settings() const {
    termios t{};
    ::tcgetattr(slave_fd, &t);
    return t;
  }
  bool exclusive() const {
    // A failed query counts as exclusive, so a check that expects false cannot pass on an ioctl
    // that did not work.
    int flag = 1;
    return ::ioctl(slave_fd, TIOCGEXCL, &flag) != 0 || flag != 0;
  }
};

TEST_F(FatalSignals, EachSignalUndoesTheSlotsInUseLatestFirstAndKillsWithTheSameSignal) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(::strsignal(signal_number));
    const fs::path log = make_file("log", "");
    const fs::path scratch = make_file(".scratch", "half");
    const fs::path kept = make_file(".kept", "kept");
    Pty pty;
    ASSERT_GE(pty.slave_fd, 0);
    const termios before = pty.settings();
    ASSERT_TRUE(before.c_lflag & ECHO);
    EXPECT_EXIT(
        {
          fatal::install();
          int out = ::open(log.c_str(), O_WRONLY | O_APPEND);
          int device = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY);
          termios original{};
          ::tcgetattr(device, &original);
          fatal::restore_on_signal(device, original, true);
          termios raw = original;
          ::cfmakeraw(&raw);
          ::tcsetattr(device, TCSANOW, &raw);
          ::ioctl(device, TIOCEXCL);
          fatal::write_on_signal(out, "first ");
          fatal::remove_on_signal(scratch.native());
          fatal::release(fatal::remove_on_signal(kept.native()));
          fatal::write_on_signal(out, "second ");
          ::raise(signal_number);
          std::_Exit(0);
        },
        ::testing::KilledBySignal(signal_number), "");
    EXPECT_EQ(read(log), "second first ");
    EXPECT_FALSE(fs::exists(scratch));
    EXPECT_EQ(read(kept), "kept") << "a released slot is not undone";
    const termios after = pty.settings();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_FALSE(pty.exclusive());
    fs::remove(kept);
  }
}

// The ignore is set before install(), as a parent such as nohup would leave it. raise() then
// returns, the child reaches its exit with 7, and the file named in the slot is still there.
TEST_F(FatalSignals, ASignalTheProgramWasStartedWithIgnoredStaysIgnored) {
  const fs::path scratch = make_file(".scratch", "half");
  EXPECT_EXIT(
      {
        std::signal(SIGHUP, SIG_IGN);
        fatal::install();
        fatal::remove_on_signal(scratch.native());
        ::raise(SIGHUP);
        std::_Exit(7);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_TRUE(fs::exists(scratch));
}

// Once everything is undone (the terminal given back: here the bytes written to stderr first),
// one line names the program and the signal, in the program's language when it handed one.
TEST_F(FatalSignals, OneLineNamesTheProgramAndTheSignalAfterTheUndoing) {
  for (int signal_number : {SIGTERM, SIGSEGV, SIGQUIT}) {
    SCOPED_TRACE(::strsignal(signal_number));
    const std::string name = std::string("SIG") + ::sigabbrev_np(signal_number);
    EXPECT_EXIT(
        {
          fatal::install();
          fatal::write_on_signal(STDERR_FILENO, "[restored]");
          ::raise(signal_number);
          std::_Exit(0);
        },
        ::testing::KilledBySignal(signal_number),
        "^\\[restored\\]platform_core_test: ended by signal " + name + "\n$");
  }
  static const platform::Notices italiano = [] {
    platform::Notices n = platform::notices();
    n.ended_by_signal = "%s: 100%% terminato dal segnale %s";
    return n;
  }();
  EXPECT_EXIT(
      {
        platform::set_notices(italiano);
        fatal::install();
        ::raise(SIGTERM);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "^platform_core_test: 100% terminato dal segnale SIGTERM\n$");
}

TEST_F(FatalSignals, APathTooLongForASlotIsRefused) {
  // PATH_MAX counts the terminating null: with a value of 4096, 4096 characters are refused and
  // 4095 still fit.
  EXPECT_EQ(fatal::remove_on_signal(std::string(PATH_MAX, 'x')), fatal::kNoSlot);
  fatal::Slot fits = fatal::remove_on_signal(std::string(PATH_MAX - 1, 'x'));
  EXPECT_NE(fits, fatal::kNoSlot);
  fatal::release(fits);
}

}  // namespace
