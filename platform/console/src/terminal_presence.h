#pragma once
// Whether the program has the user's terminal (on Windows, a console), and its bell. The host's
// own calls: require_terminal.cpp on Linux, require_console_windows.cpp on Windows.
namespace platform {

// Standard input and output are both the terminal.
bool on_terminal();
// Rings the bell of the terminal on standard output, when there is one.
void ring_terminal_bell();

}  // namespace platform
