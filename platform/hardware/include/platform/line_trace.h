#pragma once
// The optional trace of a bridged line: when ZEL_TRACE names a file, every byte crossing a
// host line is appended to it as "<ms> <device> <in|out> <hex>", the time in milliseconds
// since the trace was opened.
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/clock.h"

namespace platform {

class LineTrace {
 public:
  enum class Direction { in, out };

  // The process's trace, or nullptr when ZEL_TRACE is unset, empty or cannot be opened. The
  // first call opens it and says on stderr why when it cannot be opened.
  static LineTrace* from_environment();

  explicit LineTrace(const std::string& path);
  ~LineTrace();
  LineTrace(const LineTrace&) = delete;
  LineTrace& operator=(const LineTrace&) = delete;

  bool is_open() const { return file_ != nullptr; }
  void record(const std::string& device, Direction direction, std::uint8_t byte);

 private:
  std::mutex mutex_;
  std::FILE* file_;
  std::string why_not_open_;  // why the file could not be opened
  SystemClock clock_;
};

}  // namespace platform
