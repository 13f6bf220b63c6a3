/*
 * Turns a log table into sessions of numeric samples, with times changed from milliseconds to
 * seconds. Columns are looked up by name once, then each row is converted in file order through
 * those positions. The first fault ends the work with a BadLog, so the caller gets the whole drive
 * or none of it.
 */
#include "zellog/drive.h"

#include <charconv>
#include <cmath>

#include "colonne_registro.h"
#include "platform/data_log.h"

namespace zellog {

namespace {

// The index must lie within the row, which holds because read_log_table refuses rows whose field
// count differs from the header's.
double number(const Row& row, std::size_t index, std::string_view name) {
  const std::string& text = row.fields[index];
  if (text.empty()) throw BadLog(row.line, std::string(name) + " is empty");
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Refusing nan here means that a NaN in a sample can only stand for a column the log does not
  // have.
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
    throw BadLog(row.line, std::string(name) + " is \"" + text + "\", not a number");
  return value;
}

// A time as the log writes it: whole milliseconds, or the shortest text that reads back.
std::string time_text(double value) {
  // The shortest text of a double fits in 32 characters. to_chars adds no terminator, so the
  // string is built up to the returned pointer.
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace

std::vector<Session> read_drive(const LogTable& table) {
  // The order matters: index[k] belongs to names[k], and the Sample below is filled by these
  // positions.
  const std::string_view names[] = {platform::DataLog::kTimeColumn, COLONNE_REGISTRO[REG_GIRI],
                                    COLONNE_REGISTRO[REG_LAMBDA], COLONNE_REGISTRO[REG_TPS]};
  std::size_t index[std::size(names)];
  std::string missing;
  for (std::size_t k = 0; k < std::size(names); ++k) {
    const auto found = table.column(names[k]);
    if (found) {
      index[k] = *found;
      continue;
    }
    missing += missing.empty() ? "" : ", ";
    missing += names[k];
  }
  if (!missing.empty()) throw BadLog(0, "no column " + missing + " in the header");
  if (table.sessions.empty()) throw BadLog(0, "the log holds no rows");

  const std::optional<std::size_t> actuator = table.column(COLONNE_REGISTRO[REG_POSIZIONE]);
  const std::optional<std::size_t> default_position = table.column(COLONNE_REGISTRO[REG_DEFAULT]);

  std::vector<Session> drive;
  for (const std::vector<Row>& rows : table.sessions) {
    Session& session = drive.emplace_back();
    double previous_ms = 0;
    for (const Row& row : rows) {
      const double ms = number(row, index[0], names[0]);
      // Each session starts its own clock, so its first row is not compared. Equal times pass: 0,
      // 40, 40 is accepted, 0, 40, 30 is not.
      if (!session.empty() && ms < previous_ms)
        throw BadLog(row.line, std::string(names[0]) + " goes back from " + time_text(previous_ms) + " to " +
                                   time_text(ms) + " within a view session");
      previous_ms = ms;
      Sample& sample =
          session.emplace_back(Sample{ms / 1000, number(row, index[1], names[1]),
                                      number(row, index[2], names[2]), number(row, index[3], names[3])});
      // The column may be absent, but once the header has it, an empty field is refused as in the
      // others.
      if (actuator) sample.actuator_steps = number(row, *actuator, COLONNE_REGISTRO[REG_POSIZIONE]);
      if (default_position)
        sample.default_steps = number(row, *default_position, COLONNE_REGISTRO[REG_DEFAULT]);
    }
  }
  return drive;
}

}  // namespace zellog
