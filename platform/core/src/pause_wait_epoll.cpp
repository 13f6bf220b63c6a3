// Linux: a pause waits in epoll, on an eventfd and on the watches' descriptors, for their edges.
#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

#include "pause_wait.h"
#include "platform/wake_signal.h"

namespace platform::pause_wait {

namespace {

// What a pause waits on: its wake-up (data 0) and each watch's descriptor (data: the watch).
struct WaitSet {
  int wake = wake_signal::make();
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
int wait(int set, epoll_event* ready, int most, Micros left) {
  static bool fine = kMicrosecondWait;
  if (fine) {
    timespec timeout{static_cast<time_t>(left / 1'000'000), static_cast<long>(left % 1'000'000) * 1000};
    int count = ::epoll_pwait2(set, ready, most, &timeout, nullptr);
    if (count >= 0 || errno != ENOSYS) return count;
    fine = false;
  }
  return ::epoll_wait(set, ready, most, static_cast<int>((left + 999) / 1000));
}

}  // namespace

void add(PauseWatch& watch) {
  epoll_event e{};
  e.events = EPOLLIN | EPOLLET;
  e.data.ptr = &watch;
  ::epoll_ctl(wait_set().set, EPOLL_CTL_ADD, watch.descriptor(), &e);
}

void remove(PauseWatch& watch) { ::epoll_ctl(wait_set().set, EPOLL_CTL_DEL, watch.descriptor(), nullptr); }

void wake() { wake_signal::raise(wait_set().wake); }

bool wait_and_serve(Micros left) {
  WaitSet& w = wait_set();
  epoll_event ready[4];
  int count = wait(w.set, ready, 4, left);
  if (count < 0) return errno == EINTR;
  for (int i = 0; i < count; ++i) {
    if (ready[i].data.ptr == nullptr) {
      wake_signal::drain(w.wake);
    } else {
      static_cast<PauseWatch*>(ready[i].data.ptr)->serve();
    }
  }
  return true;
}

void sleep(Micros length) { std::this_thread::sleep_for(std::chrono::microseconds(length)); }

}  // namespace platform::pause_wait
