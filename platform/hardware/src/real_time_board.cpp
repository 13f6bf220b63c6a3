#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "machine_board.h"
#include "platform/interrupt_unit.h"
#include "platform/pic8259.h"

namespace platform {

namespace {

using Steady = std::chrono::steady_clock;

// How long the interrupt thread waits for the flag before it looks at its timers again: a
// main flow may hold the flag for long stretches while it polls the UART, and the
// transmitter must keep its pace meanwhile.
constexpr auto kFlagWaitSlice = std::chrono::milliseconds(2);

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
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    timers_.clear();
    due_.clear();
  }

  TimerId after(Micros delay, std::function<void()> action) override {
    std::lock_guard lock(mutex_);
    TimerId id = next_id_++;
    Steady::time_point when = Steady::now() + std::chrono::microseconds(delay);
    timers_.emplace(Key{when, id}, std::move(action));
    due_.emplace(id, when);
    kicked_ = true;
    wake_.notify_all();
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
    if (!pic_ || !pic_->deliverable()) return;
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

  Steady::time_point next_due_locked() const {
    // With no timer the thread still wakes now and then; it is woken early for anything new.
    return timers_.empty() ? Steady::now() + std::chrono::seconds(1) : timers_.begin()->first.first;
  }

  void run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      if (auto action = take_due_locked(Steady::now())) {
        lock.unlock();
        action();
        lock.lock();
        continue;
      }
      Steady::time_point next = next_due_locked();
      kicked_ = false;
      lock.unlock();
      bool pending = pic_->deliverable();
      if (pending) cpu_->serve_until(std::min(next, Steady::now() + kFlagWaitSlice));
      lock.lock();
      if (pending) continue;
      wake_.wait_until(lock, next, [&] { return kicked_ || stopping_; });
    }
  }

  Pic8259* pic_ = nullptr;
  InterruptUnit* cpu_ = nullptr;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<Key, std::function<void()>> timers_;
  std::map<TimerId, Steady::time_point> due_;
  TimerId next_id_ = 1;
  bool kicked_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<MachineBoard> make_real_time_board() { return std::make_unique<RealTimeBoard>(); }

}  // namespace platform
