/*
 * Serves the message texts from one table, reached through an atomic pointer that starts at the
 * English one, and formats a text printf-style into a string. Reading the pointer is a single
 * lock-free load, so a signal handler can do it too.
 */
#include "platform/notices.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace platform {
namespace {

constexpr Notices kEnglish{
    .terminal_too_small = "Terminal too small: %d x %d needed, now %d x %d.",
    .not_a_terminal = "%s: standard input and output must be a terminal",
    .cannot_use_terminal = "cannot use the terminal (TERM=%s)",
    .terminal_type_not_set = "not set",
    .ended_by_signal = "%s: ended by signal %s",
    .port_not_available = "%s not available: %s",
    .not_a_serial_port = "%s: not a serial port",
    .port_saw_nothing = "%s: no reply, the device sent nothing",
    .port_saw_echo = "%s: only our own bytes came back (an echo or a loopback, no ECU)",
    .port_saw_noise = "%s: %lu bytes that are no ECU's reply (noise, or another speed)",
    .trace_not_opened = "ZEL_TRACE: cannot open %s: %s; the lines are not traced",
    .log_not_opened = "ZEL_LOG: cannot open %s: %s; the live view is not logged",
    .log_write_failed = "ZEL_LOG: writing %s failed: %s; the log ends there",
};

std::atomic<const Notices*> in_use{&kEnglish};
static_assert(std::atomic<const Notices*>::is_always_lock_free, "read from a signal handler");

}  // namespace

const Notices& notices() { return *in_use.load(std::memory_order_acquire); }

// Only the address is kept, so the caller's table must outlive its use here.
void set_notices(const Notices& texts) { in_use.store(&texts, std::memory_order_release); }

std::string format_notice(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::va_list again;
  // The measuring pass uses up the first list; the writing pass needs its own.
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  // The length leaves out the NUL: "%s: ended by signal %s" with "a" and "SIGINT" gives 25. An
  // error or an empty result gives an empty string.
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

}  // namespace platform
