#include "platform/pause.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <vector>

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

// What a pause waits on: its wake-up (data 0) and each watch's descriptor (data: the watch).
struct WaitSet {
  int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  int set = ::epoll_create1(EPOLL_CLOEXEC);
  WaitSet() {
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.ptr = nullptr;
    ::epoll_ctl(set, EPOLL_CTL_ADD, wake, &e);
  }
};

WaitSet& wait_set() {
  static WaitSet w;
  return w;
}

// ThreadSanitizer does not intercept the microsecond wait, and holds a signal's handler back
// until the program next calls a function it does intercept: a resize during a long pause
// would be seen only at the pause's end. Its builds take the millisecond wait.
#if defined(__SANITIZE_THREAD__)
constexpr bool kMicrosecondWait = false;
#elif defined(__has_feature)
constexpr bool kMicrosecondWait = !__has_feature(thread_sanitizer);
#else
constexpr bool kMicrosecondWait = true;
#endif

// Waits up to `left` microseconds. A kernel without the microsecond wait gets the millisecond
// one, rounded up: a pause is never cut short.
int wait(int set, epoll_event* ready, Micros left) {
  static bool fine = kMicrosecondWait;
  if (fine) {
    timespec timeout{static_cast<time_t>(left / 1'000'000), static_cast<long>(left % 1'000'000) * 1000};
    int count = ::epoll_pwait2(set, ready, 4, &timeout, nullptr);
    if (count >= 0 || errno != ENOSYS) return count;
    fine = false;
  }
  return ::epoll_wait(set, ready, 4, static_cast<int>((left + 999) / 1000));
}

}  // namespace

void add_pause_watch(PauseWatch& watch) {
  watches.push_back(&watch);
  epoll_event e{};
  e.events = EPOLLIN | EPOLLET;
  e.data.ptr = &watch;
  ::epoll_ctl(wait_set().set, EPOLL_CTL_ADD, watch.descriptor(), &e);
}

void remove_pause_watch(PauseWatch& watch) {
  if (std::erase(watches, &watch) == 0) return;
  ::epoll_ctl(wait_set().set, EPOLL_CTL_DEL, watch.descriptor(), nullptr);
}

void set_quiet_for(QuietFor hook) { quiet_hook = hook; }

Micros quiet_for() { return quiet_hook ? quiet_hook() : 0; }

void wake_pause() {
  if (!sleeping.load()) return;
  std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(wait_set().wake, &one, sizeof one);
}

void pause_on_system_clock(Micros length, const std::function<bool()>& done) {
  Clock& clock = active_clock();
  const Micros end = clock.now() + length;
  if (done && done()) return;
  WaitSet& w = wait_set();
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
    epoll_event ready[4];
    int count = wait(w.set, ready, until - now);
    sleeping.store(false);
    if (count < 0 && errno != EINTR) break;
    for (int i = 0; i < count; ++i) {
      if (ready[i].data.ptr == nullptr) {
        std::uint64_t drained = 0;
        [[maybe_unused]] auto got = ::read(w.wake, &drained, sizeof drained);
      } else {
        static_cast<PauseWatch*>(ready[i].data.ptr)->serve();
      }
    }
    if (done && done()) break;
  }
  for (PauseWatch* watch : watches) watch->take_back();
}

}  // namespace platform
