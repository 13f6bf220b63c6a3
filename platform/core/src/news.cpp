#include "platform/news.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace platform {

namespace {

struct Channel {
  std::atomic<std::uint64_t> announced{0};
  std::atomic<std::uint64_t> seen{0};
};

Channel channels[2];
// Set while a pause sleeps on the wake descriptor. The announcer counts first and then looks
// at this; the sleeper sets it first and then looks at the counts: one of the two always sees
// the other, so no news falls between a pause's last look and its sleep.
std::atomic<bool> sleeping{false};
NextKeyDue next_key_due = nullptr;
std::atomic<Micros> key_look{0};

Channel& channel(News news) { return channels[news == News::line ? 0 : 1]; }

int wake_fd() {
  static const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return fd;
}

bool counted_news() {
  for (const Channel& c : channels) {
    if (c.announced.load() != c.seen.load()) return true;
  }
  return false;
}

}  // namespace

void announce(News news) {
  channel(news).announced.fetch_add(1);
  if (!sleeping.load()) return;
  std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(wake_fd(), &one, sizeof one);
}

void looked_at(News news) {
  Channel& c = channel(news);
  c.seen.store(c.announced.load());
  if (news == News::keyboard) key_look.store(active_clock().now());
}

bool news_waiting() {
  if (counted_news()) return true;
  Micros key = key_news_time(active_clock().now());
  return key >= 0;
}

int news_wake_fd() { return wake_fd(); }

bool begin_news_sleep() {
  sleeping.store(true);
  if (!news_waiting()) return true;
  sleeping.store(false);
  return false;
}

void end_news_sleep(bool signalled) {
  sleeping.store(false);
  if (!signalled) return;
  std::uint64_t drained = 0;
  [[maybe_unused]] auto got = ::read(wake_fd(), &drained, sizeof drained);
}

void set_next_key_due(NextKeyDue hook) { next_key_due = hook; }

Micros key_news_time(Micros until) {
  if (next_key_due == nullptr) return -1;
  Micros due = next_key_due(key_look.load());
  return due >= 0 && due <= until ? due : -1;
}

}  // namespace platform
