// The programs' data log from ZEL_LOG: no log without the variable, a file that cannot be
// opened reported once at start, the last rows written and a failed write reported at exit.
// Each case runs in a process of its own, as the set-up happens once per program.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/data_log.h"
#include "platform/fatal_signals.h"
#include "platform/program.h"
#include "scratch/environment.h"

namespace {

const std::string_view columns[] = {"speed"};

class StartDataLog : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Starts the log from ZEL_LOG = `variable` (unset when null), logs one frame when there is a
// log, and ends with status 0, or 3 when whether there is a log is not `expect_log`.
[[noreturn]] void run_with(const char* variable, bool expect_log) {
  if (variable)
    scratch::set_variable("ZEL_LOG", variable);
  else
    scratch::unset_variable("ZEL_LOG");
  platform::start_data_log();
  platform::start_data_log();  // once per program: nothing more is opened or said
  platform::DataLog* log = platform::active_data_log();
  std::fprintf(stderr, "program output\n");
  if (log) {
    log->start_session(columns);
    const std::vector<std::string> fields{"900"};
    log->row(fields);  // pending: the exit writes it
  }
  platform::end_program((log != nullptr) == expect_log ? 0 : 3);
}

TEST_F(StartDataLog, WithoutTheVariableThereIsNoLogAndNothingIsSaid) {
  EXPECT_EXIT(run_with(nullptr, false), ::testing::ExitedWithCode(0), "^program output\n$");
  EXPECT_EXIT(run_with("", false), ::testing::ExitedWithCode(0), "^program output\n$");
}

TEST_F(StartDataLog, AFileThatCannotBeOpenedIsReportedOnceAtStartAndTheProgramGoesOn) {
  const std::string directory = ::testing::TempDir();
  const std::string fifo = directory + "zel-log-fifo";
  std::filesystem::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {"/nonexistent/zel-log-dir/drive.csv", "No such file or directory"},
      {directory, "Is a directory"},
      {fifo, "not a regular file"},  // no reader: opening it would wait for one
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(run_with(c.path.c_str(), false), ::testing::ExitedWithCode(0),
                "^ZEL_LOG: cannot open " + c.path + ": " + c.reason +
                    "; the live view is not logged\nprogram output\n$");
  }
  std::filesystem::remove(fifo);
}

TEST_F(StartDataLog, TheRowsStillPendingAreWrittenWhenTheProgramEnds) {
  const std::string path = ::testing::TempDir() + "zel-start-data-log.csv";
  std::filesystem::remove(path);
  EXPECT_EXIT(run_with(path.c_str(), true), ::testing::ExitedWithCode(0), "^program output\n$");
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_TRUE(std::regex_match(text.str(), std::regex("time_ms,speed\n[0-9]+,900\n"))) << text.str();
  std::filesystem::remove(path);
}

TEST_F(StartDataLog, AWriteThatFailedIsReportedWhenTheProgramEnds) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  EXPECT_EXIT(
      run_with("/dev/full", true), ::testing::ExitedWithCode(0),
      "^program output\nZEL_LOG: writing /dev/full failed: No space left on device; the log ends there\n$");
}

TEST_F(StartDataLog, AWriteBeyondTheFileSizeLimitIsReportedAsAFullDiskIsAndTheProgramGoesOn) {
  const std::string path = ::testing::TempDir() + "zel-log-size-limit.csv";
  std::filesystem::remove(path);
  // Above what the process says on stderr (a file too, in a death test), below the log's rows.
  constexpr rlim_t kLimit = 4096;
  EXPECT_EXIT(
      {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = kLimit;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        platform::fatal_signals::install();  // as every program starts
        ::setenv("ZEL_LOG", path.c_str(), 1);
        platform::start_data_log();
        platform::DataLog* log = platform::active_data_log();
        log->start_session(columns);
        const std::vector<std::string> fields{"900"};
        for (int frame = 0; frame < 1000; ++frame) log->row(fields);  // pending: the exit writes them
        std::fprintf(stderr, "program output\n");
        platform::end_program(0);
      },
      ::testing::ExitedWithCode(0),
      "^program output\nZEL_LOG: writing " + path + " failed: File too large; the log ends there\n$");
  EXPECT_EQ(std::filesystem::file_size(path), kLimit);
  std::filesystem::remove(path);
}

}  // namespace
