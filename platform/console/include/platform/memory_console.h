#pragma once
// The console for tests: the text screen in memory, a script of keys that fall due at
// virtual times, and a recorder of the tones.
//
//   platform::VirtualClock clock;
//   platform::ScopedClock use_clock(clock);
//   platform::MemoryConsole console;
//   platform::ScopedConsole use_console(console);
//   console.keys().type("2000\r").extended(platform::scan::kDown).at(5'000'000, 27);
//   ... run the screen ...
//   EXPECT_EQ(console.screen().text_at(14, 10, 4), "2000");
//   EXPECT_EQ(console.screen().cell(10, 8).attr, 0x0A);
//   EXPECT_EQ(console.tones(), (std::vector<platform::Tone>{{200, t0, 50'000}}));
//
// getch takes the first key of the script. When that key is not due yet, getch moves the
// active VirtualClock forward to its time, so that everything scheduled in between
// (bytes on the serial line, interrupts) happens first. A getch that finds the script empty
// throws KeysExhausted, whose message holds a dump of the screen. kbhit spends 1 us of
// virtual time, then reports whether the first key is due; it never takes a key. A key falling
// due is news (platform/news.h): a short pause ends then.
// On a clock that is not virtual, getch sleeps until the key is due.
//
// The script may also hold resizes of the terminal, which the console takes where they fall
// due in a kbhit or a getch, as the terminal console takes a resize in any wait: the program
// never sees them, and the keys keep their order around them.
//
// A driver that makes up keys as the program goes (a random walk) can refill the script
// whenever kbhit or getch finds it empty, and hear of each key getch takes.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/console_backend.h"

namespace platform {

struct TerminalSize {
  int columns = 80;
  int rows = 25;
  bool operator==(const TerminalSize&) const = default;
};

struct ScriptedKey {
  Micros due = 0;
  Key key;
  std::optional<TerminalSize> resize;  // a resize of the terminal instead of a key
  bool operator==(const ScriptedKey&) const = default;
};

// Keys in the order they are delivered. A key given a time earlier than the key before
// it is due when that one is (keys never overtake each other).
class KeyScript {
 public:
  // A key due at virtual time `when`.
  KeyScript& at(Micros when, int code);
  KeyScript& extended_at(Micros when, int scan_code);
  // Due now on the active clock, or when the previous key is, whichever is later.
  KeyScript& press(int code);
  KeyScript& extended(int scan_code);
  // Each byte of `text` as press() does: "2000\r" is four digits and ENTER.
  KeyScript& type(std::string_view text);
  // The terminal takes `size` at `when`.
  KeyScript& resize_at(Micros when, TerminalSize size);

  bool empty() const { return keys_.empty(); }
  std::size_t size() const { return keys_.size(); }
  const ScriptedKey& front() const { return keys_.front(); }
  ScriptedKey take();
  // When the first key due after `after` falls due, or -1 when none does.
  Micros first_due_after(Micros after) const;

 private:
  KeyScript& add(Micros when, Key key, std::optional<TerminalSize> resize = std::nullopt);
  std::deque<ScriptedKey> keys_;
};

// One tone: sound(frequency) at `start`, lasting until nosound() (both on the active clock).
struct Tone {
  unsigned frequency = 0;
  Micros start = 0;
  Micros duration = 0;
  bool operator==(const Tone&) const = default;
};

// Records the tones. A sound() while a tone plays ends that tone and starts the new one
// (the speaker is simply reprogrammed); a nosound() in silence records nothing.
class ToneRecorder final : public Speaker {
 public:
  void start(unsigned frequency) override;
  void stop() override;
  // The finished tones, in order. A tone still sounding is not among them.
  const std::vector<Tone>& tones() const { return tones_; }
  bool sounding() const { return sounding_; }
  void clear() { tones_.clear(); }

 private:
  std::vector<Tone> tones_;
  bool sounding_ = false;
  unsigned frequency_ = 0;
  Micros start_ = 0;
};

// getch found no key left in the script.
struct KeysExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class MemoryConsole final : public ConsoleBackend {
 public:
  KeyScript& keys() { return keys_; }
  ToneRecorder& speaker() override { return tones_; }
  const std::vector<Tone>& tones() const { return tones_.tones(); }
  // The resizes taken so far, in order.
  const std::vector<TerminalSize>& resizes() const { return resizes_; }

  // Called when kbhit (`reading` false) or getch (`reading` true: the program waits for a
  // key) finds no key left in the script; it may add some.
  void when_empty(std::function<void(bool reading)> refill) { refill_ = std::move(refill); }
  // Called with each key getch takes, at the time it takes it.
  void when_taken(std::function<void(const ScriptedKey&)> taken) { taken_ = std::move(taken); }
  Micros next_key_due_after(Micros after) const override { return keys_.first_due_after(after); }

 protected:
  bool key_waiting() override;
  Key read_key() override;

 private:
  // Takes the resizes due at the front of the script; then refills an empty script. False
  // when no key is left.
  bool keys_left(bool reading);

  KeyScript keys_;
  ToneRecorder tones_;
  std::vector<TerminalSize> resizes_;
  std::function<void(bool)> refill_;
  std::function<void(const ScriptedKey&)> taken_;
};

}  // namespace platform
