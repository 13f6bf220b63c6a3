// Reading a data log: the header, the view sessions between blank lines, the columns a plot
// needs in any order, and every way a log is refused, with its line.
#include "zellog/log_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "zellog/drive.h"

namespace {

// Feeds logs held in strings through the two stages of reading: read_log_table splits the text
// into column names, sessions and fields with their line numbers, and read_drive turns that table
// into numeric samples. drive_of chains the two, so a test sees a refusal by either stage as the
// same BadLog exception, with a line and a message. One test also looks at the table between the
// stages.
std::vector<zellog::Session> drive_of(const std::string& text) {
  std::istringstream in(text);
  return zellog::read_drive(zellog::read_log_table(in));
}

TEST(LogTable, SessionsAreTheRunsOfRowsBetweenBlankLinesAndColumnsAreFoundByName) {
  // As a spreadsheet may save it: a byte-order mark, CR LF, the columns in another order, one
  // more column, and blank lines before, between and after the sessions.
  const std::string text =
      "\xEF\xBB\xBFtps_v,note,rpm,time_ms,lambda_v\r\n"
      "\r\n"
      "0.49,a,900,93,0.84\r\n"
      "1.8,b,2500,133,0.07\r\n"
      "\r\n"
      "\r\n"
      "4.5,c,4800,40,0.8\r\n"
      "\r\n";
  std::istringstream in(text);
  const zellog::LogTable table = zellog::read_log_table(in);
  // The first name comes out without the byte-order mark and the last without the carriage return;
  // either one left in place would keep a column from being found by name.
  EXPECT_EQ(table.columns, (std::vector<std::string>{"tps_v", "note", "rpm", "time_ms", "lambda_v"}));
  ASSERT_EQ(table.sessions.size(), 2u);
  EXPECT_EQ(table.sessions[0][1].line, 4u);
  EXPECT_EQ(table.sessions[0][1].fields[1], "b");
  EXPECT_EQ(table.sessions[1][0].line, 7u);
  EXPECT_EQ(table.column("note"), 1u);
  // An absent column is an empty result rather than an exception, so the caller decides whether it
  // is required.
  EXPECT_EQ(table.column("nothing"), std::nullopt);

  const std::vector<zellog::Session> drive = zellog::read_drive(table);
  ASSERT_EQ(drive.size(), 2u);
  ASSERT_EQ(drive[0].size(), 2u);
  // 133 ms becomes 0.133 s: the value is only scaled, and the session's first time, 93 ms, is not
  // subtracted.
  EXPECT_DOUBLE_EQ(drive[0][1].seconds, 0.133);
  EXPECT_DOUBLE_EQ(drive[0][1].rpm, 2500);
  EXPECT_DOUBLE_EQ(drive[0][1].lambda_v, 0.07);
  EXPECT_DOUBLE_EQ(drive[0][1].tps_v, 1.8);
  EXPECT_DOUBLE_EQ(drive[1][0].seconds, 0.04) << "each session's time counts from its own start";
}

TEST(LogTable, ABadLogIsRefusedWithWhatIsWrongAndWhere) {
  const std::string header = "time_ms,rpm,lambda_v,tps_v\n";
  const struct {
    const char* name;
    std::string text;
    std::size_t line;
    std::string message;
  } cases[] = {
      {"empty file", "", 0, "the file is empty"},
      {"blank lines only", "\n\r\n\n", 0, "the file is empty"},
      {"header only", header, 0, "the log holds no rows"},
      {"header and blank lines", header + "\n\n", 0, "the log holds no rows"},
      {"columns missing", "time_ms,rpm,tps\n10,900,1\n", 0, "no column lambda_v, tps_v in the header"},
      {"unnamed column", "time_ms,,rpm\n", 1, "the header has a column without a name"},
      {"column twice", "time_ms,rpm,rpm\n", 1, "the header names column rpm twice"},
      {"short row", header + "10,900,0.4,1\n20,900,0.4\n", 3, "3 fields where the header has 4"},
      {"long row", header + "10,900,0,4,1\n", 2, "5 fields where the header has 4"},
      {"letters", header + "10,900,0.4,1\n20,9OO,0.4,1\n", 3, "rpm is \"9OO\", not a number"},
      {"trailing text", header + "10,900,0.4V,1\n", 2, "lambda_v is \"0.4V\", not a number"},
      {"infinity", header + "10,900,0.4,inf\n", 2, "tps_v is \"inf\", not a number"},
      {"not a number", header + "nan,900,0.4,1\n", 2, "time_ms is \"nan\", not a number"},
      {"empty field", header + "10,,0.4,1\n", 2, "rpm is empty"},
      {"actuator not a number", "time_ms,rpm,lambda_v,tps_v,actuator_steps\n10,900,0.4,1,1l0\n", 2,
       "actuator_steps is \"1l0\", not a number"},
      {"default position empty", "time_ms,rpm,lambda_v,tps_v,default_steps\n10,900,0.4,1,\n", 2,
       "default_steps is empty"},
      {"time going back", header + "10,900,0.4,1\n30,900,0.4,1\n20,900,0.4,1\n", 4,
       "time_ms goes back from 30 to 20 within a view session"},
  };
  // Some rows also fix the order of the checks: "time_ms,,rpm" lacks required columns too, yet the
  // unnamed column is what gets reported. In the long row a decimal comma splits 0.4 into "0" and
  // "4", which makes 5 fields.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      drive_of(c.text);
      // Reached only when nothing was thrown; it records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << "accepted";
    } catch (const zellog::BadLog& bad) {
      EXPECT_EQ(bad.line(), c.line);
      EXPECT_EQ(bad.what(), c.message);
    }
  }
}

TEST(LogTable, TheActuatorColumnsAreReadWhenTheLogHasThem) {
  // The sample is copied out because the vectors it comes from are temporaries; a reference would
  // dangle after this statement.
  const zellog::Sample both =
      drive_of("default_steps,time_ms,rpm,lambda_v,tps_v,actuator_steps\n100,10,900,0.4,1,112\n")
          .front()
          .front();
  EXPECT_EQ(both.actuator_steps, 112);
  EXPECT_EQ(both.default_steps, 100);
  const zellog::Sample neither = drive_of("time_ms,rpm,lambda_v,tps_v\n10,900,0.4,1\n").front().front();
  // NaN marks a column the log does not have. It compares unequal even to itself, so EXPECT_EQ
  // could not test for it.
  EXPECT_TRUE(std::isnan(neither.actuator_steps));
  EXPECT_TRUE(std::isnan(neither.default_steps));
}

TEST(LogTable, TimeStartsAgainOnlyAfterABlankLine) {
  // Going from 30 back to 20 is accepted here because the blank line opens a new session.
  EXPECT_EQ(drive_of("time_ms,rpm,lambda_v,tps_v\n10,900,0.4,1\n30,900,0.4,1\n\n20,900,0.4,1\n").size(), 2u);
  // Equal times are kept as two samples; only a step backwards is refused.
  EXPECT_EQ(drive_of("time_ms,rpm,lambda_v,tps_v\n10,900,0.4,1\n10,900,0.5,1\n").front().size(), 2u)
      << "two frames in one millisecond";
}

}  // namespace
