#include "platform/pause.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <vector>

#include "pause_wait.h"

namespace platform {

namespace {

std::vector<PauseWatch*> watches;
QuietFor quiet_hook = nullptr;

// A pause that would end this little before a watch's timer sleeps on until it, and a timer
// due this little before the pause's end waits for it: the pause is never cut short, the
// timer is this little late at most (a transmitter keeps its timeline all the same), and the
// host wakes the program once, not twice within a moment.
constexpr Micros kShareAWakeUp = 500;

// Set while a pause sleeps. A waker changes what the pause looks at and then looks at this; the
// pause sets it and then looks at its condition: one of the two always sees the other, so no
// change falls between the pause's last look and its sleep.
std::atomic<bool> sleeping{false};

}  // namespace

void add_pause_watch(PauseWatch& watch) {
  watches.push_back(&watch);
  pause_wait::add(watch);
}

void remove_pause_watch(PauseWatch& watch) {
  if (std::erase(watches, &watch) == 0) return;
  pause_wait::remove(watch);
}

void set_quiet_for(QuietFor hook) { quiet_hook = hook; }

Micros quiet_for() { return quiet_hook ? quiet_hook() : 0; }

void wake_pause() {
  if (!sleeping.load()) return;
  pause_wait::wake();
}

void pause_on_system_clock(Micros length, const std::function<bool()>& done) {
  Clock& clock = active_clock();
  const Micros end = clock.now() + length;
  if (done && done()) return;
  for (PauseWatch* watch : watches) watch->lend();
  for (;;) {
    Micros now = clock.now();
    if (now >= end) break;
    sleeping.store(true);
    if (done && done()) {
      sleeping.store(false);
      break;
    }
    Micros until = end;
    Micros due[4] = {-1, -1, -1, -1};
    for (std::size_t i = 0; i < watches.size() && i < std::size(due); ++i) {
      due[i] = watches[i]->due_in();
      if (due[i] >= 0 && now + due[i] > until && now + due[i] <= end + kShareAWakeUp) until = now + due[i];
    }
    for (std::size_t i = 0; i < watches.size() && i < std::size(due); ++i) {
      if (due[i] >= 0 && now + due[i] < until && now + due[i] >= until - kShareAWakeUp) {
        watches[i]->defer(due[i], until - now);
      }
    }
    bool waited = pause_wait::wait_and_serve(until - now);
    sleeping.store(false);
    if (!waited) break;
    if (done && done()) break;
  }
  for (PauseWatch* watch : watches) watch->take_back();
}

}  // namespace platform
