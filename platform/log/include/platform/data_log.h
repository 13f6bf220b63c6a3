#pragma once
// The data log of the live view: when ZEL_LOG names a file, each frame the view draws is
// appended to it as one row of plain CSV. The first column is the time in milliseconds since
// the view opened, on the active clock; the caller gives the other columns as text.
//
// The file is only ever appended to. Its header row is written when the file is empty, so a
// file holds one header however many runs add to it; every view session after the first of
// the file begins with a blank line, which CSV readers skip and plotting tools take as a
// break. Rows are written to the file when one comes a second or more after the last write,
// and when the view closes: a program that is killed, or a PC that loses power, loses at most
// the last second of rows.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace platform {

class DataLog {
 public:
  // The name of the time column, the first of every row.
  static constexpr std::string_view kTimeColumn = "time_ms";
  // How long rows may wait before they are written to the file.
  static constexpr Micros kFlushInterval = 1'000'000;

  // Opens `path` for appending, creating it when missing; is_open() says whether it could be.
  // A FIFO or a socket is refused: it would hold the program at its start until someone reads
  // it, or end it with SIGPIPE when the reader goes.
  explicit DataLog(const std::string& path);
  // Writes what is still pending.
  ~DataLog();
  DataLog(const DataLog&) = delete;
  DataLog& operator=(const DataLog&) = delete;

  const std::string& path() const { return path_; }
  bool is_open() const { return fd_ >= 0; }
  const std::string& why_not_open() const { return why_not_open_; }
  // errno of the first write that failed, 0 while none has; nothing more is written after it.
  int write_error() const { return write_error_; }

  // A view opens: its times count from now. `columns` are the names of the columns after the
  // time, for the header row of an empty file.
  void start_session(std::span<const std::string_view> columns);
  // One frame: a field for each column given to start_session, in that order. An empty field
  // is a value the view did not show.
  void row(std::span<const std::string> fields);
  // The view closes: every pending row is written.
  void end_session();

 private:
  void write_pending();

  std::string path_;
  int fd_ = -1;
  std::string why_not_open_;
  int write_error_ = 0;
  bool holds_rows_ = false;    // a further session needs the blank line before its rows
  bool needs_header_ = false;  // the file was empty and has no header yet
  bool session_has_rows_ = false;
  Micros session_start_ = 0;
  Micros last_write_ = 0;
  std::string pending_;
};

// The log the live view writes to, or nullptr when there is none.
DataLog* active_data_log();
// Installs `log` as the active log; nullptr leaves the program without one.
void set_active_data_log(DataLog* log);

// Installs a log for the lifetime of a scope (tests).
class ScopedDataLog {
 public:
  explicit ScopedDataLog(DataLog& log) { set_active_data_log(&log); }
  ~ScopedDataLog() { set_active_data_log(nullptr); }
  ScopedDataLog(const ScopedDataLog&) = delete;
  ScopedDataLog& operator=(const ScopedDataLog&) = delete;
};

// For the programs, once at start and before the console: when ZEL_LOG names a file, opens it
// and makes it the active log. A file that cannot be opened is reported on stderr at once, and
// the program runs without a log; a write that fails is reported on stderr when the program
// ends, after the terminal has been restored.
void start_data_log();

}  // namespace platform
