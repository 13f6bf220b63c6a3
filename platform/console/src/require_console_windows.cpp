// The refusal to start without a console. Keys read from a file or a pipe would end at once or
// never come, and a screen cannot be drawn into one.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/notices.h"
#include "platform/program.h"
#include "platform/terminal_console.h"
#include "terminal_presence.h"

namespace platform {

namespace {
// The program's file name, as the user started it.
std::string program_name() {
  char path[MAX_PATH] = {};
  DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string name(path, length);
  std::size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}
}  // namespace

bool on_terminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) &&
         ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

// The console's own bell, as a BEL written to it rings it.
void ring_terminal_bell() {
  DWORD mode = 0;
  if (::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode)) ::MessageBeep(MB_OK);
}

void require_terminal() {
  if (on_terminal()) return;
  std::fprintf(stderr, notices().not_a_terminal, program_name().c_str());
  std::fputc('\n', stderr);
  end_program(1);
}

}  // namespace platform
