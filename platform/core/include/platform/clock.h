#pragma once
// Time for the programs: the DOS millisecond delay, the whole-second time of day and a
// monotonic clock. One clock is active at a time: the system clock for the real programs,
// a virtual clock with an event queue for the tests.
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace platform {

using Micros = std::int64_t;  // microseconds

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic time since the clock was made.
  virtual Micros now() = 0;
  // Wait for `ms` milliseconds.
  virtual void sleep_ms(unsigned ms) = 0;
  // The program's pause (delay): `length` microseconds, or until news comes (platform/news.h)
  // when `until_news`.
  virtual void pause(Micros length, bool until_news) = 0;
  // Calendar time of day in whole seconds, as DOS reports it.
  virtual std::int64_t time_of_day_seconds() = 0;
  // Account for a little work done by the program (a port access, a poll of the clock).
  // Busy-wait loops make progress through this on the virtual clock; the system clock
  // ignores it because real work takes real time.
  virtual void spend(Micros cost) = 0;
  // The program is about to act on the outside world (a port write): a program whose short
  // pauses ran ahead of the clock waits for it first.
  virtual void catch_up() {}
};

// The active clock (the system clock unless a test installed another).
Clock& active_clock();
// Installs `clock` as the active clock; nullptr goes back to the system clock.
void set_active_clock(Clock* clock);

// The system clocks. A short pause that the machine can tell will see no news (platform/pause.h,
// set_quiet_for) ends at once: the program's time runs ahead of the clock by what the pause
// stood for, until a pause sleeps (it sleeps until the program's time plus its length) or the
// program acts on the outside world. So a poll loop that looks between the bytes of a reply
// wakes once a byte, and sees what it would have seen had it slept through each pause.
class SystemClock final : public Clock {
 public:
  SystemClock();
  Micros now() override;
  void sleep_ms(unsigned ms) override;
  void pause(Micros length, bool until_news) override;
  std::int64_t time_of_day_seconds() override;
  void spend(Micros) override {}
  void catch_up() override;

 private:
  std::int64_t origin_ns_;
};

// Virtual time for tests: nothing waits for real. Events are callbacks due at a virtual
// instant; moving the clock forward runs every event that falls due, in time order and,
// for equal times, in the order they were scheduled. An event may schedule further events.
class VirtualClock final : public Clock {
 public:
  using EventId = std::uint64_t;

  // `day_start` is the time of day (in microseconds after midnight) at virtual time 0, so
  // that a test can place a time-out anywhere inside a second.
  explicit VirtualClock(Micros day_start = 0);

  Micros now() override { return now_; }
  void sleep_ms(unsigned ms) override { advance_by(Micros{ms} * 1000); }
  // Runs what falls due in the pause; one that waits for news stops right after the event
  // that brought it, or when a scripted key falls due.
  void pause(Micros length, bool until_news) override;
  std::int64_t time_of_day_seconds() override { return (day_start_ + now_) / 1'000'000; }
  void spend(Micros cost) override { advance_by(cost); }

  EventId at(Micros when, std::function<void()> action);
  EventId after(Micros delay, std::function<void()> action) { return at(now_ + delay, std::move(action)); }
  void cancel(EventId id);

  void advance_to(Micros when);
  void advance_by(Micros delta) { advance_to(now_ + delta); }
  // As advance_to, but stops after the first event at whose end `stop` holds; true then.
  bool advance_until(Micros when, const std::function<bool()>& stop);
  // Jumps to the next event and runs everything due then. False when no event is queued.
  bool run_next();
  // Time of the earliest queued event, or -1 when none is queued.
  Micros next_event_time() const;
  bool idle() const { return events_.empty(); }

 private:
  using Key = std::pair<Micros, EventId>;
  std::map<Key, std::function<void()>> events_;
  std::map<EventId, Micros> due_;
  Micros now_ = 0;
  Micros day_start_;
  EventId next_id_ = 1;
};

// Installs a clock for the lifetime of a scope (tests).
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock) { set_active_clock(&clock); }
  ~ScopedClock() { set_active_clock(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace platform
