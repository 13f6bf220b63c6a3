#pragma once
// The text console of a program that shows its screens elsewhere (the installer, in its
// graphics window), so that it starts from a terminal of any size, or from none at all (a file
// manager, a desktop launcher: standard input is no terminal).
//
// use_terminal_on_demand() is called once at the start of main, in place of
// start_terminal_console(). Drawing on the text screen stays in memory and the user's terminal
// is left as it is until the program first waits for a key of the text console (getch). Then,
// when standard input and output are both a terminal, the terminal console starts
// (terminal_console.h) with the text screen as it stands, and the key comes from it; without a
// terminal no key can ever come: every line of the text screen that holds anything goes to
// stderr, and the program ends with status 1. Until the terminal is taken, a look for a key
// (kbhit) finds none, and each tone rings the bell of the terminal on standard output, when
// there is one.
namespace platform {
void use_terminal_on_demand();
}
