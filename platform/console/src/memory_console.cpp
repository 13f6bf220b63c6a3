/*
 * Plays a queue of scripted keys and resizes against the active clock and records tones with their
 * times. The script keeps its entries in order of due time, and both the polling and the blocking
 * read look only at its front. Each first passes through keys_left, which removes due resizes and
 * may ask for more keys, so a front entry must be looked at after that call, not before.
 */
#include "platform/memory_console.h"

#include <algorithm>

namespace platform {
namespace {
// What a kbhit costs on the virtual clock, so that a loop polling the keyboard advances.
constexpr Micros kKeyboardPollCost = 1;

void wait_until(Micros when) {
  Clock& clock = active_clock();
  if (auto* virtual_clock = dynamic_cast<VirtualClock*>(&clock)) {
    if (when > virtual_clock->now()) virtual_clock->advance_to(when);
    return;
  }
  while (clock.now() < when) {
    // Rounds up to whole milliseconds, so 1500 us left sleeps 2 ms and 1 us left sleeps 1 ms,
    // never 0; the loop covers a sleep that ends early.
    clock.sleep_ms(static_cast<unsigned>((when - clock.now() + 999) / 1000));
  }
}
}  // namespace

KeyScript& KeyScript::add(Micros when, Key key, std::optional<TerminalSize> resize) {
  // Keeps due times from decreasing: after a key due at 5000, one asked for at 3000 is also due at
  // 5000. first_due_after relies on this order.
  if (!keys_.empty()) when = std::max(when, keys_.back().due);
  keys_.push_back({when, key, resize});
  return *this;
}

KeyScript& KeyScript::resize_at(Micros when, TerminalSize size) { return add(when, Key{}, size); }

KeyScript& KeyScript::at(Micros when, int code) { return add(when, Key{code, false}); }

KeyScript& KeyScript::extended_at(Micros when, int scan_code) { return add(when, Key{scan_code, true}); }

KeyScript& KeyScript::press(int code) { return at(active_clock().now(), code); }

KeyScript& KeyScript::extended(int scan_code) { return extended_at(active_clock().now(), scan_code); }

KeyScript& KeyScript::type(std::string_view text) {
  // The cast keeps bytes above 127 positive where char is signed: 0x84 becomes 132, not -124.
  for (char ch : text) press(static_cast<std::uint8_t>(ch));
  return *this;
}

Micros KeyScript::first_due_after(Micros after) const {
  // Keys are in the order of their times: the first one after `after` is the next to fall due.
  for (const ScriptedKey& key : keys_) {
    if (key.due > after) return key.due;
  }
  return -1;
}

ScriptedKey KeyScript::take() {
  // The script must not be empty here; read_key and keys_left check that first.
  ScriptedKey key = keys_.front();
  keys_.pop_front();
  return key;
}

void ToneRecorder::start(unsigned frequency) {
  stop();
  sounding_ = true;
  frequency_ = frequency;
  start_ = active_clock().now();
}

void ToneRecorder::stop() {
  if (!sounding_) return;
  sounding_ = false;
  tones_.push_back({frequency_, start_, active_clock().now() - start_});
}

bool MemoryConsole::keys_left(bool reading) {
  const Micros now = active_clock().now();
  // Stops at the first key, so a due resize queued behind a key stays until that key is taken.
  while (!keys_.empty() && keys_.front().resize && keys_.front().due <= now)
    resizes_.push_back(*keys_.take().resize);
  if (keys_.empty() && refill_) refill_(reading);
  return !keys_.empty();
}

bool MemoryConsole::key_waiting() {
  Clock& clock = active_clock();
  clock.spend(kKeyboardPollCost);
  // A resize still at the front is not due yet and hides the keys behind it, which cannot be due
  // earlier.
  return keys_left(false) && !keys_.front().resize && keys_.front().due <= clock.now();
}

Key MemoryConsole::read_key() {
  for (;;) {
    if (!keys_left(true)) {
      throw KeysExhausted("getch: the key script is empty (virtual time " +
                          std::to_string(active_clock().now()) + " us); the screen:\n" + screen().dump());
    }
    wait_until(keys_.front().due);
    if (keys_.front().resize) continue;  // taken by keys_left now that it is due
    ScriptedKey key = keys_.take();
    // The key has already left the script, so the callback may safely add new ones.
    if (taken_) taken_(key);
    return key.key;
  }
}

}  // namespace platform
