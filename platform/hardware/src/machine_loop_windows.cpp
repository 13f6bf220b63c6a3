// The machine loop on Windows: its thread waits in WaitForMultipleObjects on a wake-up, a
// high-resolution waitable timer and the handles of its sources.
//
// Windows has no wait set that another wait can watch in turn, so the loop is not lent: its
// own thread serves the sources and the timers at all times, and a borrower (a pausing main
// flow) takes nothing from it. borrowed_fd() is then -1, which the pauses leave out of their
// waits; the timers a borrower defers are deferred all the same.
//
// A source's handle is duplicated when it is watched: the loop waits on its own copy, which it
// closes only once its thread no longer waits on it, so that the caller may close its handle
// as soon as unwatch returns.
#include <windows.h>

#include <algorithm>
#include <system_error>
#include <vector>

#include "machine_loop_serving.h"
#include "platform/machine_loop.h"
#include "platform/wake_signal.h"
#include "platform/windows_handle.h"

namespace platform {

namespace {

// Sources beside the wake-up and the timer: what one wait can take, less those two.
constexpr std::size_t kMostSources = MAXIMUM_WAIT_OBJECTS - 2;

HANDLE duplicate(HANDLE handle) {
  HANDLE copy = nullptr;
  HANDLE process = ::GetCurrentProcess();
  if (!::DuplicateHandle(process, handle, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                            "machine loop source");
  }
  return copy;
}

bool signalled(HANDLE handle) { return ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; }

}  // namespace

MachineLoop::MachineLoop() {
  timer_fd_ = handle_as_descriptor(make_fine_timer());
  // Raised to stop the thread, and when the sources change: the thread then waits afresh.
  stop_fd_ = wake_signal::make();
  if (timer_fd_ < 0 || stop_fd_ < 0) {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), "machine loop");
  }
  thread_ = std::thread([this] { run(); });
}

MachineLoop::~MachineLoop() {
  stop();
  for (auto& [id, source] : sources_) ::CloseHandle(descriptor_as_handle(source.fd));
  ::CloseHandle(descriptor_as_handle(timer_fd_));
  wake_signal::close(stop_fd_);
}

void MachineLoop::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_signal::raise(stop_fd_);
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

MachineLoop::SourceId MachineLoop::watch(int fd, std::uint32_t, Handler handler) {
  HANDLE copy = duplicate(descriptor_as_handle(fd));
  {
    std::lock_guard lock(mutex_);
    std::size_t watched = static_cast<std::size_t>(std::count_if(
        sources_.begin(), sources_.end(), [](const auto& entry) { return bool(entry.second.handler); }));
    if (watched >= kMostSources) {
      ::CloseHandle(copy);
      throw std::system_error(std::make_error_code(std::errc::too_many_files_open), "machine loop");
    }
    SourceId id = next_source_++;
    sources_.emplace(id, Source{handle_as_descriptor(copy), std::move(handler)});
    wake_signal::raise(stop_fd_);
    return id;
  }
}

// A handle is waited on for being signalled, whatever the events asked for.
void MachineLoop::change(SourceId, std::uint32_t) {}

void MachineLoop::unwatch(SourceId id) {
  // Waits for a handler running on another thread; on this one it is the caller itself.
  std::lock_guard serving(serving_);
  std::lock_guard lock(mutex_);
  auto found = sources_.find(id);
  if (found == sources_.end()) return;
  // Retired: the thread closes its copy when it next builds its wait.
  found->second.handler = nullptr;
  wake_signal::raise(stop_fd_);
}

void MachineLoop::set_host_timer_locked(Steady::time_point when) {
  // Relative, in 100 ns units: the steady clock and the timer's absolute time are different
  // clocks. At least one unit, since 0 would not set it.
  auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(when - Steady::now()).count() / 100;
  LARGE_INTEGER due{};
  due.QuadPart = -std::max<long long>(ticks, 1);
  ::SetWaitableTimer(descriptor_as_handle(timer_fd_), &due, 0, nullptr, nullptr, FALSE);
}

// The wait that saw the timer go off has taken it.
void MachineLoop::take_host_timer() {}

void MachineLoop::borrow() {}

void MachineLoop::give_back() {
  std::lock_guard lock(mutex_);
  end_deferral_locked();
}

void MachineLoop::serve() {
  std::lock_guard serving(serving_);
  ServingScope scope;
  if (signalled(descriptor_as_handle(timer_fd_))) run_due_timers();
  std::vector<std::pair<SourceId, HANDLE>> watched;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, source] : sources_) {
      if (source.handler) watched.emplace_back(id, descriptor_as_handle(source.fd));
    }
  }
  for (auto [id, handle] : watched) {
    Handler handler;
    {
      std::lock_guard lock(mutex_);
      auto found = sources_.find(id);
      // Unwatched by an earlier handler of this round; its copy is still open.
      if (found == sources_.end() || !found->second.handler) continue;
      if (!signalled(handle)) continue;
      handler = found->second.handler;
    }
    handler(kReadable);
  }
}

void MachineLoop::run() {
  std::vector<HANDLE> handles;
  std::vector<SourceId> ids;
  for (;;) {
    handles.assign({descriptor_as_handle(stop_fd_), descriptor_as_handle(timer_fd_)});
    ids.clear();
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      for (auto it = sources_.begin(); it != sources_.end();) {
        if (!it->second.handler) {
          ::CloseHandle(descriptor_as_handle(it->second.fd));
          it = sources_.erase(it);
          continue;
        }
        handles.push_back(descriptor_as_handle(it->second.fd));
        ids.push_back(it->first);
        ++it;
      }
    }
    DWORD woke =
        ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, INFINITE);
    if (woke == WAIT_OBJECT_0) continue;  // stopping, or the sources changed
    if (woke == WAIT_OBJECT_0 + 1) {
      std::lock_guard serving(serving_);
      ServingScope scope;
      run_due_timers();
    } else if (woke > WAIT_OBJECT_0 + 1 && woke < WAIT_OBJECT_0 + handles.size()) {
      // The wait took this source's signal: its handler runs now, the others in the round.
      SourceId id = ids[woke - WAIT_OBJECT_0 - 2];
      std::lock_guard serving(serving_);
      ServingScope scope;
      Handler handler;
      {
        std::lock_guard lock(mutex_);
        auto found = sources_.find(id);
        if (found != sources_.end()) handler = found->second.handler;
      }
      if (handler) handler(kReadable);
    } else {
      return;  // the wait itself failed: nothing would wake the thread any more
    }
    serve();
  }
}

}  // namespace platform
