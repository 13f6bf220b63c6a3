// The terminal console on a real terminal: the terminal is given back in every way the program
// can end, and keys reach the program as the DOS codes.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <string>

#include "e2e/terminal_session.h"

using namespace e2e;

namespace {

TerminalOptions probe() {
  TerminalOptions options;
  options.child.program = ZEL_CONSOLE_PROBE;
  return options;
}

bool cooked(const termios& settings) { return (settings.c_lflag & ECHO) && (settings.c_lflag & ICANON); }

// Starts the probe and waits until it has taken over the terminal. Its screen can reach the
// terminal in more than one read, so the wait is for the last text it draws.
void wait_for_probe(TerminalSession& term) {
  ASSERT_TRUE(term.wait_until([&] { return term.find("q ends") && !term.cursor_visible(); })) << term.dump();
  EXPECT_TRUE(term.alternate_screen());
  auto settings = term.child().slave_settings();
  ASSERT_TRUE(settings);
  EXPECT_FALSE(settings->c_lflag & ECHO);
  EXPECT_FALSE(settings->c_lflag & ICANON);
}

void expect_terminal_given_back(TerminalSession& term) {
  EXPECT_FALSE(term.alternate_screen());
  EXPECT_TRUE(term.cursor_visible());
  auto settings = term.child().slave_settings();
  ASSERT_TRUE(settings);
  EXPECT_TRUE(cooked(*settings));
}

}  // namespace

TEST(TerminalConsole, DrawsInTheDosColours) {
  TerminalSession term(probe());
  wait_for_probe(term);
  auto title = term.find("CONSOLE PROBE");
  ASSERT_TRUE(title);
  EXPECT_EQ(*title, (Position{10, 2}));
  Cell yellow = term.cell(10, 2);
  EXPECT_EQ(yellow.foreground, 11);  // DOS 14: brown (curses 3) made bright
  EXPECT_EQ(yellow.background, 0);
  EXPECT_EQ(term.cell(10, 3).foreground, 15);
}

TEST(TerminalConsole, TheTerminalIsRestoredAfterSigterm) {
  TerminalSession term(probe());
  wait_for_probe(term);
  term.child().send_signal(SIGTERM);
  auto end = term.wait_for_end();
  ASSERT_TRUE(end) << "the probe did not end after SIGTERM";
  EXPECT_TRUE(end->killed_by(SIGTERM) || end->exited_with(128 + SIGTERM))
      << "by signal " << end->by_signal << ", code " << end->code;
  expect_terminal_given_back(term);
}

TEST(TerminalConsole, TheTerminalIsRestoredAfterANormalEnd) {
  TerminalSession term(probe());
  wait_for_probe(term);
  term.type("q");
  auto end = term.wait_for_end();
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->exited_with(0));
  expect_terminal_given_back(term);
}

struct KeyCase {
  const char* name;
  void (*send)(TerminalSession&);
  const char* codes;
};

TEST(TerminalConsole, KeysReachTheProgramAsDosCodes) {
  const KeyCase cases[] = {
      {"up", [](TerminalSession& t) { t.press(Key::Up); }, "0 72"},
      {"down", [](TerminalSession& t) { t.press(Key::Down); }, "0 80"},
      {"left", [](TerminalSession& t) { t.press(Key::Left); }, "0 75"},
      {"right", [](TerminalSession& t) { t.press(Key::Right); }, "0 77"},
      {"F1", [](TerminalSession& t) { t.press_function(1); }, "0 59"},
      {"F10", [](TerminalSession& t) { t.press_function(10); }, "0 68"},
      {"delete", [](TerminalSession& t) { t.press(Key::Delete); }, "0 83"},
      {"backspace", [](TerminalSession& t) { t.press(Key::Backspace); }, "8"},
      {"enter", [](TerminalSession& t) { t.press(Key::Enter); }, "13"},
      {"escape", [](TerminalSession& t) { t.press(Key::Escape); }, "27"},
      {"a", [](TerminalSession& t) { t.type("a"); }, "97"},
      {"Z", [](TerminalSession& t) { t.type("Z"); }, "90"},
      {"5", [](TerminalSession& t) { t.type("5"); }, "53"},
  };
  TerminalSession term(probe());
  wait_for_probe(term);
  int count = 0;
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.send(term);
    // Each key waits for its own echo, so that a lone ESC is never read as the start of the next key.
    std::string echo = "KEY " + std::to_string(++count) + ": " + c.codes + " ";
    EXPECT_TRUE(term.wait_for_text(echo)) << term.dump();
  }
}
