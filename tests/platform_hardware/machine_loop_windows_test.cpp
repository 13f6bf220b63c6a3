// The machine loop and the pauses on Windows: the loop's thread wakes for a signalled source
// and serves every one that is ready, a source signalled again wakes it again, an unwatched
// source is never served after unwatch returns (its handle may be closed at once), and a pause
// sleeps on a waitable timer for its full time unless it is woken or a watch has news.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/machine_loop.h"
#include "platform/pause.h"
#include "platform/wake_signal.h"

namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// Events that count how often their handler ran.
struct Bells {
  Bells(platform::MachineLoop& loop, int count) : loop_(loop), rung_(static_cast<std::size_t>(count), 0) {
    for (int i = 0; i < count; ++i) {
      signals_.push_back(platform::wake_signal::make());
      ids_.push_back(
          loop_.watch(signals_.back(), platform::MachineLoop::kReadable, [this, i](std::uint32_t events) {
            EXPECT_EQ(events, platform::MachineLoop::kReadable);
            std::lock_guard lock(mutex_);
            ++rung_[static_cast<std::size_t>(i)];
            changed_.notify_all();
          }));
    }
  }
  ~Bells() {
    for (auto id : ids_) loop_.unwatch(id);
    for (int signal : signals_) platform::wake_signal::close(signal);
  }
  void ring(int i) { platform::wake_signal::raise(signals_[static_cast<std::size_t>(i)]); }
  int rung(int i) {
    std::lock_guard lock(mutex_);
    return rung_[static_cast<std::size_t>(i)];
  }
  bool wait_until_rung(int i, int times) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return rung_[static_cast<std::size_t>(i)] >= times; });
  }

  platform::MachineLoop& loop_;
  std::vector<int> signals_;
  std::vector<platform::MachineLoop::SourceId> ids_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> rung_;
};

TEST(WindowsMachineLoop, EverySourceReadyIsServedOnceAndAgainWhenReadyAgain) {
  platform::MachineLoop loop;
  constexpr int kMany = 40;
  Bells bells(loop, kMany);
  for (int i = 0; i < kMany; ++i) bells.ring(i);
  for (int i = 0; i < kMany; ++i) ASSERT_TRUE(bells.wait_until_rung(i, 1)) << "source " << i;
  bells.ring(7);
  ASSERT_TRUE(bells.wait_until_rung(7, 2));
  for (int i = 0; i < kMany; ++i) EXPECT_EQ(bells.rung(i), i == 7 ? 2 : 1) << "source " << i;
}

TEST(WindowsMachineLoop, AnUnwatchedSourceIsNotServedAndItsHandleMayBeClosed) {
  platform::MachineLoop loop;
  std::atomic<int> served{0};
  int signal = platform::wake_signal::make();
  auto id = loop.watch(signal, platform::MachineLoop::kReadable, [&](std::uint32_t) { ++served; });
  loop.unwatch(id);
  platform::wake_signal::raise(signal);
  platform::wake_signal::close(signal);
  // A source watched after it, and served, shows the loop has waited again since.
  Bells after(loop, 1);
  after.ring(0);
  ASSERT_TRUE(after.wait_until_rung(0, 1));
  EXPECT_EQ(served.load(), 0);
}

// Ten timers, each set 1 ms after the one before ran: about 10 ms on the high-resolution timer,
// at least ten ticks of the system timer (15.6 ms each) on an ordinary one. The bound leaves a
// loaded machine room, not a tick-bound timer.
TEST(WindowsMachineLoop, TimersRunNoSoonerThanTheirTimeAndFinerThanTheSystemTick) {
  platform::MachineLoop loop;
  std::mutex mutex;
  std::condition_variable done;
  int ran = 0;
  bool early = false;
  std::function<void()> next = [&] {
    const auto due = Steady::now() + 1ms;
    loop.at(due, [&, due] {
      std::lock_guard lock(mutex);
      early = early || Steady::now() < due;
      if (++ran < 10) next();
      done.notify_all();
    });
  };
  const auto start = Steady::now();
  next();
  std::unique_lock lock(mutex);
  ASSERT_TRUE(done.wait_for(lock, 10s, [&] { return ran == 10; }));
  const auto took = Steady::now() - start;
  EXPECT_FALSE(early);
  EXPECT_GE(took, 10ms);
  EXPECT_LT(took, 100ms) << std::chrono::duration_cast<std::chrono::microseconds>(took).count() << " us";
}

// A pause watch on an event, which records when it was served.
class EventWatch final : public platform::PauseWatch {
 public:
  EventWatch() : signal_(platform::wake_signal::make()) {}
  ~EventWatch() override { platform::wake_signal::close(signal_); }
  int descriptor() const override { return signal_; }
  void serve() override { ++served; }
  void raise() { platform::wake_signal::raise(signal_); }
  std::atomic<int> served{0};

 private:
  int signal_;
};

// A pause takes its full time; ten pauses of 1 ms take about 10 ms, not ten system ticks.
TEST(WindowsPause, ASilentPauseTakesItsFullTimeAndNoTick) {
  const auto start = Steady::now();
  platform::pause_on_system_clock(20'000, nullptr);
  EXPECT_GE(Steady::now() - start, 20ms);

  const auto ten = Steady::now();
  for (int i = 0; i < 10; ++i) platform::pause_on_system_clock(1'000, nullptr);
  const auto took = Steady::now() - ten;
  EXPECT_GE(took, 10ms);
  EXPECT_LT(took, 100ms) << std::chrono::duration_cast<std::chrono::microseconds>(took).count() << " us";
}

TEST(WindowsPause, AWakeUpEndsAPauseWhoseConditionHoldsAndAWatchIsServedWithin) {
  EventWatch watch;
  platform::add_pause_watch(watch);
  std::atomic<bool> news{false};
  std::thread other([&] {
    std::this_thread::sleep_for(5ms);  // the other thread's own work, not a wait for the pause
    watch.raise();
    news.store(true);
    platform::wake_pause();
  });
  const auto start = Steady::now();
  platform::pause_on_system_clock(10'000'000, [&] { return news.load() && watch.served.load() > 0; });
  const auto took = Steady::now() - start;
  other.join();
  platform::remove_pause_watch(watch);
  EXPECT_LT(took, 5s) << "the pause slept on after the news";
  EXPECT_EQ(watch.served.load(), 1);
}

}  // namespace
