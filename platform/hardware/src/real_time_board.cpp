#include <sys/prctl.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "machine_board.h"
#include "platform/interrupt_unit.h"
#include "platform/pic8259.h"

namespace platform {

namespace {

using Steady = std::chrono::steady_clock;

class RealTimeBoard final : public MachineBoard {
 public:
  ~RealTimeBoard() override { halt(); }

  void bind(Pic8259& pic, InterruptUnit& cpu) override {
    pic_ = &pic;
    cpu_ = &cpu;
    thread_ = std::thread([this] { run(); });
  }

  void halt() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      kicked_ = true;
    }
    wake_.notify_all();
    if (cpu_) cpu_->wake_server();
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    timers_.clear();
    due_.clear();
  }

  Micros now() override {
    return std::chrono::duration_cast<std::chrono::microseconds>(Steady::now().time_since_epoch()).count();
  }

  TimerId after(Micros delay, std::function<void()> action) override {
    bool first;
    TimerId id;
    {
      std::lock_guard lock(mutex_);
      id = next_id_++;
      Steady::time_point when = Steady::now() + std::chrono::microseconds(delay);
      timers_.emplace(Key{when, id}, std::move(action));
      due_.emplace(id, when);
      first = timers_.begin()->first.second == id;
      // Only a timer that falls before the one the thread waits for changes its wait.
      if (first) kicked_ = true;
    }
    if (first) {
      wake_.notify_all();
      cpu_->wake_server();
    }
    return id;
  }

  void cancel(TimerId id) override {
    std::lock_guard lock(mutex_);
    auto it = due_.find(id);
    if (it == due_.end()) return;
    timers_.erase(Key{it->second, id});
    due_.erase(it);
  }

  void check_interrupts() override {
    if (!pic_) return;
    cpu_->machine_event();
    if (!pic_->deliverable()) return;
    // A device thread (the line's bridge, a timer) that raised the request runs the handler
    // itself when the flag is free: a hand-over to the interrupt thread would cost a wake-up
    // for every byte. The main flow only ever takes interrupts through the interrupt thread.
    if (std::this_thread::get_id() != main_flow_) {
      cpu_->deliver_if_enabled();
      if (!pic_->deliverable()) return;
    }
    {
      std::lock_guard lock(mutex_);
      kicked_ = true;
    }
    wake_.notify_all();
  }

 private:
  using Key = std::pair<Steady::time_point, TimerId>;

  // Takes the first timer that is due, if any; the board's mutex is held.
  std::function<void()> take_due_locked(Steady::time_point now) {
    if (timers_.empty() || timers_.begin()->first.first > now) return {};
    auto first = timers_.begin();
    auto action = std::move(first->second);
    due_.erase(first->first.second);
    timers_.erase(first);
    return action;
  }

  // When the first timer falls due; none: the thread sleeps until it is woken for something new.
  std::optional<Steady::time_point> next_due_locked() const {
    if (timers_.empty()) return std::nullopt;
    return timers_.begin()->first.first;
  }

  // Runs the timers when they fall due and delivers the interrupts. While a request waits
  // for the flag, the wait for the flag is also the wait for the next timer: a main flow may
  // hold the flag for seconds while it polls the UART, and the transmitter keeps its pace.
  void run() {
    // Timers are the character times of the line: the default slack of 50 us on every wait
    // would add up along a frame.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      if (auto action = take_due_locked(Steady::now())) {
        lock.unlock();
        action();
        lock.lock();
        continue;
      }
      std::optional<Steady::time_point> next = next_due_locked();
      kicked_ = false;
      lock.unlock();
      bool pending = pic_->deliverable();
      if (pending) cpu_->serve_until(next, [this] { return kicked_.load(); });
      lock.lock();
      if (pending) continue;
      auto kicked = [&] { return kicked_.load(); };
      if (next) {
        wake_.wait_until(lock, *next, kicked);
      } else {
        wake_.wait(lock, kicked);
      }
    }
  }

  const std::thread::id main_flow_ = std::this_thread::get_id();  // the board is made by the main flow
  Pic8259* pic_ = nullptr;
  InterruptUnit* cpu_ = nullptr;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<Key, std::function<void()>> timers_;
  std::map<TimerId, Steady::time_point> due_;
  TimerId next_id_ = 1;
  // Something the thread must look at: an earlier timer, a deliverable request, the stop.
  // Written with mutex_ held; read without it by the wait for the flag.
  std::atomic<bool> kicked_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<MachineBoard> make_real_time_board() { return std::make_unique<RealTimeBoard>(); }

}  // namespace platform
