#include "platform/pause.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <utility>

#include "platform/news.h"

namespace platform {

namespace {

std::vector<PauseWatch*> watches;

struct Lent {
  PauseWatch* watch;
  std::size_t first;
  std::size_t count;
};

Micros earlier(Micros a, Micros b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

}  // namespace

void add_pause_watch(PauseWatch& watch) { watches.push_back(&watch); }

void remove_pause_watch(PauseWatch& watch) { std::erase(watches, &watch); }

void pause_on_system_clock(Micros length, bool until_news) {
  Clock& clock = active_clock();
  const Micros end = clock.now() + length;
  if (until_news && news_waiting()) return;
  // Kept between pauses: a poll loop pauses a thousand times a second.
  thread_local std::vector<pollfd> fds;
  thread_local std::vector<Lent> lent;
  fds.clear();
  lent.clear();
  if (until_news) fds.push_back({news_wake_fd(), POLLIN, 0});
  Micros due = -1;
  for (PauseWatch* watch : watches) {
    std::size_t first = fds.size();
    due = earlier(due, watch->lend(fds));
    lent.push_back({watch, first, fds.size() - first});
  }
  for (;;) {
    Micros now = clock.now();
    if (now >= end) break;
    if (until_news && !begin_news_sleep()) break;
    Micros sleep = std::max<Micros>(0, earlier(due, end) - now);
    timespec timeout{static_cast<time_t>(sleep / 1'000'000), static_cast<long>(sleep % 1'000'000) * 1000};
    int ready = ::ppoll(fds.data(), fds.size(), &timeout, nullptr);
    if (until_news) end_news_sleep(ready > 0 && fds[0].revents != 0);
    if (ready < 0 && errno != EINTR) break;
    due = -1;
    for (const Lent& l : lent) {
      due = earlier(due, l.watch->serve(std::span<const pollfd>(fds.data() + l.first, l.count)));
    }
    for (pollfd& p : fds) p.revents = 0;
    if (until_news && news_waiting()) break;
  }
  for (const Lent& l : lent) l.watch->take_back();
}

}  // namespace platform
