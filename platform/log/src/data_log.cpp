/*
 * Rows gather as text in one pending buffer, and a single method moves that buffer to the
 * descriptor. A session must be started before its first row, since that sets the zero of the time
 * column and queues the header. The first write that fails stops the log for good: its errno is
 * kept and later rows are dropped.
 */
#include "platform/data_log.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "log_file.h"

namespace platform {

namespace {
DataLog* installed_log = nullptr;

// A file cut short while a run wrote it ends inside a row: the next run first gives that row its
// line break, so that the blank line before its own rows still parts the sessions.
bool ends_inside_a_line(const std::string& path, std::uintmax_t size) {
  std::ifstream file(path, std::ios::binary);
  char last = '\n';
  // Needs a size of at least 1. A file that cannot be read counts as ending whole.
  return file.seekg(static_cast<std::streamoff>(size - 1)).get(last) && last != '\n';
}

}  // namespace

DataLog* active_data_log() { return installed_log; }
void set_active_data_log(DataLog* log) { installed_log = log; }

DataLog::DataLog(const std::string& path) : path_(path) {
  std::error_code ec;
  const auto type = std::filesystem::status(path, ec).type();
  // status() follows links, so a link to a FIFO is refused too.
  if (type == std::filesystem::file_type::fifo || type == std::filesystem::file_type::socket) {
    why_not_open_ = "not a regular file";
    return;
  }
  fd_ = log_file::open_appending(path);
  if (fd_ < 0) {
    why_not_open_ = std::strerror(errno);
    return;
  }
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // A size that cannot be told counts as empty, so the header is written.
  const bool empty = ec || size == 0;
  needs_header_ = empty;
  holds_rows_ = !empty;
  if (!empty && ends_inside_a_line(path, size)) pending_.push_back('\n');
}

DataLog::~DataLog() {
  if (fd_ < 0) return;
  write_pending();
  log_file::close(fd_);
}

void DataLog::start_session(std::span<const std::string_view> columns) {
  if (needs_header_) {
    pending_ += kTimeColumn;
    for (std::string_view column : columns) {
      pending_ += ',';
      pending_ += column;
    }
    pending_ += '\n';
    needs_header_ = false;
  }
  session_has_rows_ = false;
  // Comes before the clock is read, so a slow write does not count in the first row's time.
  write_pending();
  session_start_ = last_write_ = active_clock().now();
}

void DataLog::row(std::span<const std::string> fields) {
  if (fd_ < 0 || write_error_ != 0) return;
  const Micros now = active_clock().now();
  if (!session_has_rows_ && holds_rows_) pending_ += '\n';
  session_has_rows_ = holds_rows_ = true;

  char time[24];
  // Whole milliseconds, the rest cut off: 1,234,567 microseconds give 1234. to_chars adds no null,
  // hence the end pointer.
  const auto end = std::to_chars(time, time + sizeof time, (now - session_start_) / 1000).ptr;
  pending_.append(time, end);
  for (const std::string& field : fields) {
    pending_ += ',';
    pending_ += field;
  }
  pending_ += '\n';
  // Rows at 0.4 s and 0.9 s wait; one at 1.1 s takes all three to the file.
  if (now - last_write_ < kFlushInterval) return;
  write_pending();
  last_write_ = now;
}

void DataLog::end_session() { write_pending(); }

// Reads no clock: it also runs at exit, when the clock may be gone.
void DataLog::write_pending() {
  if (fd_ < 0 || write_error_ != 0) {
    pending_.clear();
    return;
  }
  std::string_view rest = pending_;
  while (!rest.empty()) {
    const long written = log_file::write_some(fd_, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of 0 bytes sets no errno, so EIO stands for it; retrying could loop forever.
      write_error_ = written < 0 ? errno : EIO;
      break;
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  pending_.clear();
}

}  // namespace platform
