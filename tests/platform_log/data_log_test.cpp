// The data log's file on the virtual clock: its header, the blank line between view sessions,
// the times of its rows, when rows reach the disk, and what a failing file does.
#include "platform/data_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::Micros;
// Checks the CSV text that a data log leaves on disk, with times taken from a virtual clock. A
// test opens a log on its own temporary file, brackets its rows with `start_session` and
// `end_session`, and compares the whole file with the expected text. Row times count milliseconds
// from the start of their session. Rows are held back for up to a second of clock time, so what
// `file()` returns depends on when it is called.
constexpr Micros ms = 1000;
const std::string_view columns[] = {"speed", "volts"};

class DataLogTest : public ::testing::Test {
 protected:
  DataLogTest() { std::filesystem::remove(path); }
  ~DataLogTest() override { std::filesystem::remove(path); }

  // Reads through a separate stream, so rows the log still holds in memory do not show up.
  std::string file() const {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void row(platform::DataLog& log, const std::string& a, const std::string& b) {
    const std::vector<std::string> fields{a, b};
    log.row(fields);
  }

  // A file of each test's own: ctest runs the tests side by side.
  const std::string path = ::testing::TempDir() + "zel-data-log-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                           std::to_string(::getpid()) + ".csv";
  platform::VirtualClock clock{7 * 3600 * 1'000'000LL};
  platform::ScopedClock use_clock{clock};
};

TEST_F(DataLogTest, AFileGetsOneHeaderAndEachFurtherViewSessionBeginsWithABlankLine) {
  clock.advance_to(5'000 * ms);
  {
    platform::DataLog log(path);
    ASSERT_TRUE(log.is_open());
    log.start_session(columns);
    clock.advance_by(93 * ms);
    row(log, "900", "0.84");
    clock.advance_by(40 * ms);
    row(log, "1000", "0.5");
    log.end_session();
    // The second row is at 93 + 40 = 133 ms: times run from the session start, not from the
    // previous row.
    EXPECT_EQ(file(), "time_ms,speed,volts\n93,900,0.84\n133,1000,0.5\n");

    clock.advance_by(60'000 * ms);
    log.start_session(columns);  // a view that drew nothing leaves nothing
    // An empty session must not leave its blank line either, or the next session would begin with
    // two.
    log.end_session();
    clock.advance_by(2'000 * ms);
    log.start_session(columns);
    clock.advance_by(41 * ms);
    row(log, "2500", "");
    log.end_session();
  }
  EXPECT_EQ(file(), "time_ms,speed,volts\n93,900,0.84\n133,1000,0.5\n\n41,2500,\n");

  // A new log on a file that already has content appends to it: no second header, only the blank
  // line between sessions.
  platform::DataLog later_run(path);
  later_run.start_session(columns);
  clock.advance_by(40 * ms);
  row(later_run, "850", "0.1");
  later_run.end_session();
  EXPECT_EQ(file(), "time_ms,speed,volts\n93,900,0.84\n133,1000,0.5\n\n41,2500,\n\n40,850,0.1\n");
}

TEST_F(DataLogTest, AFileCutShortInsideARowGetsItsLineBreakBeforeTheNextSession) {
  // The temporary stream closes at the end of this statement, so the cut-off text is on disk
  // before the log opens the file.
  std::ofstream(path) << "time_ms,speed,volts\n93,900,0.8";
  platform::DataLog log(path);
  log.start_session(columns);
  clock.advance_by(40 * ms);
  row(log, "850", "0.1");
  log.end_session();
  // Two line breaks follow the cut row: one ends it, the other is the blank line before the new
  // session.
  EXPECT_EQ(file(), "time_ms,speed,volts\n93,900,0.8\n\n40,850,0.1\n");
}

TEST_F(DataLogTest, RowsReachTheFileOnceASecondAndWhenTheViewCloses) {
  platform::DataLog log(path);
  log.start_session(columns);
  EXPECT_EQ(file(), "time_ms,speed,volts\n") << "the header is on the disk at once";
  // A frame every 40 ms: the rows wait until one comes a whole second after the last write.
  std::string expected = "time_ms,speed,volts\n";
  for (int k = 1; k <= 60; ++k) {
    clock.advance_by(40 * ms);
    row(log, std::to_string(k), "1");
    expected += std::to_string(40 * k) + "," + std::to_string(k) + ",1\n";
    const std::string on_disk = file();
    const auto rows_on_disk = std::count(on_disk.begin(), on_disk.end(), '\n') - 1;
    // Row 25 comes at 25 * 40 = 1000 ms and is written along with the 24 before it; row 50 does
    // the same at 2000 ms. Rows 51 to 60 wait for `end_session`.
    const long wanted = k < 25 ? 0 : k < 50 ? 25 : 50;
    ASSERT_EQ(rows_on_disk, wanted) << "after the row at " << 40 * k << " ms";
  }
  log.end_session();
  EXPECT_EQ(file(), expected);
}

TEST_F(DataLogTest, AFileThatCannotBeOpenedOrWrittenIsReportedAndLeftAlone) {
  platform::DataLog missing("/nonexistent/zel-log-dir/drive.csv");
  EXPECT_FALSE(missing.is_open());
  EXPECT_EQ(missing.why_not_open(), "No such file or directory");
  // Calls on a log that did not open must do nothing, and must not create the directory.
  missing.start_session(columns);
  row(missing, "1", "2");
  missing.end_session();
  EXPECT_FALSE(std::filesystem::exists("/nonexistent/zel-log-dir"));

  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  // On Linux this device opens normally but fails writes with ENOSPC, which separates a write
  // error from an open error.
  platform::DataLog full("/dev/full");
  ASSERT_TRUE(full.is_open());
  EXPECT_EQ(full.write_error(), 0);
  full.start_session(columns);
  EXPECT_EQ(full.write_error(), ENOSPC) << "the header could not be written";
  row(full, "1", "2");
  full.end_session();
  // The first error is still reported after further calls and the end of the session.
  EXPECT_EQ(full.write_error(), ENOSPC);
}

}  // namespace
