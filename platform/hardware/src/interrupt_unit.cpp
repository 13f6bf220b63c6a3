#include "platform/interrupt_unit.h"

#include "platform/news.h"
#include "platform/pause.h"
#include "platform/pic8259.h"
#include "platform/timing.h"
#include "platform/wake_signal.h"

namespace platform {

namespace {

using Steady = std::chrono::steady_clock;

thread_local int handler_depth = 0;

struct HandlerScope {
  HandlerScope() { ++handler_depth; }
  ~HandlerScope() { --handler_depth; }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;
};

// How long a thread that finds the flag taken keeps looking before it sleeps: the main
// flow holds it for a few register accesses, a handler for a few tens of microseconds, and
// a wake-up from sleep costs about as much.
constexpr auto kSpinFor = std::chrono::microseconds(30);

void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// Spins until `ready` holds or kSpinFor passed; true when it holds.
template <typename Ready>
bool spin_until(Ready ready) {
  if (ready()) return true;
  Steady::time_point end = Steady::now() + kSpinFor;
  do {
    for (int i = 0; i < 64; ++i) {
      relax();
      if (ready()) return true;
    }
  } while (Steady::now() < end);
  return false;
}

}  // namespace

InterruptUnit::InterruptUnit(Pic8259& pic, Mode mode) : pic_(pic), mode_(mode) {
  for (auto& v : vectors_) v.store(nullptr, std::memory_order_relaxed);
  if (mode_ == Mode::threaded) release_fd_ = wake_signal::make();
}

InterruptUnit::~InterruptUnit() { wake_signal::close(release_fd_); }

bool InterruptUnit::in_handler() { return handler_depth > 0; }

bool InterruptUnit::held_by_this_thread() const { return owner_.load() == std::this_thread::get_id(); }

bool InterruptUnit::try_take(ThreadId me) {
  ThreadId none{};
  return owner_.compare_exchange_strong(none, me);
}

void InterruptUnit::release() {
  owner_.store(ThreadId{});
  // The server marks a request waiting and then looks at the owner; this gives the flag up and
  // then looks at the mark: one of the two sees the other.
  if (interrupt_waiting_.load()) wake_signal::raise(release_fd_);
  wake_sleepers();
}

void InterruptUnit::wake_sleepers() {
  // A sleeper counts itself before it looks at the state under the mutex, and the state was
  // changed before this load: either it sees the change, or this sees it and the lock below
  // waits until it sleeps, so the notification cannot fall between its look and its sleep.
  if (sleepers_.load() == 0) return;
  { std::lock_guard lock(mutex_); }
  changed_.notify_all();
}

template <typename Ready>
void InterruptUnit::sleep_until_ready(Ready ready) {
  ++sleepers_;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, ready);
  }
  --sleepers_;
}

void InterruptUnit::disable() {
  if (in_handler()) return;
  const ThreadId me = std::this_thread::get_id();
  if (owner_.load() == me) return;
  if (mode_ == Mode::threaded) idle_if_waiting_for_the_machine();
  // An interrupt waiting for the flag goes first.
  auto can_take = [this] { return !interrupt_waiting_.load() && owner_.load() == ThreadId{}; };
  for (;;) {
    if (can_take() && try_take(me)) break;
    if (!spin_until(can_take)) sleep_until_ready(can_take);
  }
  // Holding the flag, the main flow sees everything the handler did so far.
  looked_at(News::line);
}

void InterruptUnit::idle_if_waiting_for_the_machine() {
  std::uint64_t seen = events_.load();
  std::uint64_t waits = waits_elsewhere();
  bool event = events_at_take_.exchange(seen) != seen;
  if (waits_at_take_.exchange(waits) != waits || event) {
    takes_without_event_.store(0, std::memory_order_relaxed);
    return;
  }
  if (takes_without_event_.fetch_add(1, std::memory_order_relaxed) < kIdleTakes) return;
  idling_.store(true);
  pause_on_system_clock(std::chrono::duration_cast<std::chrono::microseconds>(kIdleLimit).count(),
                        [&] { return events_.load() != seen; });
  idling_.store(false);
}

void InterruptUnit::enable() {
  // The return from the interrupt gives the flag back, not the handler's own enable().
  if (in_handler()) return;
  if (owner_.load() != std::this_thread::get_id()) return;
  release();
  if (mode_ == Mode::single_thread) deliver_if_enabled();
}

void InterruptUnit::setvect(int vector, InterruptHandler handler) {
  if (vector < 0 || vector >= kVectorCount) return;
  vectors_[static_cast<std::size_t>(vector)].store(handler);
}

InterruptHandler InterruptUnit::getvect(int vector) const {
  if (vector < 0 || vector >= kVectorCount) return nullptr;
  return vectors_[static_cast<std::size_t>(vector)].load();
}

void InterruptUnit::deliver_if_enabled() {
  if (in_handler()) return;
  if (owner_.load() != ThreadId{} || !pic_.deliverable()) return;
  if (!try_take(std::this_thread::get_id())) return;
  dispatch_and_release();
}

bool InterruptUnit::deliver_or_wait() {
  if (in_handler()) return true;
  if (!pic_.deliverable()) return true;
  const ThreadId me = std::this_thread::get_id();
  auto free = [this] { return owner_.load() == ThreadId{}; };
  for (;;) {
    if (free() && try_take(me)) {
      if (interrupt_waiting_.exchange(false)) wake_signal::drain(release_fd_);
      dispatch_and_release();
      if (!pic_.deliverable()) return true;
      continue;
    }
    if (spin_until(free)) continue;
    interrupt_waiting_.store(true);
    if (free()) continue;  // given back between the spin and the mark
    return false;
  }
}

void InterruptUnit::stop_delivering() {
  interrupt_waiting_.store(false);
  wake_sleepers();
}

void InterruptUnit::machine_event() {
  ++events_;
  wake_sleepers();
  if (idling_.load()) wake_pause();
}

void InterruptUnit::dispatch_and_release() {
  struct Release {
    InterruptUnit& unit;
    ~Release() {
      ++unit.events_;  // what the handler did is news to a main flow waiting on it
      unit.release();
      if (unit.idling_.load()) wake_pause();
    }
  } release{*this};
  for (int vector = pic_.acknowledge(); vector >= 0; vector = pic_.acknowledge()) {
    InterruptHandler handler = getvect(vector);
    if (!handler) {
      pic_.refuse(vector);
      continue;
    }
    HandlerScope scope;
    handler();
  }
}

}  // namespace platform
