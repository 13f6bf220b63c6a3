#pragma once
// Watches the terminal for input from a thread of its own, so that the program's frequent
// looks for a key (kbhit once a millisecond) cost one atomic load while no key comes,
// instead of a system call and a pass through curses each.
//
// The watcher reports once, then waits to be rearmed: the reader takes the news, reads the
// terminal until it is empty, and rearms. Anything that arrives after that last empty read
// is seen by the rearmed watcher, so no key waits unnoticed.
#include <atomic>
#include <thread>

namespace platform {

class InputWatch {
 public:
  explicit InputWatch(int fd);
  ~InputWatch();
  InputWatch(const InputWatch&) = delete;
  InputWatch& operator=(const InputWatch&) = delete;

  // True once since the terminal last had (or may have had) input for the reader.
  bool take_news() { return news_.exchange(false, std::memory_order_acquire); }
  // The terminal was read until it had nothing more: the watcher looks again.
  void rearm();
  // Ends the watcher thread; the reader then always finds news.
  void stop();

 private:
  // Also news for a pause of the program, which ends at once (platform/news.h).
  void tell();
  void watch();
  void wake();

  int fd_;
  int wake_fd_ = -1;
  std::atomic<bool> news_ = true;  // the terminal may already hold keys when watching starts
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

}  // namespace platform
