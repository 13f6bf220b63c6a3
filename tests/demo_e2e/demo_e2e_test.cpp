// scripts/demo as a user runs it, ended by a signal sent to the demo alone: the configurator
// gives the terminal back, the simulator stops, and nothing the demo started outlives it.
// The demo runs in a copy of the tree whose programs are the build's own and whose set-up and
// build steps have nothing left to do, so the test builds nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/terminal_session.h"
#include "scratch/folder.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// The tree the demo sees: scripts/demo itself, a set-up and a cmake that find everything
// done, and build/bin with the programs of this build.
class DemoTree {
 public:
  DemoTree() {
    fs::create_directories(root_ / "scripts");
    fs::create_directories(root_ / "build" / "bin");
    fs::create_directories(root_ / "tools");
    fs::copy_file(ZEL_DEMO, demo());
    write_script(root_ / "scripts" / "setup", "#!/bin/sh\nexit 0\n");
    write_script(root_ / "tools" / "cmake", "#!/bin/sh\nexit 0\n");
    fs::create_symlink(ZEL_CONFIGURATOR, root_ / "build" / "bin" / "configurator_in");
    fs::create_symlink(ZEL_ECU_SIM, root_ / "build" / "bin" / "ecu-sim");
  }

  fs::path demo() const { return root_ / "scripts" / "demo"; }
  fs::path tools() const { return root_ / "tools"; }
  // The demo of this tree in a terminal, its stand-in tools first on the PATH.
  TerminalOptions terminal() const {
    TerminalOptions options;
    options.child.program = demo();
    options.child.environment = {{"PATH", tools().string() + ":" + std::getenv("PATH")}};
    options.default_timeout = 20s;
    return options;
  }

 private:
  static void write_script(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
    fs::permissions(path, fs::perms::owner_all);
  }
  scratch::Folder folder_{"zel-demo-e2e"};
  fs::path root_ = folder_.path();
};

// The processes of a session (the demo is the leader of its own), but for the leader.
std::vector<pid_t> members_of_session(pid_t session) {
  std::vector<pid_t> members;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid pgrp session ...: the command may hold blanks, so start after it.
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    std::string state;
    pid_t parent = 0, group = 0, sid = 0;
    fields >> state >> parent >> group >> sid;
    const pid_t pid = std::stoi(name);
    if (sid == session && pid != session && state != "Z") members.push_back(pid);
  }
  return members;
}

struct EndingSignal {
  int signal;
  int status;  // the demo's: the configurator's own, which it reports
};

TEST(Demo, ASignalToTheDemoEndsTheConfiguratorAndTheSimulatorAndGivesTheTerminalBack) {
  // SIGINT reaches the configurator as SIGTERM: a background child starts with it ignored.
  for (const EndingSignal c : {EndingSignal{SIGTERM, 128 + SIGTERM}, EndingSignal{SIGINT, 128 + SIGTERM},
                               EndingSignal{SIGHUP, 128 + SIGHUP}}) {
    SCOPED_TRACE(strsignal(c.signal));
    DemoTree tree;
    TerminalSession term(tree.terminal());
    ASSERT_TRUE(term.wait_for_text("Q. QUIT")) << term.dump();
    const pid_t demo = term.child().pid();
    ASSERT_EQ(members_of_session(demo).size(), 2u) << "the configurator and the simulator";

    term.child().send_signal(c.signal);
    auto end = term.wait_for_end();
    std::vector<pid_t> left = members_of_session(demo);
    for (pid_t pid : left) ::kill(pid, SIGKILL);  // so that a failure leaves nothing running
    ASSERT_TRUE(end) << term.dump();
    EXPECT_TRUE(end->exited_with(c.status)) << end->code;
    EXPECT_TRUE(left.empty()) << left.size() << " processes outlived the demo";
    EXPECT_FALSE(term.alternate_screen());
    EXPECT_TRUE(term.cursor_visible());
    auto settings = term.child().slave_settings();
    ASSERT_TRUE(settings);
    EXPECT_TRUE((settings->c_lflag & ECHO) && (settings->c_lflag & ICANON));
  }
}

TEST(Demo, HelpPrintsTheUsageLines) {
  std::FILE* out = ::popen(std::string(ZEL_DEMO).append(" --help").c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char chunk[256];
  while (std::size_t n = std::fread(chunk, 1, sizeof chunk, out)) text.append(chunk, n);
  EXPECT_EQ(::pclose(out), 0);
  EXPECT_TRUE(text.starts_with("Usage: scripts/demo [it|in|pl] [--full]\n")) << text;
  EXPECT_NE(text.find("--full      a build with the full main menu"), std::string::npos) << text;
  // What a newcomer needs: the way out, that Ctrl-C is none, the password, the simulator's end.
  for (const char* said :
       {"Q in the main menu\nquits", "Ctrl-C is a key to the configurator",
        "The software-configuration password", "The simulated ECU stops when the configurator ends"})
    EXPECT_NE(text.find(said), std::string::npos) << said << "\n" << text;
  EXPECT_EQ(text.find("set -"), std::string::npos) << text;
  // No comment marker of the script came along (the password itself may hold a '#').
  EXPECT_FALSE(text.starts_with('#')) << text;
  EXPECT_EQ(text.find("\n#"), std::string::npos) << text;
}

TEST(Demo, QuittingEndsTheSimulatorAndTheClosingLineSaysSo) {
  DemoTree tree;
  TerminalSession term(tree.terminal());
  ASSERT_TRUE(term.wait_for_text("Q. QUIT")) << term.dump();
  const pid_t demo = term.child().pid();
  term.type("q");
  auto end = term.wait_for_end();
  std::vector<pid_t> left = members_of_session(demo);
  for (pid_t pid : left) ::kill(pid, SIGKILL);
  ASSERT_TRUE(end) << term.dump();
  EXPECT_TRUE(end->exited_with(0)) << end->code;
  EXPECT_TRUE(left.empty()) << left.size() << " processes outlived the demo";
  // The banner is on the terminal again once the configurator has given it back, and the
  // closing line names no device of a simulator that is gone.
  EXPECT_TRUE(term.find("Ctrl-C is a key to the configurator, not a way out")) << term.dump();
  std::optional<Position> closing =
      term.find("demo: the configurator ended with status 0; the ECU simulator has stopped.");
  ASSERT_TRUE(closing) << term.dump();
  for (int row = closing->row; row <= term.rows(); ++row)
    EXPECT_EQ(term.row_text(row).find("/dev/pts/"), std::string::npos) << term.dump();
}

}  // namespace
