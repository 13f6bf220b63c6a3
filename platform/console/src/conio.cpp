// The conio and speaker calls of the programs, on the active console.
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/console.h"
#include "platform/console_backend.h"
#include "platform/news.h"
#include "platform/speaker.h"
#include "platform/timing.h"

using platform::active_console;

void gotoxy(int x, int y) { active_console().screen().go_to(x, y); }

// Formats into the stack buffer first and goes to the heap only when the text does not fit.
// Returns the formatted length, or the negative vsnprintf result, in which case nothing is drawn.
int cprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The first vsnprintf uses up args, so a second pass needs its own copy, and each return path
  // has to end it.
  va_list again;
  va_copy(again, args);
  char small[256];
  int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return length;
  }
  // The terminating zero needs a place too: 255 characters fit in small, while 256 take the second
  // pass with a 257-byte buffer.
  if (static_cast<std::size_t>(length) < sizeof small) {
    va_end(again);
    active_console().screen().write({small, static_cast<std::size_t>(length)});
    return length;
  }
  std::vector<char> large(static_cast<std::size_t>(length) + 1);
  std::vsnprintf(large.data(), large.size(), format, again);
  va_end(again);
  active_console().screen().write({large.data(), static_cast<std::size_t>(length)});
  return length;
}

void textcolor(int color) { active_console().screen().set_foreground(color); }

void textattr(int attr) { active_console().screen().set_attribute(attr); }

void clrscr() { active_console().screen().clear(); }

void _setcursortype(int shape) { active_console().screen().set_cursor_shape(shape); }

int getch() {
  platform::looked_at(platform::News::keyboard);
  // Comes before the read because drawing reaches the terminal at wait points; otherwise the
  // program could block on a prompt not yet shown.
  platform::at_wait_point();
  return active_console().next_code();
}

int kbhit() {
  platform::looked_at(platform::News::keyboard);
  platform::at_wait_point();
  return active_console().code_waiting() ? 1 : 0;
}

void sound(unsigned frequency) { active_console().speaker().start(frequency); }

void nosound() { active_console().speaker().stop(); }
