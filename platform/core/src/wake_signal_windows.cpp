#include <windows.h>

#include "platform/wake_signal.h"
#include "platform/windows_handle.h"

namespace platform::wake_signal {

// Auto-reset: the wait that sees the event ready takes it, as a read empties an eventfd.
int make() { return handle_as_descriptor(::CreateEventW(nullptr, FALSE, FALSE, nullptr)); }

void close(int signal) {
  if (signal >= 0) ::CloseHandle(descriptor_as_handle(signal));
}

void raise(int signal) { ::SetEvent(descriptor_as_handle(signal)); }

void drain(int signal) { ::ResetEvent(descriptor_as_handle(signal)); }

}  // namespace platform::wake_signal
