#pragma once
// A wake-up that a pause or the machine loop waits for beside its other sources: raise() from
// any thread makes it ready, and it stays ready until a wait takes it or drain() clears it.
// It is carried as a descriptor, like the sources it is waited for with: an eventfd on Linux;
// on Windows an auto-reset event, whose handle fits the int (a kernel handle has 32
// significant bits, which is what lets 32- and 64-bit processes share handles).
namespace platform::wake_signal {

// A new wake-up, not ready; -1 when the host has none to give.
int make();
void close(int signal);
void raise(int signal);
void drain(int signal);

}  // namespace platform::wake_signal
