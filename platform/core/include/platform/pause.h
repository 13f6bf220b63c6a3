#pragma once
// A pause of the program on the system clock: it sleeps in one poll of its own descriptors and
// of those that other parts of the platform lend it, so that a pause both ends on news and lets
// them react within it (the console repaints a resized terminal at once). What lends
// descriptors registers a PauseWatch; it is asked for them as each pause starts to sleep.
#include <poll.h>

#include <span>
#include <vector>

#include "platform/clock.h"

namespace platform {

class PauseWatch {
 public:
  virtual ~PauseWatch() = default;
  // The pause starts to sleep: the descriptors to watch are added to `fds`. Returns the time on
  // the system clock by which serve() must run again, or -1 for none.
  virtual Micros lend(std::vector<pollfd>& fds) = 0;
  // The pause woke (a descriptor is ready, a time came, or the pause ends): `fds` are the
  // entries lend() added, with their results. Returns the next time as lend() does.
  virtual Micros serve(std::span<const pollfd> fds) = 0;
  // The pause is over: what was lent is the watch's own again.
  virtual void take_back() {}
};

// Registers a watch for every later pause on the system clock (nullptr-free, main flow only).
void add_pause_watch(PauseWatch& watch);
void remove_pause_watch(PauseWatch& watch);

// Sleeps `length` microseconds on the system clock, or until news comes when `until_news`.
void pause_on_system_clock(Micros length, bool until_news);

}  // namespace platform
