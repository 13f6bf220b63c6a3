#pragma once
// How the programs end. Every exit path (normal end, exit status 1, a fatal signal) runs
// the cleanups registered by the platform pieces in reverse order, so that the terminal
// and the serial port are always left clean.
#include <functional>
#include <stdexcept>

namespace platform {

// Registers a cleanup to run once at program end. Returns an id for remove_cleanup.
int add_cleanup(std::function<void()> cleanup);
void remove_cleanup(int id);
// Runs the registered cleanups now (latest first) and forgets them.
void run_cleanups();

// Ends the program with `status` after the cleanups. Tests install an ending that throws
// ProgramEnded instead, so that a test can assert on the status.
[[noreturn]] void end_program(int status);

struct ProgramEnded : std::runtime_error {
  explicit ProgramEnded(int s) : std::runtime_error("program ended"), status(s) {}
  int status;
};
using Ending = void (*)(int status);   // must not return
void set_ending(Ending ending);        // nullptr: std::exit
void throw_program_ended(int status);  // an Ending for tests

}  // namespace platform
