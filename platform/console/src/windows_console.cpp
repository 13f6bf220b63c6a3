// The console backend on the Win32 console. Every console call of the programs is here.
//
// The screen is drawn on a screen buffer of the program's own, made the active one at start,
// so that the user's console comes back as it was when the program ends (as a terminal's
// alternate screen does). The cells are written with WriteConsoleOutputW, one rectangle per
// row that changed; the DOS attributes are the console's own (windows_translate.h).
//
// Keys come from ReadConsoleInputW as virtual-key codes and characters, translated to DOS
// codes. A thread watches the input handle, so that the program's frequent looks for a key
// cost an atomic load while nothing comes; it also wakes a pause, which then takes the input
// in, a resize included. Processed input is off, so Ctrl+C is a key, as on a raw terminal;
// Ctrl+Break and closing the window are control events, after which the console is restored
// and Windows ends the program.
#include <windows.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/console_backend.h"
#include "platform/cp437.h"
#include "platform/news.h"
#include "platform/pause.h"
#include "platform/program.h"
#include "platform/terminal_console.h"
#include "platform/timing.h"
#include "platform/wake_signal.h"
#include "platform/windows_handle.h"
#include "platform/windows_translate.h"
#include "wrap_words.h"

namespace platform {
namespace {

constexpr std::size_t kKeyboardBufferKeys = 15;
constexpr DWORD kNormalCursorSize = 25;  // percent of the cell
constexpr DWORD kSolidCursorSize = 100;

// ---- the speaker: Beep, on a thread of its own ------------------------------------------
// Beep takes as long as its tone, and a tone's length is known only when it stops: each tone
// is played once it has stopped, for the time it lasted, while the program goes on drawing.
class BeepSpeaker final : public Speaker {
 public:
  BeepSpeaker() : thread_([this] { play(); }) {}
  ~BeepSpeaker() override {
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
      tones_.clear();
    }
    changed_.notify_all();
    thread_.join();
  }

  void start(unsigned frequency) override {
    frequency_ = frequency;
    started_ = GetTickCount64();
  }

  void stop() override {
    if (frequency_ == 0) return;
    // Beep's range; a tone outside it is heard at its nearest end.
    DWORD frequency = std::clamp<DWORD>(frequency_, 37, 32767);
    DWORD length = static_cast<DWORD>(std::max<ULONGLONG>(GetTickCount64() - started_, 1));
    frequency_ = 0;
    {
      std::lock_guard lock(mutex_);
      tones_.emplace_back(frequency, length);
    }
    changed_.notify_all();
  }

 private:
  void play() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return ending_ || !tones_.empty(); });
      if (ending_) return;
      auto [frequency, length] = tones_.front();
      tones_.pop_front();
      lock.unlock();
      // Where no sound device answers, the console's bell is all there is.
      if (!::Beep(frequency, length)) ::MessageBeep(MB_OK);
      lock.lock();
    }
  }

  unsigned frequency_ = 0;
  ULONGLONG started_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<DWORD, DWORD>> tones_;
  bool ending_ = false;
  std::thread thread_;
};

// ---- the watcher of the input handle ----------------------------------------------------
// Reports once that input is waiting, then waits to be rearmed: the reader takes the news,
// reads the input until it is empty, and rearms. What arrives after that last empty read is
// seen by the rearmed watcher.
class InputWatch {
 public:
  explicit InputWatch(HANDLE input) : input_(input) {
    rearm_ = wake_signal::make();
    stop_ = wake_signal::make();
    ready_ = wake_signal::make();
    if (rearm_ >= 0 && stop_ >= 0 && ready_ >= 0) thread_ = std::thread([this] { watch(); });
  }
  ~InputWatch() { stop(); }
  InputWatch(const InputWatch&) = delete;
  InputWatch& operator=(const InputWatch&) = delete;

  bool take_news() { return news_.exchange(false, std::memory_order_acquire); }
  void rearm() {
    if (thread_.joinable())
      wake_signal::raise(rearm_);
    else
      news_.store(true);  // no watcher: every look reads the input
  }
  void stop() {
    if (!thread_.joinable()) return;
    wake_signal::raise(stop_);
    thread_.join();
    news_.store(true);
  }
  // Ready when input came since the watcher was last rearmed: a pause watches it.
  int ready() const { return ready_; }

 private:
  void watch() {
    bool armed = true;
    for (;;) {
      HANDLE handles[] = {descriptor_as_handle(stop_), descriptor_as_handle(rearm_), input_};
      DWORD woke = ::WaitForMultipleObjects(armed ? 3 : 2, handles, FALSE, INFINITE);
      if (woke == WAIT_OBJECT_0) return;
      if (woke == WAIT_OBJECT_0 + 1) {
        armed = true;
        continue;
      }
      // Input, or the wait failed (the console went away): either is the reader's to find out.
      armed = false;
      news_.store(true, std::memory_order_release);
      wake_signal::raise(ready_);
      announce(News::keyboard);
      if (woke != WAIT_OBJECT_0 + 2) return;
    }
  }

  HANDLE input_;
  int rearm_ = -1;
  int stop_ = -1;
  int ready_ = -1;
  std::atomic<bool> news_ = true;  // the console may already hold input when watching starts
  std::thread thread_;
};

// ---- the console ------------------------------------------------------------------------
class WindowsConsole final : public ConsoleBackend {
 public:
  WindowsConsole(HANDLE input, HANDLE original_output, HANDLE output)
      : input_(input), original_output_(original_output), output_(output), watch_(input) {
    forget_shown();
    add_pause_watch(input_watch_);
  }

  Speaker& speaker() override { return speaker_; }

  // Brings the console up to date with the screen.
  void show() {
    collect_input();
    if (resized_) adopt_new_size();
    if (too_small()) {
      if (!notice_shown_) show_too_small_notice();
      return;
    }
    if (notice_shown_ || repaint_) {
      notice_shown_ = false;
      repaint_ = false;
      forget_shown();
    }
    if (screen().generation() == shown_generation_) return;
    draw_changes();
  }

  // Puts the console back as the program found it, once; from any thread, since a control
  // event comes on a thread of its own. The program ends right after: what it draws from then
  // on goes to its own buffer, which is no longer shown.
  void restore() {
    if (restored_.exchange(true)) return;
    if (output_ != original_output_) {
      // Blank first: a console that does not redraw the buffer it goes back to (Wine's, on a
      // terminal) then shows a clean screen, not the program's last one.
      blank(output_);
      ::SetConsoleActiveScreenBuffer(original_output_);
    }
    ::SetConsoleMode(input_, input_mode_);
    ::SetConsoleMode(original_output_, output_mode_);
    ::SetConsoleTextAttribute(original_output_, original_attribute_);
    ::SetConsoleCursorInfo(original_output_, &original_cursor_);
  }

  // Every cell of `buffer` blank in the program's start colours, the cursor at the top left.
  static void blank(HANDLE buffer) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(buffer, &info)) return;
    DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD written = 0;
    ::FillConsoleOutputCharacterW(buffer, L' ', cells, {0, 0}, &written);
    ::FillConsoleOutputAttribute(buffer, TextScreen::kStartAttribute, cells, {0, 0}, &written);
    ::SetConsoleCursorPosition(buffer, {0, 0});
  }

  void remember_original(DWORD input_mode, DWORD output_mode, WORD attribute,
                         const CONSOLE_CURSOR_INFO& cursor) {
    input_mode_ = input_mode;
    output_mode_ = output_mode;
    original_attribute_ = attribute;
    original_cursor_ = cursor;
  }

  void adopt_new_size() {
    resized_ = false;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(output_, &info)) {
      width_ = info.srWindow.Right - info.srWindow.Left + 1;
      height_ = info.srWindow.Bottom - info.srWindow.Top + 1;
      origin_ = {info.srWindow.Left, info.srWindow.Top};
    }
    // The console may have lost what it showed, also when the size ends up as it was.
    notice_shown_ = false;
    repaint_ = true;
  }

 protected:
  bool key_waiting() override {
    collect_input();
    return !keys_.empty();
  }

  Key read_key() override {
    for (;;) {
      show();  // also takes the input in
      if (!keys_.empty()) break;
      // A menu waiting for a key sleeps until the console has input.
      if (::WaitForSingleObject(input_, INFINITE) == WAIT_FAILED) end_of_input();
      read_until_empty();
    }
    Key key = keys_.front();
    keys_.pop_front();
    return key;
  }

 private:
  bool too_small() const { return width_ < TextScreen::kColumns || height_ < TextScreen::kRows; }

  // Takes every event the console has, without waiting, when the watcher saw input since the
  // input was last read empty.
  void collect_input() {
    if (!watch_.take_news()) return;
    read_until_empty();
    watch_.rearm();
  }

  void read_until_empty() {
    for (;;) {
      DWORD pending = 0;
      if (!::GetNumberOfConsoleInputEvents(input_, &pending)) end_of_input();
      if (pending == 0) return;
      std::array<INPUT_RECORD, 64> events;
      DWORD read = 0;
      if (!::ReadConsoleInputW(input_, events.data(), static_cast<DWORD>(events.size()), &read))
        end_of_input();
      for (DWORD i = 0; i < read; ++i) take(events[i]);
    }
  }

  void take(const INPUT_RECORD& event) {
    if (event.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      resized_ = true;
      return;
    }
    if (event.EventType != KEY_EVENT || !event.Event.KeyEvent.bKeyDown) return;
    const KEY_EVENT_RECORD& k = event.Event.KeyEvent;
    auto key = dos_key_from_console(k.wVirtualKeyCode, static_cast<char16_t>(k.uChar.UnicodeChar));
    if (!key) return;
    // A key typed while the console is too small would act on a screen the user cannot see: it
    // is refused with the bell.
    if (resized_) adopt_new_size();
    if (too_small()) {
      ::MessageBeep(MB_OK);
      return;
    }
    // The PC's keyboard buffer holds 15 keys and refuses a key typed while it is full.
    for (WORD n = 0; n < std::max<WORD>(k.wRepeatCount, 1); ++n) {
      if (keys_.size() < kKeyboardBufferKeys) keys_.push_back(*key);
    }
  }

  // The console went away while the program waits for a key.
  [[noreturn]] void end_of_input() { end_program(1); }

  void forget_shown() {
    shown_.fill(Cell{0, 0});  // matches no cell the screen can hold
    shown_generation_ = screen().generation() - 1;
  }

  // The notice, broken into lines that fit the console.
  void show_too_small_notice() {
    notice_shown_ = true;
    clear_window();
    std::vector<std::string> lines =
        wrap_words(too_small_notice(width_, height_), static_cast<std::size_t>(width_));
    for (int row = 0; row < height_ && row < static_cast<int>(lines.size()); ++row) {
      const std::string& line = lines[static_cast<std::size_t>(row)];
      DWORD written = 0;
      ::WriteConsoleOutputCharacterA(output_, line.data(), static_cast<DWORD>(line.size()),
                                     {origin_.X, static_cast<SHORT>(origin_.Y + row)}, &written);
    }
    CONSOLE_CURSOR_INFO hidden{kNormalCursorSize, FALSE};
    ::SetConsoleCursorInfo(output_, &hidden);
  }

  void clear_window() {
    DWORD written = 0;
    for (SHORT row = 0; row < height_; ++row) {
      COORD at{origin_.X, static_cast<SHORT>(origin_.Y + row)};
      ::FillConsoleOutputCharacterW(output_, L' ', static_cast<DWORD>(width_), at, &written);
      ::FillConsoleOutputAttribute(output_, TextScreen::kStartAttribute, static_cast<DWORD>(width_), at,
                                   &written);
    }
  }

  void draw_changes() {
    const TextScreen& text = screen();
    for (int y = 1; y <= TextScreen::kRows; ++y) {
      int first = 0;
      int last = 0;
      for (int x = 1; x <= TextScreen::kColumns; ++x) {
        if (text.cell(x, y) == shown(x, y)) continue;
        if (first == 0) first = x;
        last = x;
      }
      if (first != 0) draw_row(y, first, last);
    }
    static constexpr std::array<std::pair<DWORD, BOOL>, 3> kCursor = {
        {{kNormalCursorSize, FALSE}, {kSolidCursorSize, TRUE}, {kNormalCursorSize, TRUE}}};
    auto [size, visible] = kCursor[static_cast<std::size_t>(text.cursor_shape())];
    CONSOLE_CURSOR_INFO cursor{size, visible};
    ::SetConsoleCursorInfo(output_, &cursor);
    ::SetConsoleCursorPosition(output_, {static_cast<SHORT>(origin_.X + text.cursor_x() - 1),
                                         static_cast<SHORT>(origin_.Y + text.cursor_y() - 1)});
    shown_generation_ = text.generation();
  }

  // Columns first..last of row y, in one write.
  void draw_row(int y, int first, int last) {
    std::array<CHAR_INFO, TextScreen::kColumns> row{};
    for (int x = first; x <= last; ++x) {
      Cell cell = screen().cell(x, y);
      shown(x, y) = cell;
      CHAR_INFO& out = row[static_cast<std::size_t>(x - first)];
      out.Char.UnicodeChar = static_cast<WCHAR>(cp437_to_unicode(cell.ch));
      out.Attributes = console_attribute(cell.attr);
    }
    SHORT top = static_cast<SHORT>(origin_.Y + y - 1);
    SMALL_RECT area{static_cast<SHORT>(origin_.X + first - 1), top, static_cast<SHORT>(origin_.X + last - 1),
                    top};
    ::WriteConsoleOutputW(output_, row.data(), {static_cast<SHORT>(last - first + 1), 1}, {0, 0}, &area);
  }

  Cell& shown(int x, int y) {
    return shown_[static_cast<std::size_t>((y - 1) * TextScreen::kColumns + (x - 1))];
  }

  // A pause (delay) takes the console's input in as it comes: a resize is shown at once.
  class InputReady final : public PauseWatch {
   public:
    explicit InputReady(WindowsConsole& console) : console_(console) {}
    int descriptor() const override { return console_.watch_.ready(); }
    void serve() override { console_.show(); }

   private:
    WindowsConsole& console_;
  };

  HANDLE input_;
  HANDLE original_output_;
  HANDLE output_;
  DWORD input_mode_ = 0;
  DWORD output_mode_ = 0;
  WORD original_attribute_ = TextScreen::kStartAttribute;
  CONSOLE_CURSOR_INFO original_cursor_{kNormalCursorSize, TRUE};
  InputWatch watch_;
  InputReady input_watch_{*this};
  BeepSpeaker speaker_;
  std::deque<Key> keys_;
  std::array<Cell, TextScreen::kColumns * TextScreen::kRows> shown_{};
  std::uint64_t shown_generation_ = 0;
  int width_ = 0;
  int height_ = 0;
  COORD origin_{0, 0};
  bool resized_ = true;        // the size is learnt at the first show
  bool notice_shown_ = false;  // the console shows the too-small notice
  bool repaint_ = false;       // resized: the next drawing starts from scratch
  std::atomic<bool> restored_ = false;
};

WindowsConsole* console = nullptr;

void show_console() { console->show(); }
void restore_console() { console->restore(); }
extern "C" void restore_console_at_exit() { restore_console(); }

// Ctrl+Break, the window closed, logoff, shutdown: the console is put back, then the next
// handler (in the end Windows' own, which ends the program) takes the event.
BOOL WINAPI restore_on_control(DWORD) {
  restore_console();
  return FALSE;
}

// A screen buffer of the program's own, the size of the console's window, or the console's
// own buffer where none can be made.
HANDLE own_screen_buffer(HANDLE original) {
  HANDLE made = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (made == INVALID_HANDLE_VALUE) return original;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (::GetConsoleScreenBufferInfo(original, &info)) {
    COORD window{static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1),
                 static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1)};
    ::SetConsoleScreenBufferSize(made, window);
  }
  if (!::SetConsoleActiveScreenBuffer(made)) {
    ::CloseHandle(made);
    return original;
  }
  return made;
}

}  // namespace

void start_terminal_console() {
  if (console != nullptr) return;
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD input_mode = 0;
  DWORD output_mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  CONSOLE_CURSOR_INFO cursor{};
  if (!::GetConsoleMode(input, &input_mode) || !::GetConsoleMode(output, &output_mode) ||
      !::GetConsoleScreenBufferInfo(output, &info) || !::GetConsoleCursorInfo(output, &cursor)) {
    std::fprintf(stderr, "cannot use the console: the program's input and output are no console\n");
    end_program(1);
  }
  // Keys one by one, unechoed, Ctrl+C among them; resizes reported; no mouse selection that
  // would hold the program's output.
  DWORD raw = (input_mode | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS) &
              ~(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_QUICK_EDIT_MODE |
                ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
  ::SetConsoleMode(input, raw);

  console = new WindowsConsole(input, output, own_screen_buffer(output));  // lives until the program ends
  console->remember_original(input_mode, output_mode, info.wAttributes, cursor);
  ::SetConsoleCtrlHandler(restore_on_control, TRUE);
  set_active_console(console);
  set_wait_hook(show_console);
  add_cleanup(restore_console);
  std::atexit(restore_console_at_exit);
  console->show();
}

}  // namespace platform
