#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {

namespace {
Clock* installed_clock = nullptr;

Clock& system_clock() {
  static SystemClock clock;
  return clock;
}
}  // namespace

Clock& active_clock() { return installed_clock ? *installed_clock : system_clock(); }
void set_active_clock(Clock* clock) { installed_clock = clock; }

SystemClock::SystemClock() : origin_ns_(std::chrono::steady_clock::now().time_since_epoch().count()) {}

Micros SystemClock::now() {
  auto ns = std::chrono::steady_clock::now().time_since_epoch().count() - origin_ns_;
  return ns / 1000;
}

void SystemClock::sleep_ms(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::int64_t SystemClock::time_of_day_seconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

VirtualClock::VirtualClock(Micros day_start) : day_start_(day_start) {}

VirtualClock::EventId VirtualClock::at(Micros when, std::function<void()> action) {
  if (when < now_) when = now_;
  EventId id = next_id_++;
  events_.emplace(Key{when, id}, std::move(action));
  due_.emplace(id, when);
  return id;
}

void VirtualClock::cancel(EventId id) {
  auto it = due_.find(id);
  if (it == due_.end()) return;
  events_.erase(Key{it->second, id});
  due_.erase(it);
}

void VirtualClock::advance_to(Micros when) {
  while (!events_.empty() && events_.begin()->first.first <= when) {
    auto first = events_.begin();
    now_ = first->first.first;
    auto action = std::move(first->second);
    due_.erase(first->first.second);
    events_.erase(first);
    action();
  }
  if (when > now_) now_ = when;
}

bool VirtualClock::run_next() {
  if (events_.empty()) return false;
  advance_to(events_.begin()->first.first);
  return true;
}

Micros VirtualClock::next_event_time() const { return events_.empty() ? -1 : events_.begin()->first.first; }

}  // namespace platform
