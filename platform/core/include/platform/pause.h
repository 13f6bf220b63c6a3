#pragma once
// A pause of the program on the system clock: it sleeps in one wait on its own wake-up and on
// the descriptors other parts of the platform give it, so that a pause both ends on news and
// lets them react within it (the console repaints a resized terminal at once; the machine's
// lines and timers are served by the pausing main flow itself). What gives a descriptor
// registers a PauseWatch.
#include <functional>

#include "platform/clock.h"

namespace platform {

class PauseWatch {
 public:
  virtual ~PauseWatch() = default;
  // The descriptor every pause watches for this watch; it becomes readable when serve() has
  // work. A pause wakes on that edge only: serve() takes all the work there is.
  virtual int descriptor() const = 0;
  // A pause starts to wait, and ends.
  virtual void lend() {}
  virtual void take_back() {}
  // The descriptor became readable during a pause.
  virtual void serve() = 0;
  // How long from now the watch's descriptor will become readable by itself (a timer it
  // runs, an event it expects), or -1 when it cannot tell. A pause that would end just before
  // then sleeps on until then; one that would end just after it asks the watch to wait for its
  // end: one wake-up serves both.
  virtual Micros due_in() const { return -1; }
  // The pause sleeps `sleep` from now: what would wake it from `from` on may wait until then.
  virtual void defer(Micros /*from*/, Micros /*sleep*/) {}
};

// Registers a watch for every later pause on the system clock (main flow only).
void add_pause_watch(PauseWatch& watch);
void remove_pause_watch(PauseWatch& watch);

// Sleeps `length` microseconds on the system clock, or until `done` holds (looked at before
// each sleep and after each wake; none: the full time). The main flow alone pauses.
void pause_on_system_clock(Micros length, const std::function<bool()>& done);

// How long from now, at the least, no news can come (the machine knows: a line that has just
// handed a byte over cannot hand over the next one before a character time is over). A short
// pause that would end within it ends at once (see SystemClock). Installed by the machine;
// none, or a result of 0: no promise.
using QuietFor = Micros (*)();
void set_quiet_for(QuietFor quiet_for);
Micros quiet_for();

// Makes a pause in progress look at its `done` again. Any thread may call it, after changing
// what `done` looks at; it costs an atomic load while no pause sleeps.
void wake_pause();

}  // namespace platform
