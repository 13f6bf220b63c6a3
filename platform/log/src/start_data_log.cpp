#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/data_log.h"
#include "platform/notices.h"

namespace platform {

namespace {

bool started = false;
DataLog* program_log = nullptr;

// Runs at exit, after the program's cleanups have restored the terminal: the last rows are
// written, and a log that stopped short says so where the user can read it.
void finish_and_report() {
  program_log->end_session();
  if (program_log->write_error() == 0) return;
  std::fprintf(stderr, "%s\n",
               format_notice(notices().log_write_failed, program_log->path().c_str(),
                             std::strerror(program_log->write_error()))
                   .c_str());
}

}  // namespace

void start_data_log() {
  if (started) return;
  started = true;
  const char* path = std::getenv("ZEL_LOG");
  if (!path || !*path) return;
  auto* opened = new DataLog(path);  // kept for the whole program: every view appends to it
  if (!opened->is_open()) {
    std::fprintf(stderr, "%s\n",
                 format_notice(notices().log_not_opened, path, opened->why_not_open().c_str()).c_str());
    delete opened;
    return;
  }
  program_log = opened;
  set_active_data_log(program_log);
  std::atexit(finish_and_report);
}

}  // namespace platform
