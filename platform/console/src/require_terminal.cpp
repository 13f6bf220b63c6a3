// The refusal to start without a terminal. Keys read from a file or a pipe would end at once or
// never come, and screens written into one would be escape codes no one sees.
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/notices.h"
#include "platform/program.h"
#include "platform/terminal_console.h"

namespace platform {

void require_terminal() {
  if (::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1) return;
  std::fprintf(stderr, notices().not_a_terminal, program_invocation_short_name);
  std::fputc('\n', stderr);
  end_program(1);
}

}  // namespace platform
