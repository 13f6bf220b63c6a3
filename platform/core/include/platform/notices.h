#pragma once
// The texts the platform itself shows or prints: the notice on a terminal too small, the
// refusal to start without a terminal, the ports and files it cannot use, the end by a fatal
// signal. A program hands them in its own language at start, before it starts any platform
// piece (set_notices); until then, and for programs that hand none, they are English.
//
// Each text is a printf format whose conversions are fixed by its comment below; a text
// handed in must keep them, in the same order.
#include <string>

namespace platform {

struct Notices {
  // On the terminal while it is smaller than the screen: the columns and rows needed, then
  // those it has (%d %d %d %d).
  const char* terminal_too_small;
  // On stderr when standard input or output is not a terminal: the program's name (%s).
  const char* not_a_terminal;
  // On stderr when curses refuses the terminal: the terminal type (%s).
  const char* cannot_use_terminal;
  // Stands for the terminal type when TERM is not set.
  const char* terminal_type_not_set;
  // On stderr after the terminal is given back from a fatal signal: the program's name and
  // the signal's name (%s %s). Only %s is filled in there.
  const char* ended_by_signal;
  // At a failed end, for a port with no device: the port, then why (%s %s).
  const char* port_not_available;
  // The why for a device that is a file, a folder, a FIFO, a socket (%s: the path).
  const char* not_a_serial_port;
  // At an end without a connection, what a port's device sent back (%s: the port): nothing,
  // only the bytes it was sent, or other bytes (%s, then %lu: how many).
  const char* port_saw_nothing;
  const char* port_saw_echo;
  const char* port_saw_noise;
  // ZEL_TRACE that cannot be opened: the path and why (%s %s).
  const char* trace_not_opened;
  // ZEL_LOG that cannot be opened, or whose writing failed: the path and why (%s %s).
  const char* log_not_opened;
  const char* log_write_failed;
};

// The texts in use.
const Notices& notices();
// Hands in the program's texts; `texts` must outlive the program (a signal handler reads it).
void set_notices(const Notices& texts);

// A notice filled in, however long (a path may be).
std::string format_notice(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
