#include "platform/fatal_signals.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include "platform/notices.h"

namespace platform::fatal_signals {
namespace {

constexpr std::array kFatalSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};

enum class Kind { write_bytes, restore_settings, remove_file };
enum State : int { kFree, kFilling, kReady };

// A slot is filled while it is kFilling and read by the handler only once it is kReady, so
// the handler never sees one half made.
struct Undo {
  std::atomic<int> state{kFree};
  unsigned long order = 0;  // later slots are undone first
  Kind kind = Kind::write_bytes;
  int fd = -1;
  bool release_exclusive = false;
  termios settings{};
  std::size_t length = 0;
  char text[PATH_MAX]{};  // the bytes to write, or the path with its terminating NUL
};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

constexpr int kSlots = 16;
Undo slots[kSlots];
std::atomic<unsigned long> next_order{1};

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

void undo(const Undo& u) {
  switch (u.kind) {
    case Kind::write_bytes:
      write_all(u.fd, u.text, u.length);
      break;
    case Kind::restore_settings:
      if (u.release_exclusive) ::ioctl(u.fd, TIOCNXCL);
      ::tcsetattr(u.fd, TCSANOW, &u.settings);
      break;
    case Kind::remove_file:
      ::unlink(u.text);
      break;
  }
}

void undo_all() {
  // Latest first: pick the newest slot not yet undone, again and again (there are few).
  bool done[kSlots] = {};
  for (;;) {
    int newest = -1;
    for (int i = 0; i < kSlots; ++i) {
      if (done[i] || slots[i].state.load(std::memory_order_acquire) != kReady) continue;
      if (newest < 0 || slots[i].order > slots[newest].order) newest = i;
    }
    if (newest < 0) return;
    done[newest] = true;
    undo(slots[newest]);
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

// A free slot made kFilling, or nullptr.
Undo* claim() {
  for (Undo& u : slots) {
    int expected = kFree;
    if (u.state.compare_exchange_strong(expected, kFilling)) return &u;
  }
  return nullptr;
}

Slot publish(Undo& u) {
  u.order = next_order.fetch_add(1);
  u.state.store(kReady, std::memory_order_release);
  return static_cast<Slot>(&u - slots);
}

Slot with_text(Kind kind, int fd, std::string_view text, bool terminated) {
  if (text.size() + (terminated ? 1 : 0) > sizeof(Undo::text)) return kNoSlot;
  Undo* u = claim();
  if (u == nullptr) return kNoSlot;
  u->kind = kind;
  u->fd = fd;
  u->length = text.size();
  std::memcpy(u->text, text.data(), text.size());
  if (terminated) u->text[text.size()] = '\0';
  return publish(*u);
}

}  // namespace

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

Slot write_on_signal(int fd, std::string_view bytes) {
  return with_text(Kind::write_bytes, fd, bytes, false);
}

Slot restore_on_signal(int fd, const termios& settings, bool release_exclusive) {
  Undo* u = claim();
  if (u == nullptr) return kNoSlot;
  u->kind = Kind::restore_settings;
  u->fd = fd;
  u->settings = settings;
  u->release_exclusive = release_exclusive;
  return publish(*u);
}

Slot remove_on_signal(std::string_view path) { return with_text(Kind::remove_file, -1, path, true); }

void release(Slot slot) {
  if (slot < 0 || slot >= kSlots) return;
  slots[slot].state.store(kFree, std::memory_order_release);
}

}  // namespace platform::fatal_signals
