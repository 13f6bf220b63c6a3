#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "pause_wait.h"
#include "platform/news.h"
#include "platform/pause.h"

namespace platform {

namespace {
Clock* installed_clock = nullptr;

Clock& system_clock() {
  static SystemClock clock;
  return clock;
}
}  // namespace

Clock& active_clock() { return installed_clock ? *installed_clock : system_clock(); }
void set_active_clock(Clock* clock) {
  installed_clock = clock;
  // Time starts afresh: nothing announced on the clock before is news on this one.
  looked_at(News::line);
  looked_at(News::keyboard);
}

SystemClock::SystemClock() : origin_ns_(std::chrono::steady_clock::now().time_since_epoch().count()) {}

Micros SystemClock::now() {
  auto ns = std::chrono::steady_clock::now().time_since_epoch().count() - origin_ns_;
  return ns / 1000;
}

void SystemClock::sleep_ms(unsigned ms) { pause_wait::sleep(Micros{ms} * 1000); }

namespace {
// The time of the program that paused on this thread, when it runs ahead of the clock; 0 when
// it does not. Only the main flow pauses.
thread_local Micros program_time = 0;
}  // namespace

void SystemClock::pause(Micros length, bool until_news) {
  const Micros now = this->now();
  const Micros end = std::max(program_time, now) + length;
  if (until_news) {
    if (news_waiting()) return;
    if (end < now + quiet_for()) {
      program_time = end;
      return;
    }
  }
  // The sleep makes up what the program ran ahead by; interrupts taken meanwhile on this
  // thread must not wait for it.
  program_time = 0;
  pause_on_system_clock(end - now,
                        until_news ? std::function<bool()>(news_waiting) : std::function<bool()>());
}

void SystemClock::catch_up() {
  if (program_time == 0) return;
  const Micros behind = program_time - now();
  program_time = 0;
  if (behind > 0) pause_wait::sleep(behind);
}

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

void VirtualClock::advance_to(Micros when) { advance_until(when, nullptr); }

bool VirtualClock::advance_until(Micros when, const std::function<bool()>& stop) {
  while (!events_.empty() && events_.begin()->first.first <= when) {
    auto first = events_.begin();
    now_ = first->first.first;
    auto action = std::move(first->second);
    due_.erase(first->first.second);
    events_.erase(first);
    action();
    if (stop && stop()) return true;
  }
  if (when > now_) now_ = when;
  return false;
}

void VirtualClock::pause(Micros length, bool until_news) {
  Micros end = now_ + length;
  if (!until_news) {
    advance_to(end);
    return;
  }
  if (news_waiting()) return;
  // A scripted key is not an event: the pause ends when the first one falls due.
  Micros key = key_news_time(end);
  advance_until(key >= 0 ? key : end, news_waiting);
}

bool VirtualClock::run_next() {
  if (events_.empty()) return false;
  advance_to(events_.begin()->first.first);
  return true;
}

Micros VirtualClock::next_event_time() const { return events_.empty() ? -1 : events_.begin()->first.first; }

}  // namespace platform
