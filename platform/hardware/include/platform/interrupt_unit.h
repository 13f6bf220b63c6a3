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
//   disable()/enable() cannot starve it.
// - Single thread (virtual clock): enable() delivers what is pending at once, and a request
//   raised from a clock event while the flag is clear is delivered inside that event.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/ports.h"

namespace platform {

class Pic8259;

class InterruptUnit {
 public:
  enum class Mode { single_thread, threaded };
  static constexpr int kVectorCount = 256;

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
  // Threaded, from the interrupt thread: waits for the flag until `deadline` and serves
  // every deliverable request. False when the flag did not come in time.
  bool serve_until(std::chrono::steady_clock::time_point deadline);

 private:
  // Runs handlers while the 8259 has deliverable requests, then gives back the flag, which
  // this thread holds.
  void dispatch_and_release();

  Pic8259& pic_;
  Mode mode_;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::thread::id owner_;
  int interrupts_waiting_ = 0;
  std::array<std::atomic<InterruptHandler>, kVectorCount> vectors_{};
};

}  // namespace platform
