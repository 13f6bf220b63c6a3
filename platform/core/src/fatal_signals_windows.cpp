// Windows: the C runtime's signals (SIGINT, SIGTERM, SIGSEGV, SIGABRT, SIGFPE) and the console's
// control events (Ctrl+C, Ctrl+Break, the window closed, logoff, shutdown). Both undo the
// slots; then the signal takes its default action, and a control event goes on to the next
// handler, which in the end is Windows' own: it ends the process.
#include <io.h>
#include <windows.h>

#include <array>
#include <csignal>

#include "fatal_signal_slots.h"
#include "platform/fatal_signals.h"

namespace platform::fatal_signals {
namespace {

constexpr std::array kFatalSignals = {SIGINT, SIGTERM, SIGSEGV, SIGABRT, SIGFPE};

// Paths are kept as UTF-8; Windows names files in UTF-16.
bool wide_path(const char* text, wchar_t (&wide)[sizeof(Undo::text)]) {
  return ::MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, static_cast<int>(std::size(wide))) > 0;
}

extern "C" void die_of(int signal_number) {
  undo_all();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

BOOL WINAPI on_control(DWORD) {
  undo_all();
  return FALSE;
}

}  // namespace

void undo(const Undo& u) {
  static wchar_t wide[sizeof(Undo::text)];
  switch (u.kind) {
    case Kind::write_bytes: {
      [[maybe_unused]] int written = ::_write(u.fd, u.text, static_cast<unsigned>(u.length));
      break;
    }
    case Kind::restore_settings:
      break;  // no terminal settings on this host
    case Kind::remove_file:
      if (wide_path(u.text, wide)) ::DeleteFileW(wide);
      break;
  }
}

void install() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  for (int signal_number : kFatalSignals) {
    // A signal the program was started with ignored stays ignored.
    if (std::signal(signal_number, die_of) == SIG_IGN) std::signal(signal_number, SIG_IGN);
  }
  ::SetConsoleCtrlHandler(on_control, TRUE);
}

}  // namespace platform::fatal_signals
