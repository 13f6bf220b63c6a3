// The refusal to start without a terminal. Keys read from a file or a pipe would end at once or
// never come, and screens written into one would be escape codes no one sees.
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/notices.h"
#include "platform/program.h"
#include "platform/terminal_console.h"
#include "terminal_presence.h"

namespace platform {

bool on_terminal() { return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1; }

void ring_terminal_bell() {
  if (::isatty(STDOUT_FILENO) == 1) static_cast<void>(::write(STDOUT_FILENO, "\a", 1));
}

void require_terminal() {
  if (on_terminal()) return;
  std::fprintf(stderr, notices().not_a_terminal, program_invocation_short_name);
  std::fputc('\n', stderr);
  end_program(1);
}

}  // namespace platform
