#pragma once
// The console behind the conio and speaker calls: one active backend at a time, which
// owns the text screen, delivers the keys and makes the tones. The programs start the
// terminal backend (terminal_console.h); tests install a MemoryConsole (memory_console.h).
// Until either happens, a built-in memory console with no keys is active.
#include <string>

#include "platform/clock.h"
#include "platform/text_screen.h"

namespace platform {

// One key as the keyboard delivers it: an ordinary code 1..255, or the scan code of an
// extended key (arrows, function keys, Del...), which getch returns as 0 and then the code.
struct Key {
  int code = 0;
  bool extended = false;
  bool operator==(const Key&) const = default;
};

// Dos scan codes of the extended keys the programs use.
namespace scan {
constexpr int kUp = 72;
constexpr int kDown = 80;
constexpr int kLeft = 75;
constexpr int kRight = 77;
constexpr int kHome = 71;
constexpr int kEnd = 79;
constexpr int kPageUp = 73;
constexpr int kPageDown = 81;
constexpr int kInsert = 82;
constexpr int kDelete = 83;
constexpr int kF1 = 59;  // F1..F10 are 59..68
constexpr int kF11 = 133;
constexpr int kF12 = 134;
}  // namespace scan

// The PC speaker: a tone from start() until stop().
class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void start(unsigned frequency) = 0;
  virtual void stop() = 0;
};

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;

  TextScreen& screen() { return screen_; }
  const TextScreen& screen() const { return screen_; }
  virtual Speaker& speaker() = 0;

  // getch and kbhit for this console: the two halves of an extended key are split here,
  // the same for every backend.
  int next_code();
  bool code_waiting();
  // When the next key of a key script falls due after `after`, on the active clock; -1 when none
  // does, or when keys come from a keyboard. A pause that waits for news ends then.
  virtual Micros next_key_due_after(Micros /*after*/) const { return -1; }

 protected:
  // True when a key can be read without waiting. Never consumes or reorders keys.
  virtual bool key_waiting() = 0;
  // The next key, waiting for it if need be.
  virtual Key read_key() = 0;

 private:
  TextScreen screen_;
  int pending_scan_code_ = -1;
};

// What a console on the user's screen shows in place of the 80 x 25 screen while it is smaller
// (`width` x `height`), in the program's language (platform/notices.h).
std::string too_small_notice(int width, int height);

ConsoleBackend& active_console();
// Installs `console` as the active console; nullptr goes back to the built-in one.
void set_active_console(ConsoleBackend* console);

// Installs a console for the lifetime of a scope (tests); the previous one comes back after.
class ScopedConsole {
 public:
  explicit ScopedConsole(ConsoleBackend& console);
  ~ScopedConsole();
  ScopedConsole(const ScopedConsole&) = delete;
  ScopedConsole& operator=(const ScopedConsole&) = delete;

 private:
  ConsoleBackend* previous_;
};

}  // namespace platform
