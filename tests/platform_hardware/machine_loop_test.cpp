// The machine loop waits for the edges of its descriptors: a borrower's one round must serve
// everything ready, however much that is, and a descriptor served and made ready again must
// wake the loop again, whoever serves it.
#include "platform/machine_loop.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Wake-up descriptors that count how often their handler ran.
struct Bells {
  explicit Bells(platform::MachineLoop& loop, int count) : loop_(loop), rung_(count, 0) {
    for (int i = 0; i < count; ++i) {
      int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
      fds_.push_back(fd);
      ids_.push_back(loop_.watch(fd, EPOLLIN, [this, i](std::uint32_t) {
        std::uint64_t drained = 0;
        [[maybe_unused]] auto got = ::read(fds_[static_cast<std::size_t>(i)], &drained, sizeof drained);
        std::lock_guard lock(mutex_);
        ++rung_[static_cast<std::size_t>(i)];
        changed_.notify_all();
      }));
    }
  }
  ~Bells() {
    for (auto id : ids_) loop_.unwatch(id);
    for (int fd : fds_) ::close(fd);
  }
  void ring(int i) {
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(fds_[static_cast<std::size_t>(i)], &one, sizeof one);
  }
  int rung(int i) {
    std::lock_guard lock(mutex_);
    return rung_[static_cast<std::size_t>(i)];
  }
  bool wait_until_rung(int i, int times) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return rung_[static_cast<std::size_t>(i)] >= times; });
  }

  platform::MachineLoop& loop_;
  std::vector<int> fds_;
  std::vector<platform::MachineLoop::SourceId> ids_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> rung_;
};

bool borrowed_set_ready(platform::MachineLoop& loop, int timeout_ms) {
  pollfd p{loop.borrowed_fd(), POLLIN, 0};
  return ::poll(&p, 1, timeout_ms) == 1;
}

TEST(MachineLoop, OneRoundOfABorrowerServesEverySourceReadyHoweverMany) {
  platform::MachineLoop loop;
  loop.borrow();
  constexpr int kMany = 40;  // more than one wait hands over at a time
  Bells bells(loop, kMany);
  for (int i = 0; i < kMany; ++i) bells.ring(i);
  ASSERT_TRUE(borrowed_set_ready(loop, 10'000));
  loop.serve();
  for (int i = 0; i < kMany; ++i) EXPECT_EQ(bells.rung(i), 1) << "source " << i;
  // Nothing is left over for a wake-up that would never come.
  EXPECT_FALSE(borrowed_set_ready(loop, 0));
  loop.give_back();
}

TEST(MachineLoop, ASourceReadyAgainWakesTheBorrowerAndThenTheLoopsThreadAgain) {
  platform::MachineLoop loop;
  Bells bells(loop, 1);
  loop.borrow();
  for (int round = 1; round <= 3; ++round) {
    bells.ring(0);
    ASSERT_TRUE(borrowed_set_ready(loop, 10'000)) << "round " << round;
    loop.serve();
    EXPECT_EQ(bells.rung(0), round);
  }
  loop.give_back();
  // Rung while borrowed and not served: the loop's own thread takes it once it is back.
  loop.borrow();
  bells.ring(0);
  ASSERT_TRUE(borrowed_set_ready(loop, 10'000));
  loop.give_back();
  EXPECT_TRUE(bells.wait_until_rung(0, 4));
  bells.ring(0);
  EXPECT_TRUE(bells.wait_until_rung(0, 5));
}

}  // namespace
