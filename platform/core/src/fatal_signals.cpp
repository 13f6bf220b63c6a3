// Linux: the fatal signals through sigaction; the handler undoes the slots with
// async-signal-safe calls, then the signal takes its default action.
#include "platform/fatal_signals.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "fatal_signal_slots.h"
#include "platform/notices.h"

namespace platform::fatal_signals {
namespace {

constexpr std::array kFatalSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
static_assert(sizeof(termios) <= sizeof(Undo::settings));

// A write may take only part of the bytes, so the rest is sent again from where it stopped. An
// interrupted write is retried; on another error the handler gives up and goes on to the next
// step.
void write_all(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    ssize_t written = ::write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += written;
    length -= static_cast<std::size_t>(written);
  }
}

const char* signal_name(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGQUIT:
      return "SIGQUIT";
    case SIGSEGV:
      return "SIGSEGV";
    case SIGABRT:
      return "SIGABRT";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    default:
      return "?";
  }
}

// The one line that says why the program ended, on stderr, built without the C library's
// formatting (which a signal handler may not call): each %s of the notice takes the next
// argument, %% is a percent sign.
void tell_signal(int signal_number) {
  const char* arguments[] = {program_invocation_short_name, signal_name(signal_number)};
  std::size_t next_argument = 0;
  char line[256];
  std::size_t length = 0;
  auto append = [&](const char* text, std::size_t n) {
    for (std::size_t i = 0; i < n && length < sizeof line - 1; ++i) line[length++] = text[i];
  };
  for (const char* p = notices().ended_by_signal; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == 's' && next_argument < std::size(arguments)) {
      const char* argument = arguments[next_argument++];
      append(argument, std::strlen(argument));
      ++p;
    } else if (p[0] == '%' && p[1] == '%') {
      append(p, 1);
      ++p;
    } else {
      append(p, 1);
    }
  }
  line[length++] = '\n';
  write_all(STDERR_FILENO, line, length);
}

extern "C" void die_of(int signal_number) {
  undo_all();
  tell_signal(signal_number);
  // Installed with SA_RESETHAND and SA_NODEFER: the signal now takes its default action at once.
  ::raise(signal_number);
}

}  // namespace

void undo(const Undo& u) {
  switch (u.kind) {
    case Kind::write_bytes:
      write_all(u.fd, u.text, u.length);
      break;
    case Kind::restore_settings: {
      if (u.release_exclusive) ::ioctl(u.fd, TIOCNXCL);
      termios settings;
      std::memcpy(&settings, u.settings, sizeof settings);
      ::tcsetattr(u.fd, TCSANOW, &settings);
      break;
    }
    case Kind::remove_file:
      ::unlink(u.text);
      break;
  }
}

void install() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  struct sigaction action {};
  action.sa_handler = die_of;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int signal_number : kFatalSignals) {
    struct sigaction before {};
    sigaction(signal_number, nullptr, &before);
    if (before.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }
  // A write beyond the file-size limit (ulimit -f) then fails with EFBIG, which every writer
  // handles as it handles a full disk, instead of ending the program with the terminal raw.
  std::signal(SIGXFSZ, SIG_IGN);
}

Slot restore_on_signal(int fd, const termios& settings, bool release_exclusive) {
  Undo* u = claim();
  if (u == nullptr) return kNoSlot;
  u->kind = Kind::restore_settings;
  u->fd = fd;
  std::memcpy(u->settings, &settings, sizeof settings);
  u->release_exclusive = release_exclusive;
  return publish(*u);
}

}  // namespace platform::fatal_signals
