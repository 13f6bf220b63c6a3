// Windows: a pause waits in WaitForMultipleObjects on its wake-up (an auto-reset event), a
// high-resolution waitable timer set for its end, and the watches' handles. A watch whose
// descriptor is -1 has nothing to be waited on.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "pause_wait.h"
#include "platform/wake_signal.h"
#include "platform/windows_handle.h"

namespace platform::pause_wait {

namespace {

struct WaitSet {
  HANDLE wake = descriptor_as_handle(wake_signal::make());
  // WaitForMultipleObjects counts milliseconds; the timer counts 100 ns, so a pause of 1 ms
  // takes 1 ms and one of 600 us takes 600 us.
  HANDLE timer = make_fine_timer();
  std::vector<PauseWatch*> watches;
};

WaitSet& wait_set() {
  static WaitSet w;
  return w;
}

}  // namespace

void add(PauseWatch& watch) {
  if (watch.descriptor() >= 0) wait_set().watches.push_back(&watch);
}

void remove(PauseWatch& watch) { std::erase(wait_set().watches, &watch); }

void wake() { ::SetEvent(wait_set().wake); }

bool wait_and_serve(Micros left) {
  WaitSet& w = wait_set();
  LARGE_INTEGER due{};
  due.QuadPart = -std::max<long long>(left * 10, 1);
  if (!::SetWaitableTimer(w.timer, &due, 0, nullptr, nullptr, FALSE)) return false;
  std::vector<HANDLE> handles{w.wake, w.timer};
  for (PauseWatch* watch : w.watches) handles.push_back(descriptor_as_handle(watch->descriptor()));
  DWORD woke = ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, INFINITE);
  if (woke == WAIT_FAILED || woke >= WAIT_OBJECT_0 + handles.size()) return false;
  if (woke != WAIT_OBJECT_0 + 1) ::CancelWaitableTimer(w.timer);
  // The wait took the signal of the first handle ready; the watches after it may be ready too.
  for (std::size_t i = 2; i < handles.size(); ++i) {
    bool ready = i == woke - WAIT_OBJECT_0 || ::WaitForSingleObject(handles[i], 0) == WAIT_OBJECT_0;
    if (ready) w.watches[i - 2]->serve();
  }
  return true;
}

// std::this_thread::sleep_for counts whole milliseconds of the system timer here, and may wake
// before its time: the timer counts 100 ns, and the clock says when the time is over.
void sleep(Micros length) {
  using Steady = std::chrono::steady_clock;
  static thread_local HANDLE timer = make_fine_timer();
  const auto end = Steady::now() + std::chrono::microseconds(length);
  for (auto now = Steady::now(); now < end; now = Steady::now()) {
    LARGE_INTEGER due{};
    due.QuadPart = -std::max<long long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(end - now).count() / 100, 1);
    if (!::SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) ||
        ::WaitForSingleObject(timer, INFINITE) != WAIT_OBJECT_0)
      return;
  }
}

}  // namespace platform::pause_wait
