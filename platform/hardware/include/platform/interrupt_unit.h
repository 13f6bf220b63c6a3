#pragma once
// The processor's side of interrupts: the interrupt flag (CLI/STI), the 256 interrupt
// vectors, and the delivery of what the 8259 requests.
//
// The flag is one lock for the whole program, not nested. disable() takes it (a no-op when
// this thread already has it), enable() gives it back (a no-op when another thread has it).
// A handler runs with the flag held by the thread that delivers it; its own disable() and
// enable() are tolerated and change nothing, because the return from the interrupt is what
// gives the flag back.
//
// Two ways of running:
// - Threaded (real time): an interrupt thread asks for the flag only when a request is
//   deliverable, and is served before any other waiter, so a main flow spinning on
//   disable()/enable() cannot starve it. Taking and giving back a free flag is one atomic
//   operation; only a thread that must wait sleeps, and only then does a release wake
//   anyone. A main flow that keeps re-taking the flag while nothing happens on the machine
//   and without waiting on anything else in between (the driver waiting for its transmit
//   buffer to empty) is a processor with nothing to do but wait for an interrupt: after a run
//   of such takes it sleeps until the machine's next event. A loop that also pauses, looks at
//   the keyboard or reads the clock is waiting on those too and is never held back; one that
//   waits on something the machine cannot know of (another thread's memory) is let go after
//   kIdleLimit, a safeguard the driver's own waits never reach.
// - Single thread (virtual clock): enable() delivers what is pending at once, and a request
//   raised from a clock event while the flag is clear is delivered inside that event.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/ports.h"

namespace platform {

class Pic8259;

class InterruptUnit {
 public:
  enum class Mode { single_thread, threaded };
  static constexpr int kVectorCount = 256;
  // Takes of the flag with no machine event and no other wait between them, after which a
  // main flow is taken to be waiting for an interrupt.
  static constexpr int kIdleTakes = 256;
  static constexpr std::chrono::milliseconds kIdleLimit{100};

  InterruptUnit(Pic8259& pic, Mode mode);

  void disable();
  void enable();
  bool held_by_this_thread() const;
  // True while a handler runs on this thread.
  static bool in_handler();

  void setvect(int vector, InterruptHandler handler);
  InterruptHandler getvect(int vector) const;

  // Single thread: delivers every deliverable request now, unless the flag is held or a
  // handler is already running.
  void deliver_if_enabled();
  // Threaded, from the interrupt thread: waits for the flag until `deadline` (none: no time
  // limit), or until `give_up` holds after a wake_server(), and serves every deliverable
  // request. False when the flag did not come.
  bool serve_until(std::optional<std::chrono::steady_clock::time_point> deadline,
                   const std::function<bool()>& give_up);
  // Makes a serve_until() in progress look at its `give_up` condition again.
  void wake_server();
  // A device changed state (a byte came in, the transmitter emptied, an interrupt line
  // moved): a main flow waiting for the machine looks again.
  void machine_event();

 private:
  using ThreadId = std::thread::id;

  bool try_take(ThreadId me);
  void release();
  // Sleeps until `ready` holds; `ready` is evaluated with mutex_ held.
  template <typename Ready>
  void sleep_until_ready(Ready ready);
  template <typename Ready>
  bool sleep_until_ready(Ready ready, std::optional<std::chrono::steady_clock::time_point> deadline);
  // Wakes the sleepers, if any, after a change of what they wait on.
  void wake_sleepers();
  // Counts a main-flow take; after a run of takes with no machine event, waits for one.
  void idle_if_waiting_for_the_machine();
  // Runs handlers while the 8259 has deliverable requests, then gives back the flag, which
  // this thread holds.
  void dispatch_and_release();

  Pic8259& pic_;
  Mode mode_;
  std::atomic<ThreadId> owner_{};
  std::atomic<int> interrupts_waiting_{0};
  std::atomic<int> sleepers_{0};
  std::atomic<std::uint64_t> events_{0};
  // The idle detection of the main flow: the event count and the count of its other waits at
  // its last take, and how many takes saw both unchanged.
  std::atomic<std::uint64_t> events_at_take_{0};
  std::atomic<std::uint64_t> waits_at_take_{0};
  std::atomic<int> takes_without_event_{0};
  std::mutex mutex_;  // only for sleeping: the flag itself is owner_
  std::condition_variable changed_;
  std::array<std::atomic<InterruptHandler>, kVectorCount> vectors_{};
};

}  // namespace platform
