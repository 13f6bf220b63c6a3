// The console backend on a curses terminal. Every curses call of the programs is here.
#include "platform/terminal_console.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>

#include "input_watch.h"
#include "platform/clock.h"
#include "platform/console_backend.h"
#include "platform/fatal_signals.h"
#include "platform/notices.h"
#include "platform/pause.h"
#include "platform/program.h"
#include "platform/terminal_translate.h"
#include "platform/timing.h"
#include "resize_signal.h"
#include "wrap_words.h"

// Last, because term.h names every terminal capability as a macro.
#define NCURSES_NOMACROS
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace platform {
namespace {

// ---- restoring the terminal from a fatal signal --------------------------------------
// The terminal's own settings and the strings that undo what curses set up, put back by the
// fatal-signal handler until the terminal is restored the ordinary way.
fatal_signals::Slot settings_slot = fatal_signals::kNoSlot;
fatal_signals::Slot sequence_slot = fatal_signals::kNoSlot;

// The strings that leave attributes, cursor, keypad mode and the alternate screen as they
// were, in the order endwin sends them.
void remember_restore_sequence() {
  std::string sequence;
  for (const char* capability : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    char* text = tigetstr(capability);
    if (text != nullptr && text != reinterpret_cast<char*>(-1)) sequence += text;
  }
  sequence_slot = fatal_signals::write_on_signal(STDOUT_FILENO, sequence);
}

// Terminals that ignore the keypad-transmit mode send the cursor keys in their normal
// form; curses knows only the terminfo form, so the normal form is taught as well.
void accept_normal_cursor_keys() {
  static constexpr std::pair<const char*, int> kNormalForms[] = {
      {"\033[A", KEY_UP},   {"\033[B", KEY_DOWN}, {"\033[C", KEY_RIGHT},
      {"\033[D", KEY_LEFT}, {"\033[H", KEY_HOME}, {"\033[F", KEY_END},
  };
  for (auto [sequence, key] : kNormalForms) {
    if (key_defined(sequence) == 0) define_key(sequence, key);
  }
}

// ---- the speaker: the terminal's bell --------------------------------------------------
class TerminalBell final : public Speaker {
 public:
  void start(unsigned) override { pending_ = true; }
  void stop() override {}
  // One bell per tone, rung at the wait point that follows it.
  void ring_if_due() {
    if (!pending_) return;
    pending_ = false;
    beep();
  }

 private:
  bool pending_ = false;
};

// ---- the console -----------------------------------------------------------------------
class TerminalConsole final : public ConsoleBackend {
 public:
  TerminalConsole() {
    forget_shown();
    add_pause_watch(resize_watch_);
  }

  Speaker& speaker() override { return bell_; }

  // Brings the terminal up to date with the screen.
  void show() {
    if (resize_signal::take()) adopt_new_size();
    collect_input();
    bell_.ring_if_due();
    if (too_small()) {
      if (!notice_shown_) show_too_small_notice();
      return;
    }
    if (notice_shown_ || repaint_) {
      notice_shown_ = false;
      repaint_ = false;
      werase(stdscr);
      forget_shown();
    }
    if (screen().generation() == shown_generation_) return;
    draw_changes();
    wrefresh(stdscr);
  }

  void restore() {
    if (ended_) return;
    ended_ = true;
    remove_pause_watch(resize_watch_);
    watch_.stop();
    endwin();
    resize_signal::remove();
    fatal_signals::release(sequence_slot);
    fatal_signals::release(settings_slot);
  }

 protected:
  bool key_waiting() override {
    collect_input();
    return !keys_.empty();
  }

  Key read_key() override {
    while (keys_.empty()) {
      wait_for_terminal();
      show();  // a resize while the program waits is shown at once
    }
    Key key = keys_.front();
    keys_.pop_front();
    return key;
  }

 private:
  static constexpr std::size_t kKeyboardBufferKeys = 15;

  bool too_small() const {
    return getmaxy(stdscr) < TextScreen::kRows || getmaxx(stdscr) < TextScreen::kColumns;
  }

  // Takes every key the terminal has ready, without waiting. Curses is asked only when the
  // watcher saw input since the terminal was last read empty.
  void collect_input() {
    if (!watch_.take_news()) return;
    read_until_empty();
    watch_.rearm();
  }

  // Reads until the terminal has nothing more, curses' read-ahead included (the watcher
  // cannot see that). False when nothing at all came.
  bool read_until_empty() {
    bool any = false;
    while (read_input()) any = true;
    return any;
  }

  // Sleeps until the terminal has input or has been resized, and takes the input.
  void wait_for_terminal() {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {resize_signal::wake_fd(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) return;
      end_of_input();
    }
    if (fds[1].revents) resize_signal::clear_wake();
    if (fds[0].revents == 0) return;
    // Hung up, and nothing left to read: there will be no more keys.
    if (!read_until_empty() && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) end_of_input();
  }

  // One read from the terminal, without waiting. False when nothing came. A key typed while
  // the terminal is too small is refused with the bell: the user cannot see the screen it
  // would act on.
  bool read_input() {
    wtimeout(stdscr, 0);
    wint_t input = 0;
    int kind = wget_wch(stdscr, &input);
    if (kind == ERR) return false;
    bool function_key = kind == KEY_CODE_YES;
    auto key = dos_key(static_cast<int>(input), function_key);
    if (!key) return true;
    if (resize_signal::take()) adopt_new_size();
    if (too_small()) {
      beep();
      return true;
    }
    // The PC's keyboard buffer holds 15 keys and refuses a key typed while it is full. An
    // extended key is one of the 15, its two codes split only when the program reads it.
    if (keys_.size() < kKeyboardBufferKeys) keys_.push_back(*key);
    return true;
  }

  // The terminal has a new size: curses takes it, and since the terminal may have lost what it
  // showed (also when the size ends up as it was), the next show repaints everything.
  void adopt_new_size() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      resize_term(size.ws_row, size.ws_col);
    }
    clearok(curscr, TRUE);
    notice_shown_ = false;
    repaint_ = true;
  }

  // The terminal hung up while the program waits for a key.
  [[noreturn]] void end_of_input() { end_program(1); }

  void forget_shown() {
    shown_.fill(Cell{0, 0});  // matches no cell the screen can hold
    shown_generation_ = screen().generation() - 1;
  }

  // The notice, broken into lines that fit the terminal it is shown on.
  void show_too_small_notice() {
    notice_shown_ = true;
    int height = getmaxy(stdscr);
    int width = getmaxx(stdscr);
    std::string notice = too_small_notice(width, height);
    werase(stdscr);
    curs_set(0);
    // ("lines" is a terminal capability's macro.)
    std::vector<std::string> wrapped = wrap_words(notice, static_cast<std::size_t>(width));
    for (int row = 0; row < height && row < static_cast<int>(wrapped.size()); ++row)
      mvwaddnstr(stdscr, row, 0, wrapped[static_cast<std::size_t>(row)].c_str(), width);
    wrefresh(stdscr);
  }

  void draw_changes() {
    const TextScreen& text = screen();
    for (int y = 1; y <= TextScreen::kRows; ++y) {
      for (int x = 1; x <= TextScreen::kColumns; ++x) {
        Cell cell = text.cell(x, y);
        Cell& shown = shown_[static_cast<std::size_t>((y - 1) * TextScreen::kColumns + (x - 1))];
        if (cell == shown) continue;
        shown = cell;
        cchar_t glyph = glyph_for(cell);
        mvwadd_wch(stdscr, y - 1, x - 1, &glyph);
      }
    }
    static constexpr std::array<int, 3> kCursorVisibility = {0, 2, 1};  // none, solid, normal
    curs_set(kCursorVisibility[static_cast<std::size_t>(text.cursor_shape())]);
    wmove(stdscr, text.cursor_y() - 1, text.cursor_x() - 1);
    shown_generation_ = text.generation();
  }

  cchar_t glyph_for(Cell cell) {
    TerminalColours colours = terminal_colours(cell.attr, COLORS);
    attr_t attributes = colours.bold ? A_BOLD : A_NORMAL;
    int pair = 0;
    if (has_colors()) {
      pair = pair_for(colours);
    } else if (colours.background != COLOR_BLACK) {
      attributes |= A_REVERSE;
    }
    wchar_t text[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.ch)), 0};
    if (const cchar_t* line = line_drawing(cell.ch)) {
      attr_t line_attributes = 0;
      short unused_pair = 0;
      getcchar(line, text, &line_attributes, &unused_pair, nullptr);
      attributes |= line_attributes;
    }
    cchar_t glyph{};
    setcchar(&glyph, text, attributes, 0, &pair);
    return glyph;
  }

  // The frame characters as curses line drawing, so that they survive any locale.
  static const cchar_t* line_drawing(std::uint8_t ch) {
    switch (ch) {
      case 196:
        return WACS_HLINE;
      case 179:
        return WACS_VLINE;
      case 218:
        return WACS_ULCORNER;
      case 191:
        return WACS_URCORNER;
      case 192:
        return WACS_LLCORNER;
      case 217:
        return WACS_LRCORNER;
      default:
        return nullptr;
    }
  }

  // Colour pairs are made as the colours are first used. Pair 0 is the terminal's own
  // default colours, which need not be the DOS colours asked for, so it is never used.
  int pair_for(TerminalColours colours) {
    int key = colours.foreground * 8 + colours.background;
    auto found = pairs_.find(key);
    if (found != pairs_.end()) return found->second;
    if (next_pair_ >= COLOR_PAIRS) return 1;  // out of pairs: the first colours made stand in
    int pair = next_pair_++;
    init_extended_pair(pair, colours.foreground, colours.background);
    pairs_.emplace(key, pair);
    return pair;
  }

  // A pause of the program (delay) also watches for a resize, which is shown at once.
  class ResizeWatch final : public PauseWatch {
   public:
    explicit ResizeWatch(TerminalConsole& console) : console_(console) {}
    int descriptor() const override { return resize_signal::wake_fd(); }
    void serve() override {
      resize_signal::clear_wake();
      console_.show();
    }

   private:
    TerminalConsole& console_;
  };

  InputWatch watch_{STDIN_FILENO};
  ResizeWatch resize_watch_{*this};
  TerminalBell bell_;
  std::deque<Key> keys_;
  std::array<Cell, TextScreen::kColumns * TextScreen::kRows> shown_{};
  std::uint64_t shown_generation_ = 0;
  bool notice_shown_ = false;  // the terminal shows the too-small notice
  bool repaint_ = false;       // resized: the next drawing starts from a cleared terminal
  std::map<int, int> pairs_;
  int next_pair_ = 1;
  bool ended_ = false;
};

TerminalConsole* terminal = nullptr;

void show_terminal() { terminal->show(); }
void restore_terminal() { terminal->restore(); }
extern "C" void restore_terminal_at_exit() { restore_terminal(); }

}  // namespace

void start_terminal_console() {
  if (terminal != nullptr) return;
  std::setlocale(LC_ALL, "");
  fatal_signals::install();
  if (termios original{}; tcgetattr(STDIN_FILENO, &original) == 0)
    settings_slot = fatal_signals::restore_on_signal(STDIN_FILENO, original, false);
  resize_signal::install();
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    fatal_signals::release(settings_slot);
    resize_signal::remove();
    const char* type = std::getenv("TERM");
    std::fprintf(stderr, notices().cannot_use_terminal, type ? type : notices().terminal_type_not_set);
    std::fputc('\n', stderr);
    end_program(1);
  }
  remember_restore_sequence();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  accept_normal_cursor_keys();
  set_escdelay(25);  // a lone ESC arrives after 25 ms instead of a second
  if (has_colors()) start_color();

  terminal = new TerminalConsole();  // lives until the program ends
  set_active_console(terminal);
  set_wait_hook(show_terminal);
  add_cleanup(restore_terminal);
  std::atexit(restore_terminal_at_exit);
  terminal->show();
}

}  // namespace platform
