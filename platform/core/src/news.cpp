/*
 * Tells a pause whether anything has arrived since the program last looked. Each channel is a pair
 * of counts, and news waits while they differ; keys with a known due time come through a hook and
 * are compared with the clock instead.
 */
#include "platform/news.h"

#include <atomic>
#include <cstdint>

#include "platform/pause.h"

namespace platform {

namespace {

struct Channel {
  std::atomic<std::uint64_t> announced{0};
  std::atomic<std::uint64_t> seen{0};
};

Channel channels[2];
NextKeyDue next_key_due = nullptr;
std::atomic<Micros> key_look{0};

Channel& channel(News news) { return channels[news == News::line ? 0 : 1]; }

bool counted_news() {
  for (const Channel& c : channels) {
    if (c.announced.load() != c.seen.load()) return true;
  }
  return false;
}

}  // namespace

void announce(News news) {
  channel(news).announced.fetch_add(1);
  // Counted before the wake-up, so that the woken pause finds the news.
  wake_pause();
}

void looked_at(News news) {
  Channel& c = channel(news);
  // One look settles several announcements at once.
  c.seen.store(c.announced.load());
  if (news == News::keyboard) key_look.store(active_clock().now());
}

bool news_waiting() {
  if (counted_news()) return true;
  Micros key = key_news_time(active_clock().now());
  return key >= 0;
}

void set_next_key_due(NextKeyDue hook) { next_key_due = hook; }

Micros key_news_time(Micros until) {
  if (next_key_due == nullptr) return -1;
  Micros due = next_key_due(key_look.load());
  return due >= 0 && due <= until ? due : -1;
}

}  // namespace platform
