/*
 * Sends every console call through one `active` pointer, with a memory console standing in while
 * it is null, and splits extended keys into the two codes a caller reads.
 */
#include "platform/console_backend.h"

#include "platform/memory_console.h"
#include "platform/news.h"
#include "platform/notices.h"

namespace platform {
namespace {
// Active before any console is installed: drawing works, a key read finds no keys.
MemoryConsole& built_in_console() {
  static MemoryConsole console;
  return console;
}
ConsoleBackend* active = nullptr;

// Looks the console up on each call, so the registered function follows later changes of `active`.
Micros next_key_due_of_active(Micros after) { return active_console().next_key_due_after(after); }
}  // namespace

int ConsoleBackend::next_code() {
  // The held half goes out before another key is read: Up returns 0 and stores 72, the next call
  // returns 72 and resets to -1.
  if (pending_scan_code_ >= 0) {
    int code = pending_scan_code_;
    pending_scan_code_ = -1;
    return code;
  }
  Key key = read_key();
  if (!key.extended) return key.code;
  pending_scan_code_ = key.code;
  return 0;
}

bool ConsoleBackend::code_waiting() { return pending_scan_code_ >= 0 || key_waiting(); }

std::string too_small_notice(int width, int height) {
  return format_notice(notices().terminal_too_small, TextScreen::kColumns, TextScreen::kRows, width, height);
}

ConsoleBackend& active_console() { return active ? *active : built_in_console(); }

void set_active_console(ConsoleBackend* console) {
  active = console;
  set_next_key_due(next_key_due_of_active);
}

// `previous_` is saved before the body replaces `active`; it may be null, so nested scopes must
// end in reverse order.
ScopedConsole::ScopedConsole(ConsoleBackend& console) : previous_(active) { set_active_console(&console); }

ScopedConsole::~ScopedConsole() { set_active_console(previous_); }

}  // namespace platform
