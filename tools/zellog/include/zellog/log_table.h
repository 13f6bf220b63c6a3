#pragma once
// A data log of the live view (ZEL_LOG) read as a table: a header row of column names, then
// the rows of each view session, a blank line between two sessions. Fields are separated by
// commas and never quoted; a line may end in CR LF.
#include <cstddef>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zellog {

// A fault of a log file, with the number of the line it is on (from 1), or 0 when it concerns
// the file as a whole.
class BadLog : public std::runtime_error {
 public:
  BadLog(std::size_t line, const std::string& what) : std::runtime_error(what), line_(line) {}
  std::size_t line() const { return line_; }

 private:
  std::size_t line_;
};

struct Row {
  std::size_t line;  // in the file, from 1
  std::vector<std::string> fields;
};

struct LogTable {
  std::vector<std::string> columns;
  // The view sessions in the order of the file, each with at least one row.
  std::vector<std::vector<Row>> sessions;

  // The position of column `name`, or nothing when the header has no such column.
  std::optional<std::size_t> column(std::string_view name) const;
};

// Reads a whole log. Throws BadLog for an empty file, a header with an empty or repeated column
// name, or a row whose number of fields differs from the header's.
LogTable read_log_table(std::istream& in);

}  // namespace zellog
