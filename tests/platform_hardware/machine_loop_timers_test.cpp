// The machine loop's timers, on every host: each runs once, in time order, also those that
// timer actions set.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/machine_loop.h"

namespace {

using namespace std::chrono_literals;

TEST(MachineLoop, TimersSetFromATimerActionKeepFiringInTheirOrder) {
  platform::MachineLoop loop;
  std::mutex mutex;
  std::condition_variable done;
  std::vector<int> order;
  auto now = platform::MachineLoop::Steady::now();
  // Each action sets the next one a little later; the descriptor must be armed for each.
  std::function<void(int)> chain = [&](int n) {
    {
      std::lock_guard lock(mutex);
      order.push_back(n);
      done.notify_all();
    }
    if (n < 5) loop.at(platform::MachineLoop::Steady::now() + 1ms, [&chain, n] { chain(n + 1); });
  };
  loop.at(now + 1ms, [&] { chain(1); });
  // Far enough behind the chain that a loaded machine (a test run under Wine on two cores)
  // still runs the chain first.
  loop.at(now + 300ms, [&] {
    std::lock_guard lock(mutex);
    order.push_back(100);
    done.notify_all();
  });
  std::unique_lock lock(mutex);
  ASSERT_TRUE(done.wait_for(lock, 10s, [&] { return order.size() == 6; }));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 100}));
}

}  // namespace
