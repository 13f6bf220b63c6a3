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
// - Threaded (real time): the thread that serves a device (the machine's loop, or a waiting
//   main flow that borrowed it) delivers a request itself when the flag is free. When the
//   flag is held, the request is marked waiting: the holder's release makes release_fd()
//   readable for the server to deliver it then, and no other taker goes before it, so a main
//   flow spinning on disable()/enable() cannot starve it. Taking and giving back a free flag
//   is one atomic operation; only a thread that must wait sleeps.
//   A main flow that keeps re-taking the flag while nothing happens on the machine and
//   without waiting on anything else in between (the driver waiting for its transmit buffer
//   to empty) is a processor with nothing to do but wait for an interrupt: after a run of such
//   takes it pauses until the machine's next event, serving the machine meanwhile like any
//   pause (platform/pause.h). A loop that also pauses, looks at the keyboard or reads the
//   clock is waiting on those too and is never held back; one that waits on something the
//   machine cannot know of (another thread's memory) is let go after kIdleLimit, a safeguard
//   the driver's own waits never reach.
// - Single thread (virtual clock): enable() delivers what is pending at once, and a request
//   raised from a clock event while the flag is clear is delivered inside that event.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/ports.h"

namespace platform {

class Pic8259;

class InterruptUnit {
 public:
  enum class Mode { single_thread, threaded };
  static constexpr int kVectorCount = 256;
  // Takes of the flag with no machine event and no other wait between them, after which a
  // main flow is taken to be waiting for an interrupt: more than the driver makes while it
  // empties a full receive buffer and queues a request.
  static constexpr int kIdleTakes = 128;
  static constexpr std::chrono::milliseconds kIdleLimit{100};

  InterruptUnit(Pic8259& pic, Mode mode);
  ~InterruptUnit();
  InterruptUnit(const InterruptUnit&) = delete;
  InterruptUnit& operator=(const InterruptUnit&) = delete;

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
  // Threaded, from the thread that serves the devices: delivers what is deliverable now if
  // the flag is free or soon is (a holder keeps it for a few register accesses). Otherwise
  // the request waits for the flag, release_fd() becomes readable when it is given back, and
  // the server calls this again. True when nothing is left waiting.
  bool deliver_or_wait();
  int release_fd() const { return release_fd_; }
  // Nothing will deliver requests any more (the machine stopped): none waits for the flag.
  void stop_delivering();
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
  // A request waits for the flag: the release signals release_fd_, and nobody else takes it.
  std::atomic<bool> interrupt_waiting_{false};
  int release_fd_ = -1;
  std::atomic<int> sleepers_{0};
  std::atomic<std::uint64_t> events_{0};
  // The idle detection of the main flow: the event count and the count of its other waits at
  // its last take, and how many takes saw both unchanged.
  std::atomic<std::uint64_t> events_at_take_{0};
  std::atomic<std::uint64_t> waits_at_take_{0};
  std::atomic<int> takes_without_event_{0};
  std::atomic<bool> idling_{false};  // the main flow pauses until the machine's next event
  std::mutex mutex_;                 // only for sleeping: the flag itself is owner_
  std::condition_variable changed_;
  std::array<std::atomic<InterruptHandler>, kVectorCount> vectors_{};
};

}  // namespace platform
