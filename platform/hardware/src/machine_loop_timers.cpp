// The machine loop's timers and who serves it, the same on every host: one host timer, armed for the first
// timer due, runs them in time order. How the host timer is set and taken, and how the loop waits for it
// beside its sources, is the host's (machine_loop.cpp with epoll, machine_loop_windows.cpp).
#include "machine_loop_serving.h"
#include "platform/machine_loop.h"

namespace platform {

bool MachineLoop::serving_here() { return serving_depth > 0; }

MachineLoop::TimerId MachineLoop::at(Steady::time_point when, std::function<void()> action) {
  std::lock_guard lock(mutex_);
  TimerId id = next_timer_++;
  timers_.emplace(TimerKey{when, id}, std::move(action));
  timer_due_.emplace(id, when);
  arm_timer_locked();
  return id;
}

void MachineLoop::cancel(TimerId id) {
  std::lock_guard lock(mutex_);
  auto found = timer_due_.find(id);
  if (found == timer_due_.end()) return;
  timers_.erase(TimerKey{found->second, id});
  timer_due_.erase(found);
  // The host timer may stay armed for it: an expiry with nothing due arms it for the next.
}

std::optional<MachineLoop::Steady::time_point> MachineLoop::first_timer() const {
  std::lock_guard lock(mutex_);
  if (timers_.empty()) return std::nullopt;
  return timers_.begin()->first.first;
}

void MachineLoop::defer_timers(Steady::time_point from, Steady::time_point until) {
  std::lock_guard lock(mutex_);
  defer_from_ = from;
  defer_until_ = until;
  armed_for_ = Steady::time_point::max();
  arm_timer_locked();
}

void MachineLoop::end_deferral_locked() {
  if (defer_from_ == Steady::time_point::max()) return;
  defer_from_ = Steady::time_point::max();
  armed_for_ = Steady::time_point::max();
  arm_timer_locked();
}

void MachineLoop::arm_timer_locked() {
  if (timers_.empty()) return;
  Steady::time_point first = timers_.begin()->first.first;
  if (first >= defer_from_ && first < defer_until_) first = defer_until_;
  if (first >= armed_for_) return;
  armed_for_ = first;
  set_host_timer_locked(first);
}

void MachineLoop::run_due_timers() {
  take_host_timer();
  {
    // The host timer has gone off: nothing is armed until an action or the end of this round
    // arms it, once, for the first timer left.
    std::lock_guard lock(mutex_);
    armed_for_ = Steady::time_point::max();
  }
  for (;;) {
    std::function<void()> action;
    {
      std::lock_guard lock(mutex_);
      Steady::time_point now = Steady::now();
      if (now >= defer_until_) defer_from_ = Steady::time_point::max();
      Steady::time_point due = timers_.empty() ? now : timers_.begin()->first.first;
      bool deferred = due >= defer_from_ && due < defer_until_;
      if (timers_.empty() || due > now || deferred) {
        arm_timer_locked();
        return;
      }
      auto first = timers_.begin();
      action = std::move(first->second);
      timer_due_.erase(first->first.second);
      timers_.erase(first);
    }
    action();
  }
}

}  // namespace platform
