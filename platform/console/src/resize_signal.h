#pragma once
// Resizes of the terminal, learnt from SIGWINCH. The handler only notes the resize and makes
// a descriptor readable, so that a wait in poll beside the terminal ends at once; the console
// adopts the new size and repaints at its next look, in normal context.
//
// Installed before curses takes over the terminal, so that curses leaves SIGWINCH to us: its
// own handler would report a resize only as a key, which no wait but a key read would see.
namespace platform::resize_signal {

void install();
void remove();
// True once after one or more resizes. One atomic exchange: cheap enough for every kbhit.
bool take();
// Readable after a resize until clear_wake(); poll it beside the terminal.
int wake_fd();
void clear_wake();

}  // namespace platform::resize_signal
