/*
 * Reads a log line by line into column names and sessions of rows, each row with its line number
 * for later messages. The first line that is not empty is the header. Each row must match its
 * number of fields, so an index from LogTable::column fits every row read.
 */
#include "zellog/log_table.h"

#include <algorithm>
#include <set>

namespace zellog {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Empty fields are kept: "a,,b" gives three fields, and a comma at the end adds an empty last one.
std::vector<std::string> split(std::string_view line) {
  std::vector<std::string> fields;
  for (;;) {
    const std::size_t comma = line.find(',');
    fields.emplace_back(line.substr(0, comma));
    if (comma == std::string_view::npos) return fields;
    line.remove_prefix(comma + 1);
  }
}

}  // namespace

std::optional<std::size_t> LogTable::column(std::string_view name) const {
  const auto found = std::find(columns.begin(), columns.end(), name);
  if (found == columns.end()) return std::nullopt;
  return static_cast<std::size_t>(found - columns.begin());
}

LogTable read_log_table(std::istream& in) {
  LogTable table;
  bool have_header = false;
  bool new_session = true;
  std::size_t number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // Left in place, the mark would become part of the first column's name, and a search for that
    // name would fail.
    if (number == 1 && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
    if (line.ends_with('\r')) line.pop_back();
    if (line.empty()) {
      new_session = true;
      continue;
    }
    std::vector<std::string> fields = split(line);
    if (!have_header) {
      std::set<std::string> seen;
      for (const std::string& name : fields) {
        if (name.empty()) throw BadLog(number, "the header has a column without a name");
        if (!seen.insert(name).second) throw BadLog(number, "the header names column " + name + " twice");
      }
      table.columns = std::move(fields);
      have_header = true;
      continue;
    }
    if (fields.size() != table.columns.size())
      throw BadLog(number, std::to_string(fields.size()) + " fields where the header has " +
                               std::to_string(table.columns.size()));
    // A session is opened by its first row, not by the blank line, so repeated or closing blank
    // lines leave no empty session.
    if (new_session) table.sessions.emplace_back();
    new_session = false;
    table.sessions.back().push_back(Row{number, std::move(fields)});
  }
  // A file of blank lines counts as empty too; a header without rows passes here and is refused by
  // read_drive.
  if (!have_header) throw BadLog(0, "the file is empty");
  return table;
}

}  // namespace zellog
