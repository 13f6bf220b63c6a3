// The harness itself, on small shell programs: what reaches the program, what comes back.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>

#include "e2e/terminal_session.h"

using namespace e2e;

namespace {

// Runs small shell scripts in a terminal session and checks both directions: what the script
// prints must turn up in the screen's cells, and keys pressed must reach the script as the right
// bytes. The options come from shell() or byte_echo(), and a TerminalSession built from them runs
// beside the test. The order is therefore kept by marker texts: a test that sends input first
// waits for READY, then for DONE or the program's end, before it judges the result.
TerminalOptions shell(const std::string& script) {
  TerminalOptions options;
  options.child.program = "/bin/sh";
  options.child.arguments = {"-c", script};
  return options;
}

// Echoes, in hex, the next `count` bytes the terminal sends, once it is ready for them.
TerminalOptions byte_echo(int count, const std::string& before = "") {
  // Raw mode without echo must be set before READY, or keys would wait for a line end and also
  // appear on the screen. A sequence printed by `before` precedes READY too, so the terminal has
  // handled it once READY shows. dd stops after `count` bytes; with fewer it keeps waiting and
  // DONE never comes. tr turns od's line ends into blanks, so three bytes read " 1b 5b 41 ".
  return shell("stty raw -echo; " + before + "echo READY; dd bs=1 count=" + std::to_string(count) +
               " 2>/dev/null | od -An -tx1 | tr -s ' \\n' ' '; echo; echo DONE");
}

}  // namespace

TEST(TerminalSession, CellsCarryCharacterColoursAndBoldWithDefaultsFlagged) {
  // The escape sequences give row before column, while cell() takes column before row: ESC [2;3H
  // puts H at cell(3, 2). HI fills columns 3 and 4, BLUE 6 to 9, the three-byte line character 10
  // and X 11. END is printed last, so seeing it means the rest is drawn.
  TerminalSession term(
      shell("printf '\\033[2;3H\\033[1;33mHI\\033[0m \\033[44;37mBLUE\\033[0m\\342\\224\\200X'; "
            "printf '\\033[3;1H\\033[38;5;208mO\\033[0m\\033[4;1HEND'; sleep 5"));
  ASSERT_TRUE(term.wait_for_text("END")) << term.dump();
  Cell h = term.cell(3, 2);
  EXPECT_EQ(h.ch, U'H');
  // 33 is foreground 30 + 3. Bold is kept as a flag of its own and does not move the colour to its
  // bright variant.
  EXPECT_EQ(h.foreground, 3);
  EXPECT_TRUE(h.bold);
  EXPECT_EQ(h.background, kDefaultColour);
  Cell b = term.cell(6, 2);
  EXPECT_EQ(b.ch, U'B');
  EXPECT_EQ(b.foreground, 7);
  EXPECT_EQ(b.background, 4);
  EXPECT_FALSE(b.bold);
  EXPECT_EQ(term.cell(10, 2).ch, U'\u2500');
  // 38;5;208 names the palette index directly, so it must come back unchanged.
  EXPECT_EQ(term.cell(1, 3).foreground, 208);
  EXPECT_EQ(term.cell(80, 25).ch, U' ');  // erased cells read as blanks
  EXPECT_EQ(term.cell(80, 25).foreground, kDefaultColour);
  // Text positions count cells, not bytes, past a non-ASCII character.
  EXPECT_EQ(term.find_in_row(2, "\u2500X"), 10);
  EXPECT_EQ(term.find("X"), (Position{11, 2}));
  EXPECT_EQ(term.row_text(2).size(), 80u + 2u);  // 80 cells, one of them three bytes long
  EXPECT_EQ(term.text_at(3, 2, 2), "HI");
}

// `bytes` is written as byte_echo() prints it, with a blank before each byte and one at the end.
struct KeyCase {
  const char* name;
  void (*send)(TerminalSession&);
  const char* bytes;
};

TEST(TerminalSession, KeysArriveAsAnXtermSendsThem) {
  const KeyCase cases[] = {
      {"text", [](TerminalSession& t) { t.type("aZ"); }, " 61 5a "},
      {"enter", [](TerminalSession& t) { t.press(Key::Enter); }, " 0d "},
      {"escape", [](TerminalSession& t) { t.press(Key::Escape); }, " 1b "},
      {"backspace", [](TerminalSession& t) { t.press(Key::Backspace); }, " 7f "},
      {"up", [](TerminalSession& t) { t.press(Key::Up); }, " 1b 5b 41 "},
      {"left", [](TerminalSession& t) { t.press(Key::Left); }, " 1b 5b 44 "},
      {"delete", [](TerminalSession& t) { t.press(Key::Delete); }, " 1b 5b 33 7e "},
      {"F1", [](TerminalSession& t) { t.press_function(1); }, " 1b 4f 50 "},
      {"F10", [](TerminalSession& t) { t.press_function(10); }, " 1b 5b 32 31 7e "},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string expected = c.bytes;
    // Each byte takes three characters and the last blank is lost in the division: " 1b 5b 41 "
    // has 10 characters, and 10 / 3 is 3.
    int count = static_cast<int>(expected.size() / 3);
    // A session serves one case, because its dd ends after `count` bytes.
    TerminalSession term(byte_echo(count));
    ASSERT_TRUE(term.wait_for_text("READY")) << term.dump();
    c.send(term);
    ASSERT_TRUE(term.wait_for_text("DONE")) << term.dump();
    EXPECT_TRUE(term.find(expected)) << term.dump();
  }
}

TEST(TerminalSession, CursorKeysFollowTheApplicationModeTheProgramSets) {
  // ESC [?1h switches the cursor keys to application mode, where Down is ESC O B instead of ESC [
  // B.
  TerminalSession term(byte_echo(3, "printf '\\033[?1h'; "));
  ASSERT_TRUE(term.wait_for_text("READY"));
  term.press(Key::Down);
  ASSERT_TRUE(term.wait_for_text("DONE"));
  EXPECT_TRUE(term.find(" 1b 4f 42 ")) << term.dump();
}

TEST(TerminalSession, QueriesOfTheProgramAreAnswered) {
  // A cursor-position report request: the answer is ESC [ 3 ; 5 R.
  TerminalSession term(byte_echo(6, "printf '\\033[3;5H\\033[6n'; "));
  // The test presses no key, so the six bytes dd reads are the terminal's own answer.
  ASSERT_TRUE(term.wait_for_text("DONE")) << term.dump();
  EXPECT_TRUE(term.find(" 1b 5b 33 3b 35 52 ")) << term.dump();
}

TEST(TerminalSession, TheProgramSeesTheTerminalItsSizeAndTheTestsVariables) {
  ::setenv("LINES", "10", 1);
  // LINES is in the test's own environment while the options are built. The empty field before 25
  // 80 in the expected text shows that its value 10 must not reach the program.
  TerminalOptions options =
      shell("echo \"[$TERM|$LC_ALL|$ZEL_COM1|$ZEL_COM2|$FOO|$LINES|$(stty size)|$(pwd)]\"");
  ::unsetenv("LINES");
  options.child.environment["FOO"] = "bar";
  options.child.environment["ZEL_COM2"] = "/tmp/c2";
  options.child.working_directory = "/tmp";
  options.term = "xterm-16color";
  TerminalSession term(options);
  EXPECT_TRUE(term.wait_for_text("[xterm-16color|C.UTF-8|/nonexistent/zel-com1|/tmp/c2|bar||25 80|/tmp]"))
      << term.dump();
  auto end = term.wait_for_end();
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->exited_with(0));
}

TEST(TerminalSession, AResizeReachesTheProgramAndTheScreen) {
  // A shell runs a trap only once its foreground command has finished, so the short sleeps keep
  // the report prompt. READY comes after the trap is set; a size change before that would go
  // unreported.
  TerminalSession term(
      shell("trap 'echo \"[$(stty size)]\"' WINCH; echo READY; while :; do sleep 0.05; done"));
  ASSERT_TRUE(term.wait_for_text("READY")) << term.dump();
  term.resize(20, 70);
  EXPECT_EQ(term.rows(), 20);
  EXPECT_EQ(term.columns(), 70);
  EXPECT_TRUE(term.wait_for_text("[20 70]")) << term.dump();
  EXPECT_TRUE(term.find("READY")) << "what fits stays";
}

TEST(TerminalSession, TheEndOfTheProgramIsItsStatusOrItsSignal) {
  struct EndCase {
    const char* program;
    const char* script;
    ChildEnd expected;
  };
  // `$$` is the shell's own process id, so the second script kills itself. A program that cannot
  // be started is reported as exit status 127, as shells do.
  const EndCase cases[] = {
      {"/bin/sh", "exit 3", {false, 3}},
      {"/bin/sh", "kill -TERM $$", {true, SIGTERM}},
      {"/nonexistent/program", "", {false, 127}},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.script);
    TerminalOptions options = shell(c.script);
    options.child.program = c.program;
    TerminalSession term(options);
    auto end = term.wait_for_end();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->by_signal, c.expected.by_signal);
    EXPECT_EQ(end->code, c.expected.code);
  }
}

TEST(TerminalSession, WaitsGiveUpAtTheDeadlineOrWhenTheOutputHasEnded) {
  TerminalSession running(shell("echo STARTED; sleep 30"));
  ASSERT_TRUE(running.wait_for_text("STARTED"));
  auto before = std::chrono::steady_clock::now();
  // The script is silent during its sleep, so only the deadline can end this wait.
  EXPECT_FALSE(running.wait_for_text("NEVER", 200ms));
  EXPECT_GE(std::chrono::steady_clock::now() - before, 200ms);
  // Giving up leaves the program running; the SIGKILL below is what ends it.
  EXPECT_FALSE(running.wait_for_end(50ms));
  running.child().send_signal(SIGKILL);
  auto end = running.wait_for_end();
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->killed_by(SIGKILL));

  TerminalSession ended(shell("echo BYE"));
  ASSERT_TRUE(ended.wait_for_end());
  before = std::chrono::steady_clock::now();
  // Once the output has ended no new text can come, so the wait must return long before its 5
  // seconds; the 1 second limit below tells the two apart.
  EXPECT_FALSE(ended.wait_for_text("NEVER", 5s));
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
  EXPECT_TRUE(ended.find("BYE"));
}
