#include "platform/terminal_on_demand.h"

#include <cstdio>
#include <string>

#include "platform/console_backend.h"
#include "platform/cp437.h"
#include "platform/program.h"
#include "platform/terminal_console.h"
#include "platform/timing.h"
#include "terminal_presence.h"

namespace platform {
namespace {

// Code page 437 has only characters of the basic plane: three bytes at most.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Draws every cell of `from` on `to`, then its cursor and attribute, so that `to` shows what
// `from` held as a change the terminal draws at its next wait.
void copy_screen(const TextScreen& from, TextScreen& to) {
  for (int y = 1; y <= TextScreen::kRows; ++y)
    for (int x = 1; x <= TextScreen::kColumns; ++x) {
      Cell cell = from.cell(x, y);
      to.go_to(x, y);
      to.set_attribute(cell.attr);
      to.put(cell.ch);
    }
  to.go_to(from.cursor_x(), from.cursor_y());
  to.set_attribute(from.attribute());
  to.set_cursor_shape(from.cursor_shape());
}

// The rows of `screen` that hold anything but blanks, in UTF-8 without their leading and
// trailing blanks, each ended by a line feed: the text screen for a file.
std::string text_of(const TextScreen& screen) {
  std::string text;
  for (int y = 1; y <= TextScreen::kRows; ++y) {
    auto blank = [&](int x) { return cp437_to_unicode(screen.cell(x, y).ch) == U' '; };
    int first = 1, last = TextScreen::kColumns;
    while (first <= last && blank(first)) ++first;
    while (last >= first && blank(last)) --last;
    if (first > last) continue;
    for (int x = first; x <= last; ++x) append_utf8(text, cp437_to_unicode(screen.cell(x, y).ch));
    text += '\n';
  }
  return text;
}

class BellOnStandardOutput final : public Speaker {
 public:
  void start(unsigned) override { ring_terminal_bell(); }
  void stop() override {}
};

class TerminalOnDemand final : public ConsoleBackend {
 public:
  Speaker& speaker() override { return bell_; }

 protected:
  bool key_waiting() override { return terminal_ != nullptr && terminal_->code_waiting(); }

  Key read_key() override {
    if (terminal_ == nullptr) take_terminal();
    int code = terminal_->next_code();
    if (code != 0) return {code, false};
    return {terminal_->next_code(), true};
  }

 private:
  void take_terminal() {
    if (!on_terminal()) {
      std::fputs(text_of(screen()).c_str(), stderr);
      end_program(1);
    }
    start_terminal_console();
    terminal_ = &active_console();
    copy_screen(screen(), terminal_->screen());
    at_wait_point();  // the terminal's own wait hook, new since this key read began, shows it
  }

  BellOnStandardOutput bell_;
  ConsoleBackend* terminal_ = nullptr;
};

}  // namespace

void use_terminal_on_demand() {
  static TerminalOnDemand console;  // lives until the program ends
  set_active_console(&console);
}

}  // namespace platform
