// The simulator launcher on small shell programs that behave as ecu-sim does, or fails to.
#include "e2e/ecu_sim_child.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "scratch/folder.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

EcuSimChild shell(const std::string& script) { return EcuSimChild("/bin/sh", {"-c", script}); }

}  // namespace

TEST(EcuSimChild, ThePathIsTheFirstLineAndTheRestIsItsOutput) {
  // After `-c script`, sh takes the next arguments as $0 and $1, so "one two" shows that the whole
  // list arrives in order.
  EcuSimChild sim("/bin/sh", {"-c", "echo /dev/pts/77; echo \"$0 $1\"; echo oops >&2; exit 3", "one", "two"});
  EXPECT_EQ(sim.pty_path(), "/dev/pts/77");
  // Waiting for the end first means both streams are complete when they are compared.
  EXPECT_EQ(sim.wait_for_end(), ChildEnd::exit_status(3));
  EXPECT_EQ(sim.output(), "one two\n");
  EXPECT_EQ(sim.errors(), "oops\n");
  EXPECT_EQ(sim.pty_path(), "/dev/pts/77") << "taken once, kept";
}

TEST(EcuSimChild, WithoutAPathTheWaitEndsAtTheDeadlineOrWithTheProgram) {
  // `exec` puts sleep in the shell's own process, so the SIGKILL below hits it directly and no
  // grandchild is left holding the pipes.
  EcuSimChild silent = shell("printf 'no newline'; exec sleep 30");
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(silent.pty_path(200ms), "");
  EXPECT_GE(std::chrono::steady_clock::now() - before, 200ms);
  // An empty result means still running; the timed-out wait leaves the child in place for stop().
  EXPECT_EQ(silent.wait_for_end(50ms), std::nullopt);
  EXPECT_EQ(silent.stop(SIGKILL), ChildEnd::killed(SIGKILL));
  EXPECT_EQ(silent.output(), "no newline") << "a partial line is left to the output";

  EcuSimChild refused = shell("echo 'cannot link' >&2; exit 1");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(refused.pty_path(), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "its end ends the wait";
  EXPECT_EQ(refused.wait_for_end(), ChildEnd::exit_status(1));
  EXPECT_EQ(refused.errors(), "cannot link\n");
  EXPECT_EQ(refused.output(), "");

  EcuSimChild missing("/nonexistent/ecu-sim", {});
  EXPECT_EQ(missing.pty_path(), "");
  // A program that cannot be started shows up as exit status 127, the shell's code for a command
  // not found, and not as a failed construction.
  EXPECT_EQ(missing.wait_for_end(), ChildEnd::exit_status(127));
}

TEST(EcuSimChild, MuchOutputOnEitherStreamNeverBlocksTheProgram) {
  // A megabyte on stderr before the path, a megabyte on stdout after it: more than a pipe holds.
  EcuSimChild sim = shell(
      "head -c 1048576 /dev/zero | tr '\\0' e >&2; echo /dev/pts/5; head -c 1048576 /dev/zero | tr '\\0' o");
  // The path comes only after the full megabyte on stderr, so waiting for it must drain stderr
  // too; otherwise the child would block on a full pipe and never print it.
  EXPECT_EQ(sim.pty_path(), "/dev/pts/5");
  EXPECT_EQ(sim.wait_for_end(), ChildEnd::exit_status(0));
  EXPECT_EQ(sim.errors(), std::string(1 << 20, 'e'));
  EXPECT_EQ(sim.output(), std::string(1 << 20, 'o'));
}

TEST(EcuSimChild, GoingOutOfScopeStopsTheSimulatorWithSigterm) {
  const scratch::Folder folder("zel-ecu-sim-child");
  const std::filesystem::path dir = folder.path();
  const std::filesystem::path note = dir / "note";
  pid_t pid = -1;
  {
    // The sleep runs in the background because a shell holds a trap back until its foreground
    // command ends, whereas `wait` is interrupted at once. The trap then kills the sleep, which
    // would otherwise outlive the shell.
    EcuSimChild sim = shell("trap 'echo TERM > " + note.string() + "; kill $!; exit 0' TERM; " +
                            "echo /dev/pts/9; sleep 30 & wait");
    // The path is printed after the trap is set, so once it has been read SIGTERM cannot arrive
    // too early.
    ASSERT_EQ(sim.pty_path(), "/dev/pts/9");
    pid = sim.pid();
  }
  std::ifstream in(note);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "TERM\n");
  // Signal 0 only tests whether the pid exists, and a zombie still counts as existing.
  EXPECT_NE(::kill(pid, 0), 0) << "reaped, not left a zombie";
}
