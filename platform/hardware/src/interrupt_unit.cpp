#include "platform/interrupt_unit.h"

#include "platform/pic8259.h"

namespace platform {

namespace {
thread_local int handler_depth = 0;

struct HandlerScope {
  HandlerScope() { ++handler_depth; }
  ~HandlerScope() { --handler_depth; }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;
};
}  // namespace

InterruptUnit::InterruptUnit(Pic8259& pic, Mode mode) : pic_(pic), mode_(mode) {
  for (auto& v : vectors_) v.store(nullptr, std::memory_order_relaxed);
}

bool InterruptUnit::in_handler() { return handler_depth > 0; }

bool InterruptUnit::held_by_this_thread() const {
  std::lock_guard lock(mutex_);
  return owner_ == std::this_thread::get_id();
}

void InterruptUnit::disable() {
  if (in_handler()) return;
  std::unique_lock lock(mutex_);
  auto me = std::this_thread::get_id();
  if (owner_ == me) return;
  // An interrupt waiting for the flag goes first.
  released_.wait(lock, [&] { return owner_ == std::thread::id{} && interrupts_waiting_ == 0; });
  owner_ = me;
}

void InterruptUnit::enable() {
  // The return from the interrupt gives the flag back, not the handler's own enable().
  if (in_handler()) return;
  {
    std::lock_guard lock(mutex_);
    if (owner_ != std::this_thread::get_id()) return;
    owner_ = {};
  }
  released_.notify_all();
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
  {
    std::lock_guard lock(mutex_);
    if (owner_ != std::thread::id{}) return;
    if (!pic_.deliverable()) return;
    owner_ = std::this_thread::get_id();
  }
  dispatch_and_release();
}

bool InterruptUnit::serve_until(std::chrono::steady_clock::time_point deadline) {
  {
    std::unique_lock lock(mutex_);
    ++interrupts_waiting_;
    bool got = released_.wait_until(lock, deadline, [&] { return owner_ == std::thread::id{}; });
    --interrupts_waiting_;
    if (!got) {
      lock.unlock();
      released_.notify_all();  // a main flow may have been held back for us
      return false;
    }
    owner_ = std::this_thread::get_id();
  }
  dispatch_and_release();
  return true;
}

void InterruptUnit::dispatch_and_release() {
  struct Release {
    InterruptUnit& unit;
    ~Release() {
      {
        std::lock_guard lock(unit.mutex_);
        unit.owner_ = {};
      }
      unit.released_.notify_all();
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
