#pragma once
// What serves the host side of a machine in real time: the devices behind its serial ports
// (descriptors to read and write) and the timers of its chips. A thread of the loop's own
// serves them while nobody else does; a waiting main flow borrows the loop and serves them
// itself, so that a byte coming in or a character time ending wakes one thread, not two.
//
// Borrowing costs no wake-up of the loop's thread: the loop's sources sit in one inner epoll
// set, which the thread watches through an outer one; a borrower has the outer set ask the
// inner one for nothing, polls the inner one itself, and asks again when it goes back to its
// own work. Anything that became ready meanwhile is then the thread's again at once.
//
// Handlers and timer actions run one at a time, on whichever thread serves, with no lock of
// the loop's held but the one that keeps them apart; they may watch, change, unwatch and set
// or cancel timers, also for themselves.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

class MachineLoop {
 public:
  using Steady = std::chrono::steady_clock;
  using Handler = std::function<void(std::uint32_t events)>;
  using SourceId = std::uint64_t;
  using TimerId = std::uint64_t;

  MachineLoop();
  // Stops the loop's thread, if still running.
  ~MachineLoop();
  // No handler or timer runs on the loop's thread after this, and the loop cannot be borrowed
  // any more. Idempotent.
  void stop();
  MachineLoop(const MachineLoop&) = delete;
  MachineLoop& operator=(const MachineLoop&) = delete;

  // What a handler is told when its source became ready, on every host (epoll's EPOLLIN).
  static constexpr std::uint32_t kReadable = 0x001;

  // Watches `fd` for the epoll `events`; `handler` gets what became ready. On Windows `fd` is an
  // event's or a waitable object's handle (platform/windows_handle.h), watched for being
  // signalled, and the handler is told kReadable. The loop waits for
  // edges: a handler takes all there is (reads until the descriptor has no more, writes until
  // it takes no more), or nothing wakes the loop for the rest. Hang-up and errors are always
  // reported.
  SourceId watch(int fd, std::uint32_t events, Handler handler);
  void change(SourceId id, std::uint32_t events);
  // After this returns the handler is not called again (unless it is the one running on this
  // thread, which finishes).
  void unwatch(SourceId id);

  // Runs `action` once at `when` (at once when that has passed).
  TimerId at(Steady::time_point when, std::function<void()> action);
  void cancel(TimerId id);

  // For a borrower: takes the sources from the loop's thread; the borrower then polls
  // borrowed_fd() and calls serve() when it is readable, and give_back() when it stops
  // waiting. Only one borrower at a time.
  void borrow();
  int borrowed_fd() const { return inner_; }
  void give_back();
  // Runs every handler whose descriptor is ready and every timer that is due, without waiting.
  void serve();
  // When the first timer falls due, if any.
  std::optional<Steady::time_point> first_timer() const;
  // For a borrower about to sleep until `until`: timers falling due from `from` on run at
  // `until` instead, with the borrower's own wake-up. Ends with give_back().
  void defer_timers(Steady::time_point from, Steady::time_point until);

  // True on a thread while it serves a loop: it holds no interrupt flag and may take
  // interrupts itself.
  static bool serving_here();

 private:
  struct Source {
    int fd;
    Handler handler;
  };
  using TimerKey = std::pair<Steady::time_point, TimerId>;

  void run();
  void run_due_timers();
  void arm_timer_locked();
  // The borrower that deferred the timers gives the loop back: they fall due as set.
  void end_deferral_locked();
  // The host's timer: set to go off at `when`, and taken after it went off.
  void set_host_timer_locked(Steady::time_point when);
  void take_host_timer();

  int inner_ = -1;  // the sources and the timer descriptor
  int outer_ = -1;  // the inner set and the stop descriptor: what the thread waits on
  int timer_fd_ = -1;
  int stop_fd_ = -1;

  // Keeps handlers and timer actions apart; recursive, so that they may call the loop.
  std::recursive_mutex serving_;
  mutable std::mutex mutex_;  // the tables below
  std::map<SourceId, Source> sources_;
  SourceId next_source_ = 1;
  std::map<TimerKey, std::function<void()>> timers_;
  std::map<TimerId, Steady::time_point> timer_due_;
  TimerId next_timer_ = 1;
  Steady::time_point armed_for_ = Steady::time_point::max();
  Steady::time_point defer_from_ = Steady::time_point::max();
  Steady::time_point defer_until_{};
  bool borrowed_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace platform
