#pragma once
// The fatal signals: INT, TERM, HUP, QUIT, SEGV, ABRT, BUS and FPE. Before the program dies
// of one, what it changed outside itself is put back: the user's terminal, the serial
// devices' settings, a scratch file half written. One line on stderr then names the program
// and the signal (platform/notices.h), and it dies of the same signal, so that its exit
// status is 128 + the signal.
//
// The handler may run on any thread at any moment, so it makes only async-signal-safe
// calls, and the pieces tell it beforehand what to undo: each takes a slot (bytes to write
// to a descriptor, terminal settings to put back on one, a file to remove) and releases it
// once it has undone the change the ordinary way. The handler undoes the slots in use latest
// first.
//
// On Windows the fatal signals are SIGINT, SIGTERM, SIGSEGV, SIGABRT and SIGFPE, and the
// console's control events (Ctrl+C, Ctrl+Break, the window closed, logoff, shutdown); the
// program then ends with the status Windows gives it. There are no terminal settings to put
// back there (restore_on_signal is Linux's); the console puts back its own modes.
#include <string_view>

// <termios.h>, where it exists.
struct termios;

namespace platform::fatal_signals {

using Slot = int;
constexpr Slot kNoSlot = -1;

// Catches every fatal signal the program was not started with ignored (a signal ignored
// under nohup stays ignored), and ignores SIGXFSZ: a write beyond the host's file-size limit
// is then a failed write. Once per program; later calls do nothing.
void install();

// Each returns kNoSlot when no slot is free or the text does not fit one; the change is
// then undone only on the ordinary ways out.
Slot write_on_signal(int fd, std::string_view bytes);
// `release_exclusive`: the descriptor was made exclusive (TIOCEXCL), which would outlive
// the program on a device that someone else keeps open.
Slot restore_on_signal(int fd, const termios& settings, bool release_exclusive);
Slot remove_on_signal(std::string_view path);
// The change has been undone: the slot is free again. kNoSlot is ignored.
void release(Slot slot);

}  // namespace platform::fatal_signals
