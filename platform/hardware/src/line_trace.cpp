#include "platform/line_trace.h"

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/notices.h"

namespace platform {

LineTrace* LineTrace::from_environment() {
  static LineTrace* trace = []() -> LineTrace* {
    const char* path = std::getenv("ZEL_TRACE");
    if (!path || !*path) return nullptr;
    auto* opened = new LineTrace(path);  // kept for the whole program: lines may trace until exit
    if (opened->is_open()) return opened;
    std::fprintf(stderr, "%s\n",
                 format_notice(notices().trace_not_opened, path, opened->why_not_open_.c_str()).c_str());
    delete opened;
    return nullptr;
  }();
  return trace;
}

LineTrace::LineTrace(const std::string& path) : file_(nullptr) {
  // A FIFO or a socket would hold the program at its start until someone reads it, or end
  // it later with SIGPIPE when the reader goes: refused, as if it could not be opened.
  std::error_code ignored;
  auto type = std::filesystem::status(path, ignored).type();
  if (type == std::filesystem::file_type::fifo || type == std::filesystem::file_type::socket) {
    why_not_open_ = "not a regular file";
    return;
  }
  file_ = std::fopen(path.c_str(), "a");
  if (!file_) why_not_open_ = std::strerror(errno);
}

LineTrace::~LineTrace() {
  if (file_) std::fclose(file_);
}

void LineTrace::record(const std::string& device, Direction direction, std::uint8_t byte) {
  if (!file_) return;
  std::lock_guard lock(mutex_);
  std::fprintf(file_, "%" PRId64 " %s %s %02X\n", clock_.now() / 1000, device.c_str(),
               direction == Direction::in ? "in" : "out", byte);
  std::fflush(file_);
}

}  // namespace platform
