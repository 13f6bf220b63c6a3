#pragma once
// A real program running in an emulated terminal (libvterm) on a pseudo-terminal, for
// end-to-end tests: keys go in as a terminal sends them, the screen comes back as cells.
//
// Columns and rows are counted from 1 at the top left, as on the DOS screen. Output is read
// only while the test waits (pump, wait_until, wait_for_end): poll in short slices until a
// condition holds, never sleep a fixed time. Wait for the program's first screen before the
// first key, or the pty (still in cooked mode) echoes it.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "e2e/pty_child.h"

namespace e2e {

using namespace std::chrono_literals;

constexpr int kDefaultColour = -1;  // the terminal's own foreground or background
constexpr int kRgbColour = -2;      // a direct colour, which our programs never ask for

struct Cell {
  char32_t ch = U' ';               // erased cells read as a blank
  int foreground = kDefaultColour;  // palette index 0..255, or one of the values above
  int background = kDefaultColour;
  bool bold = false;
  bool reverse = false;
};

struct Position {
  int column;
  int row;
  bool operator==(const Position&) const = default;
};

// The keys a terminal sends escape sequences or control codes for.
enum class Key {
  Enter,
  Escape,
  Backspace,
  Tab,
  Up,
  Down,
  Left,
  Right,
  Insert,
  Delete,
  Home,
  End,
  PageUp,
  PageDown
};

struct TerminalOptions {
  ChildSpec child;                      // program, arguments, environment, directory, size
  std::string term = "xterm-256color";  // or "xterm-16color"
  std::chrono::milliseconds default_timeout = 10s;
};

class TerminalSession {
 public:
  // Starts the program. Besides the child's own variables the environment gets TERM, and
  // LC_ALL=C.UTF-8, and ZEL_COM1 / ZEL_COM2 pointing nowhere unless the test names them, so
  // that no program under test opens the machine's own serial ports.
  explicit TerminalSession(TerminalOptions options);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Input, as the terminal sends it in its current modes (cursor keys follow the
  // application-cursor mode the program set).
  void type(std::string_view utf8);  // text: the bytes as they stand
  void press(Key key);
  void press_function(int number);  // F1..F12
  void send_bytes(std::string_view bytes);
  // Gives the terminal a new size, as a user resizing the window does: the screen keeps what
  // fits, and the program gets SIGWINCH.
  void resize(int rows, int columns);

  // Reads what the program wrote for at most `slice`; false once the program's side of the
  // pty is closed and everything it wrote has been read.
  bool pump(std::chrono::milliseconds slice = 10ms);
  // Pumps until `condition` holds (true) or the time is up or the output has ended (false).
  bool wait_until(const std::function<bool()>& condition,
                  std::optional<std::chrono::milliseconds> timeout = {});
  bool wait_for_text(std::string_view text, std::optional<std::chrono::milliseconds> timeout = {});
  // Pumps until the child has ended and reaps it; nothing when it is still running at the deadline.
  std::optional<ChildEnd> wait_for_end(std::optional<std::chrono::milliseconds> timeout = {});

  // The screen.
  Cell cell(int column, int row) const;
  std::string row_text(int row) const;  // UTF-8 of every cell of the row, blanks included
  std::string text_at(int column, int row, int length) const;
  std::optional<int> find_in_row(int row, std::string_view text) const;  // its column
  std::optional<Position> find(std::string_view text) const;
  std::string dump() const;  // every row, for failure messages
  int rows() const;
  int columns() const;
  // What the next character would be written with (its `ch` is a blank): after a program
  // has ended, whether it left colours or attributes set.
  Cell pen() const;
  Position cursor() const;
  bool cursor_visible() const;
  bool alternate_screen() const;
  int bells() const;

  PtyChild& child();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace e2e
