/*
 * Queues bytes as they are read and hands them to a receiver at least one character time apart, so
 * that a burst read at once comes out spread over time. Deliveries run from a single loop timer,
 * or directly from a caller that already holds the lock. The queue, callbacks and pending timer
 * are shared under one mutex, which is let go while the receiver or the ready check runs.
 */
#include "platform/paced_line.h"

#include <algorithm>

namespace platform {

PacedLine::PacedLine(MachineLoop* loop) {
  if (!loop) own_loop_ = std::make_unique<MachineLoop>();
  loop_ = loop ? loop : own_loop_.get();
}

PacedLine::~PacedLine() = default;

void PacedLine::stop_delivering() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    if (delivery_) loop_->cancel(delivery_);
    delivery_ = 0;
  }
  // Done without the lock: destroying the loop joins its thread, where a delivery may still be
  // waiting for mutex_.
  own_loop_.reset();
}

void PacedLine::set_receiver(Receiver receiver) {
  std::lock_guard lock(mutex_);
  receiver_ = std::move(receiver);
  if (!received_.empty()) deliver_soon(Steady::now());
}

void PacedLine::set_ready_check(ReadyCheck ready) {
  std::lock_guard lock(mutex_);
  ready_ = std::move(ready);
  if (!received_.empty()) deliver_soon(Steady::now());
}

void PacedLine::byte_taken() {
  if (!waiting_for_uart_.exchange(false)) return;
  std::lock_guard lock(mutex_);
  deliver_soon(Steady::now());
}

Micros PacedLine::quiet_for() const {
  std::lock_guard lock(mutex_);
  auto next = last_due_ + std::chrono::microseconds(character_time(settings_));
  auto left = std::chrono::duration_cast<std::chrono::microseconds>(next - Steady::now()).count();
  return left > 0 ? left : 0;
}

Micros PacedLine::expected_in() const {
  std::lock_guard lock(mutex_);
  const auto character = std::chrono::microseconds(character_time(settings_));
  auto left = std::chrono::duration_cast<std::chrono::microseconds>(last_alone_ + character - Steady::now());
  // A byte not there a quarter character time after it was expected is not expected any more.
  if (left < -character / 4) return -1;
  return std::max<Micros>(0, left.count());
}

void PacedLine::take_in_locked(const std::uint8_t* bytes, std::size_t count, Steady::time_point read) {
  const auto slack = std::chrono::microseconds(character_time(settings_)) / 4;
  // A lone byte is dated a quarter character early, so that a slightly late read does not push
  // back the bytes after it. With a character of 1000 us, a previous due time of 3900 and a read
  // at 5000, the byte counts as arrived at 4750 and due at 4900; it is handed over at 5000, but
  // the next may follow from 5900.
  const Steady::time_point arrived = count == 1 ? read - slack : read;
  if (count == 1) last_alone_ = read;
  for (std::size_t i = 0; i < count; ++i) received_.push_back({bytes[i], arrived, read});
}

void PacedLine::deliver_soon(Steady::time_point when) {
  if (stopping_) return;
  // One timer at most is pending; an earlier one stays, since its delivery arms the next for
  // whatever is not yet due.
  if (delivery_ && delivery_at_ <= when) return;
  if (delivery_) loop_->cancel(delivery_);
  delivery_at_ = when;
  delivery_ = loop_->at(when, [this] {
    std::unique_lock lock(mutex_);
    delivery_ = 0;
    deliver_due(lock);
  });
}

void PacedLine::deliver_due(std::unique_lock<std::mutex>& lock) {
  while (!received_.empty() && receiver_ && !stopping_) {
    const auto character = std::chrono::microseconds(character_time(settings_));
    const Received& next = received_.front();
    const Steady::time_point due = std::max(next.arrived, last_due_ + character);
    const Steady::time_point handed = std::max(next.read, due);
    if (Steady::now() < handed) {
      deliver_soon(handed);
      return;
    }
    if (ready_) {
      // Looked at without the line's lock: the UART's lock is taken inside. The flag is up
      // before the look, so a byte taken after the look brings the line back.
      waiting_for_uart_.store(true);
      ReadyCheck ready = ready_;
      lock.unlock();
      bool taken = ready();
      lock.lock();
      if (!taken) return;
      waiting_for_uart_.store(false);
      if (received_.empty() || !receiver_ || stopping_) break;
    }
    std::uint8_t byte = received_.front().byte;
    received_.pop_front();
    last_due_ = due;
    Receiver receiver = receiver_;
    lock.unlock();
    receiver(byte, 0);
    lock.lock();
  }
  backlog_changed_locked();
}

}  // namespace platform
