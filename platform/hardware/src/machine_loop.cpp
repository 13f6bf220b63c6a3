#include "platform/machine_loop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "machine_loop_serving.h"

namespace platform {

namespace {

// The epoll data of the timer descriptor and of the stop descriptor; sources count from 1.
constexpr std::uint64_t kTimerData = 0;
constexpr std::uint64_t kStopData = ~std::uint64_t{0};

static_assert(MachineLoop::kReadable == EPOLLIN);

// Every descriptor is watched for its edges: a handler takes all there is (a device is read
// until it has no more, a timer or a wake-up is read out), so nothing is left for a level
// to report again, and no wait polls a descriptor once more only to find it empty.
void add(int set, int fd, std::uint32_t events, std::uint64_t data) {
  epoll_event e{};
  e.events = events | EPOLLET;
  e.data.u64 = data;
  if (::epoll_ctl(set, EPOLL_CTL_ADD, fd, &e) != 0)
    throw std::system_error(errno, std::generic_category(), "epoll");
}

}  // namespace

MachineLoop::MachineLoop() {
  inner_ = ::epoll_create1(EPOLL_CLOEXEC);
  outer_ = ::epoll_create1(EPOLL_CLOEXEC);
  timer_fd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  stop_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (inner_ < 0 || outer_ < 0 || timer_fd_ < 0 || stop_fd_ < 0) {
    throw std::system_error(errno, std::generic_category(), "machine loop");
  }
  add(inner_, timer_fd_, EPOLLIN, kTimerData);
  add(outer_, inner_, EPOLLIN, 0);
  add(outer_, stop_fd_, EPOLLIN, kStopData);
  thread_ = std::thread([this] { run(); });
}

MachineLoop::~MachineLoop() {
  stop();
  for (int fd : {inner_, outer_, timer_fd_, stop_fd_}) ::close(fd);
}

void MachineLoop::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(stop_fd_, &one, sizeof one);
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

MachineLoop::SourceId MachineLoop::watch(int fd, std::uint32_t events, Handler handler) {
  std::lock_guard lock(mutex_);
  SourceId id = next_source_++;
  sources_.emplace(id, Source{fd, std::move(handler)});
  add(inner_, fd, events, id);
  return id;
}

void MachineLoop::change(SourceId id, std::uint32_t events) {
  std::lock_guard lock(mutex_);
  auto found = sources_.find(id);
  if (found == sources_.end()) return;
  epoll_event e{};
  e.events = events | EPOLLET;
  e.data.u64 = id;
  ::epoll_ctl(inner_, EPOLL_CTL_MOD, found->second.fd, &e);
}

void MachineLoop::unwatch(SourceId id) {
  // Waits for a handler running on another thread; on this one it is the caller itself.
  std::lock_guard serving(serving_);
  std::lock_guard lock(mutex_);
  auto found = sources_.find(id);
  if (found == sources_.end()) return;
  ::epoll_ctl(inner_, EPOLL_CTL_DEL, found->second.fd, nullptr);
  sources_.erase(found);
}

void MachineLoop::set_host_timer_locked(Steady::time_point when) {
  auto since_boot = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
  // 0 would disarm the descriptor: a time that has passed is made the earliest real one.
  if (since_boot <= 0) since_boot = 1;
  itimerspec spec{};
  spec.it_value.tv_sec = static_cast<time_t>(since_boot / 1'000'000'000);
  spec.it_value.tv_nsec = static_cast<long>(since_boot % 1'000'000'000);
  ::timerfd_settime(timer_fd_, TFD_TIMER_ABSTIME, &spec, nullptr);
}

void MachineLoop::take_host_timer() {
  std::uint64_t expirations = 0;
  [[maybe_unused]] auto got = ::read(timer_fd_, &expirations, sizeof expirations);
}

// The inner set stays in the outer one, asked for no events while it is borrowed: taking it
// out and putting it back would allocate and check the nesting each time.
void MachineLoop::borrow() {
  std::lock_guard lock(mutex_);
  if (borrowed_ || stopping_) return;
  epoll_event e{};
  e.data.u64 = 0;
  ::epoll_ctl(outer_, EPOLL_CTL_MOD, inner_, &e);
  borrowed_ = true;
}

void MachineLoop::give_back() {
  std::lock_guard lock(mutex_);
  if (!borrowed_) return;
  end_deferral_locked();
  epoll_event e{};
  e.events = EPOLLIN | EPOLLET;
  e.data.u64 = 0;
  ::epoll_ctl(outer_, EPOLL_CTL_MOD, inner_, &e);
  borrowed_ = false;
}

void MachineLoop::serve() {
  std::lock_guard serving(serving_);
  ServingScope scope;
  // The set is watched for its edges too: everything ready is taken before the set is left.
  constexpr int kAtOnce = 16;
  int count = kAtOnce;
  while (count == kAtOnce) {
    epoll_event ready[kAtOnce];
    count = ::epoll_wait(inner_, ready, kAtOnce, 0);
    for (int i = 0; i < count; ++i) {
      if (ready[i].data.u64 == kTimerData) {
        run_due_timers();
        continue;
      }
      // epoll_event is packed: its id is copied out before a reference to it is taken.
      const SourceId id = ready[i].data.u64;
      Handler handler;
      {
        std::lock_guard lock(mutex_);
        auto found = sources_.find(id);
        if (found == sources_.end()) continue;  // unwatched by an earlier handler of this round
        handler = found->second.handler;
      }
      handler(ready[i].events);
    }
  }
}

void MachineLoop::run() {
  // The timers are the character times of the lines: the default slack of 50 us on every
  // wake-up would add up along a frame.
  ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  for (;;) {
    epoll_event ready[2];
    int count = ::epoll_wait(outer_, ready, 2, -1);
    if (count < 0 && errno != EINTR) return;
    bool inner_ready = false;
    for (int i = 0; i < count; ++i) {
      if (ready[i].data.u64 == kStopData) return;
      inner_ready = true;
    }
    if (inner_ready) serve();
  }
}

}  // namespace platform
