#pragma once
// What the Windows backends share: kernel handles carried where the platform's interfaces carry
// descriptors (an int), and the waitable timer they sleep on.
//
// A kernel handle has 32 significant bits, so it makes the trip through an int and back
// unchanged (HandleToLong and LongToHandle). -1 stands for no handle, as -1 stands for no
// descriptor.
#include <windows.h>

namespace platform {

inline int handle_as_descriptor(HANDLE handle) { return handle == nullptr ? -1 : HandleToLong(handle); }
inline HANDLE descriptor_as_handle(int descriptor) {
  return descriptor < 0 ? nullptr : LongToHandle(descriptor);
}

// A synchronization timer (the wait that sees it go off takes it) of the finest resolution the
// host has: since Windows 10 1803 one that keeps to 0.5 ms; before, one as fine as the system
// timer, which the programs ask for at its finest (timeBeginPeriod). nullptr when none is made.
inline HANDLE make_fine_timer() {
  // Not yet named by mingw-w64's headers.
  constexpr DWORD kHighResolution = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
  HANDLE timer = ::CreateWaitableTimerExW(nullptr, nullptr, kHighResolution, TIMER_ALL_ACCESS);
  return timer != nullptr ? timer : ::CreateWaitableTimerW(nullptr, FALSE, nullptr);
}

}  // namespace platform
