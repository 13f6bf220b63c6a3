#pragma once
// The console on the user's terminal, for the programs.
//
// start_terminal_console() is called once at the start of main, before anything is drawn.
// It takes over the terminal (alternate screen, raw keys, no echo), makes the terminal the
// active console and speaker, and arranges that the terminal is restored on every way out:
// platform::end_program (a cleanup), a return from main or exit (atexit), and the fatal
// signals (platform/fatal_signals.h), after which the program dies of the same signal (exit
// status 128 + signal). A second call does nothing.
//
// The 80 x 25 screen sits at the top left of the terminal. While the terminal is smaller,
// a notice takes its place, broken into lines that fit the terminal, and a key typed meanwhile
// is refused with the bell (it would act on a screen the user cannot see); the screen comes
// back once the terminal is resized.
// Drawing reaches the terminal at the program's wait points (getch, kbhit, delay), one
// update for all that changed since the last one. A resize is taken at once wherever the
// program waits, in a key read or a delay too, and the whole screen is then drawn again from
// the text screen: the terminal may have lost what it showed, even at the same size. Each
// tone rings the terminal's bell once.
//
// Like the PC's keyboard buffer, the console holds at most 15 keys (an extended key is one);
// a key typed while it is full is lost.
//
// When the terminal cannot be set up (no terminal type, unknown type) the reason goes to
// stderr and the program ends with status 1. When the terminal hangs up while the program
// waits for a key, the program ends through platform::end_program(1).
namespace platform {
void start_terminal_console();

// For a program that can only run on a terminal, first thing in main: when standard input or
// output is not a terminal (a file, a pipe, /dev/null), says so in one line on stderr and ends
// the program with status 1, before anything else (screen, serial ports) is touched.
void require_terminal();
}  // namespace platform
