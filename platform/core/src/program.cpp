/*
 * Keeps the cleanups under rising ids, so walking the map backwards runs the latest first, and
 * ends the program through the installed ending or std::exit.
 */
#include "platform/program.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>

namespace platform {
namespace {
std::mutex cleanups_mutex;
std::map<int, std::function<void()>> cleanups;
int next_cleanup_id = 1;
Ending ending = nullptr;
std::atomic<int> status_at_end{0};
}  // namespace

int add_cleanup(std::function<void()> cleanup) {
  std::lock_guard lock(cleanups_mutex);
  int id = next_cleanup_id++;
  cleanups.emplace(id, std::move(cleanup));
  return id;
}

void remove_cleanup(int id) {
  std::lock_guard lock(cleanups_mutex);
  cleanups.erase(id);
}

void run_cleanups() {
  std::map<int, std::function<void()>> pending;
  {
    std::lock_guard lock(cleanups_mutex);
    // Taking the whole map out under the lock lets a cleanup add or remove others without a
    // deadlock, and a nested call does not run the same ones again.
    pending.swap(cleanups);
  }
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) it->second();
}

void set_ending(Ending e) { ending = e; }

void throw_program_ended(int status) { throw ProgramEnded(status); }

int ending_status() { return status_at_end.load(); }

void end_program(int status) {
  // Stored first, so that a cleanup can already read it through ending_status.
  status_at_end.store(status);
  run_cleanups();
  if (ending) ending(status);
  std::exit(status);
}

}  // namespace platform
