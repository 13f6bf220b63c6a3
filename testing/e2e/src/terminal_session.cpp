/*
 * Drives a full-screen program on a pty the way a user at a terminal would, with libvterm as the
 * emulator. Program output goes from the pty master through State::read_output into libvterm,
 * whose callbacks keep the cursor, the modes and the bell count; keys and the emulator's answers
 * go back through write_all. Nothing reads in the background: the screen changes only while pump
 * or one of the waits runs, so a test must wait before it looks. Columns and rows count from 1
 * here and from 0 in libvterm.
 */
#include "e2e/terminal_session.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>

namespace e2e {
namespace {

ChildSpec with_terminal_environment(const TerminalOptions& options) {
  ChildSpec spec = options.child;
  // try_emplace keeps a port path the test gave itself; TERM and LC_ALL below are overwritten
  // whatever the test's environment says.
  spec.environment.try_emplace("ZEL_COM1", "/nonexistent/zel-com1");
  spec.environment.try_emplace("ZEL_COM2", "/nonexistent/zel-com2");
  spec.environment["TERM"] = options.term;
  spec.environment["LC_ALL"] = "C.UTF-8";
  return spec;
}

// A write may take only part of the data, so the loop goes on from the first byte not yet written.
void write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the program has gone: nobody reads the keys any more
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// The lead byte carries the top bits and each following byte six more: U+00E8 becomes C3 A8, and
// U+20AC becomes E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
  auto byte = [&](unsigned value) { out += static_cast<char>(value); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | (c >> 6));
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

int colour_index(const VTermColor& colour, bool foreground) {
  // The default test comes first because libvterm marks a default colour with a flag beside its
  // kind: it can be indexed or RGB as well, and would otherwise be reported as that.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return kDefaultColour;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return kRgbColour;
}

VTermKey vterm_key(Key key) {
  switch (key) {
    case Key::Enter:
      return VTERM_KEY_ENTER;
    case Key::Escape:
      return VTERM_KEY_ESCAPE;
    case Key::Backspace:
      return VTERM_KEY_BACKSPACE;
    case Key::Tab:
      return VTERM_KEY_TAB;
    case Key::Up:
      return VTERM_KEY_UP;
    case Key::Down:
      return VTERM_KEY_DOWN;
    case Key::Left:
      return VTERM_KEY_LEFT;
    case Key::Right:
      return VTERM_KEY_RIGHT;
    case Key::Insert:
      return VTERM_KEY_INS;
    case Key::Delete:
      return VTERM_KEY_DEL;
    case Key::Home:
      return VTERM_KEY_HOME;
    case Key::End:
      return VTERM_KEY_END;
    case Key::PageUp:
      return VTERM_KEY_PAGEUP;
    case Key::PageDown:
      return VTERM_KEY_PAGEDOWN;
  }
  // Reached only by a value outside the cases above.
  return VTERM_KEY_NONE;
}

}  // namespace

struct TerminalSession::State {
  std::chrono::milliseconds default_timeout;
  PtyChild child;
  VTerm* vt;
  VTermScreen* screen;
  VTermPos cursor{0, 0};
  bool cursor_visible = true;
  bool alternate_screen = false;
  int bells = 0;
  bool output_ended = false;

  // The program is started by the `child` member, before the emulator exists; what it writes
  // meanwhile waits in the pty until the first read_output.
  State(const TerminalOptions& options, const ChildSpec& spec)
      : default_timeout(options.default_timeout), child(spec), vt(vterm_new(spec.rows, spec.columns)) {
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(vt, on_output, this);
    screen = vterm_obtain_screen(vt);
    // Without this libvterm refuses the switch to the alternate buffer, and on_property would not
    // hear of it.
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_set_callbacks(screen, &kCallbacks, this);
    // libvterm wants a reset before the screen is used. It comes after the callbacks are set, so
    // that what it reports already reaches this State.
    vterm_screen_reset(screen, 1);
  }
  ~State() { vterm_free(vt); }

  static constexpr int kEnded = -1;
  // Feeds what the program wrote within `timeout_ms` to the terminal: the number of bytes
  // read, or kEnded once the program's side of the pty is closed (EIO).
  int read_output(int timeout_ms) {
    // The end is remembered: later calls return at once, without waiting out their time-out.
    if (output_ended) return kEnded;
    pollfd poller{child.master(), POLLIN, 0};
    // A time-out and a failed poll both count as "nothing read", so callers keep their own
    // deadlines.
    if (::poll(&poller, 1, timeout_ms) <= 0) return 0;
    char buffer[8192];
    ssize_t n = ::read(child.master(), buffer, sizeof buffer);
    if (n > 0) {
      // The callbacks run inside this call, so an answer to a program's query is written back
      // before it returns.
      vterm_input_write(vt, buffer, static_cast<std::size_t>(n));
      return static_cast<int>(n);
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    output_ended = true;
    return kEnded;
  }

  // libvterm hands each callback the `this` registered in the constructor as an untyped pointer.
  static State& of(void* user) { return *static_cast<State*>(user); }

  // Key bytes and the answers to the program's queries go back to the program.
  static void on_output(const char* bytes, std::size_t length, void* user) {
    write_all(of(user).child.master(), bytes, length);
  }
  static int on_move_cursor(VTermPos position, VTermPos, int visible, void* user) {
    of(user).cursor = position;
    of(user).cursor_visible = visible != 0;
    return 1;
  }
  static int on_property(VTermProp property, VTermValue* value, void* user) {
    if (property == VTERM_PROP_CURSORVISIBLE) of(user).cursor_visible = value->boolean != 0;
    if (property == VTERM_PROP_ALTSCREEN) of(user).alternate_screen = value->boolean != 0;
    return 1;
  }
  static int on_bell(void* user) {
    ++of(user).bells;
    return 1;
  }
  static constexpr VTermScreenCallbacks kCallbacks{
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = on_move_cursor,
      .settermprop = on_property,
      .bell = on_bell,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
};

TerminalSession::TerminalSession(TerminalOptions options)
    : state_(std::make_unique<State>(options, with_terminal_environment(options))) {}

TerminalSession::~TerminalSession() = default;

void TerminalSession::type(std::string_view utf8) { send_bytes(utf8); }

// libvterm chooses the bytes by the modes the program has set, such as application cursor keys,
// and passes them to on_output. Output that sets such a mode must therefore have been read before
// the key is pressed.
void TerminalSession::press(Key key) { vterm_keyboard_key(state_->vt, vterm_key(key), VTERM_MOD_NONE); }

void TerminalSession::press_function(int number) {
  vterm_keyboard_key(state_->vt, static_cast<VTermKey>(VTERM_KEY_FUNCTION(number)), VTERM_MOD_NONE);
}

// Goes past the emulator's key encoding: the bytes are written to the master as given.
void TerminalSession::send_bytes(std::string_view bytes) {
  write_all(state_->child.master(), bytes.data(), bytes.size());
}

// The emulator's grid and the pty's size must change together, or the program would draw for a
// screen of another size.
void TerminalSession::resize(int rows, int columns) {
  vterm_set_size(state_->vt, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(state_->child.master(), TIOCSWINSZ, &size);  // the kernel signals the program
}

// False only once the program's side is closed; a slice in which nothing arrived still gives true.
bool TerminalSession::pump(std::chrono::milliseconds slice) {
  return state_->read_output(static_cast<int>(slice.count())) != State::kEnded;
}

bool TerminalSession::wait_until(const std::function<bool()>& condition,
                                 std::optional<std::chrono::milliseconds> timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout.value_or(state_->default_timeout);
  for (;;) {
    // Tested before the time is looked at, so a condition that already holds succeeds even with a
    // zero time-out.
    if (condition()) return true;
    // Rounded up, so that the wait never gives up before its deadline.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left <= 0ms) return false;
    // Slices of at most 10 ms let the condition be tested again even when the program writes
    // nothing. After the end of output the screen can change no more, so one last test decides.
    if (!pump(std::min(left, 10ms))) return condition();
  }
}

bool TerminalSession::wait_for_text(std::string_view text, std::optional<std::chrono::milliseconds> timeout) {
  return wait_until([&] { return find(text).has_value(); }, timeout);
}

std::optional<ChildEnd> TerminalSession::wait_for_end(std::optional<std::chrono::milliseconds> timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout.value_or(state_->default_timeout);
  std::optional<ChildEnd> end;
  // The end of output and the end of the process are separate events: a program may close its
  // terminal and run on, so only poll_end decides. Once output has ended, read_output no longer
  // waits, and the 1 ms poll keeps this loop from spinning.
  while (!(end = state_->child.poll_end())) {
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    // Reading on keeps a program that is still writing from blocking on a full pty.
    if (state_->read_output(10) == State::kEnded) ::poll(nullptr, 0, 1);
  }
  // The last output can still be in the pty when the end is seen; it is read here so that the
  // screen shows the final state. Both 0 and kEnded stop the loop.
  while (state_->read_output(0) > 0) {
  }
  return end;
}

Cell TerminalSession::cell(int column, int row) const {
  VTermScreenCell raw{};
  vterm_screen_get_cell(state_->screen, VTermPos{row - 1, column - 1}, &raw);
  Cell result;
  // libvterm gives 0 for a cell never written; `ch` then keeps the default of Cell. Only the first
  // code point is taken, so combining marks are left out.
  if (raw.chars[0] != 0) result.ch = raw.chars[0];
  result.foreground = colour_index(raw.fg, true);
  result.background = colour_index(raw.bg, false);
  result.bold = raw.attrs.bold != 0;
  result.reverse = raw.attrs.reverse != 0;
  return result;
}

std::string TerminalSession::text_at(int column, int row, int length) const {
  std::string text;
  // `length` counts cells, not bytes, and is cut at the right edge: from column 78 of 80, a length
  // of 10 gives three cells.
  for (int x = column; x < column + length && x <= columns(); ++x) append_utf8(text, cell(x, row).ch);
  return text;
}

std::string TerminalSession::row_text(int row) const { return text_at(1, row, columns()); }

std::optional<int> TerminalSession::find_in_row(int row, std::string_view text) const {
  // Columns and bytes differ once a row holds non-ASCII characters, so compare cell by cell.
  for (int x = 1; x <= columns(); ++x) {
    std::string candidate;
    // Cells are added until the candidate has at least as many bytes as `text`. For "è!", 3 bytes,
    // that takes two cells: 2 bytes, then 1. A candidate cut short by the edge cannot match, so
    // text wrapped onto the next row is not found.
    for (int c = x; c <= columns() && candidate.size() < text.size(); ++c)
      append_utf8(candidate, cell(c, row).ch);
    if (candidate == text) return x;
  }
  return std::nullopt;
}

// Searches from the top row down and from the left within a row, so the first match in reading
// order wins.
std::optional<Position> TerminalSession::find(std::string_view text) const {
  for (int y = 1; y <= rows(); ++y)
    if (auto x = find_in_row(y, text)) return Position{*x, y};
  return std::nullopt;
}

std::string TerminalSession::dump() const {
  std::string text;
  for (int y = 1; y <= rows(); ++y) {
    std::string line = row_text(y);
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

int TerminalSession::rows() const {
  int rows, columns;
  vterm_get_size(state_->vt, &rows, &columns);
  return rows;
}

int TerminalSession::columns() const {
  int rows, columns;
  vterm_get_size(state_->vt, &rows, &columns);
  return columns;
}

// The attributes the next character written would get, taken from the emulator's state and not
// from a cell: it shows a colour left switched on even when nothing was drawn with it.
Cell TerminalSession::pen() const {
  VTermState* state = vterm_obtain_state(state_->vt);
  auto attribute = [&](VTermAttr which) {
    VTermValue value{};
    vterm_state_get_penattr(state, which, &value);
    return value;
  };
  Cell result;
  result.foreground = colour_index(attribute(VTERM_ATTR_FOREGROUND).color, true);
  result.background = colour_index(attribute(VTERM_ATTR_BACKGROUND).color, false);
  result.bold = attribute(VTERM_ATTR_BOLD).boolean != 0;
  result.reverse = attribute(VTERM_ATTR_REVERSE).boolean != 0;
  return result;
}

// The cursor as last reported by on_move_cursor: libvterm's column 0, row 0 becomes 1, 1.
Position TerminalSession::cursor() const { return Position{state_->cursor.col + 1, state_->cursor.row + 1}; }
bool TerminalSession::cursor_visible() const { return state_->cursor_visible; }
bool TerminalSession::alternate_screen() const { return state_->alternate_screen; }
int TerminalSession::bells() const { return state_->bells; }
PtyChild& TerminalSession::child() { return state_->child; }

}  // namespace e2e
