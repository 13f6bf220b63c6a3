// zel-configurator as a technician uses it: its own options, a configurator on the port named
// in the language asked for, a bad port ending on the configurator's own notice, and an
// offline session whose save gives back the settings file it was started with.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/ecu_sim_child.h"
#include "e2e/files.h"
#include "e2e/terminal_session.h"
#include "scratch/folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::TerminalSession;

class LauncherE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"a", "c", "work"}) fs::create_directory(tmp_ / folder);
  }

  // The launcher in a terminal of its own, started in `work`, with drives A: and C: in the
  // scratch folder.
  std::unique_ptr<TerminalSession> launcher(const std::vector<std::string>& arguments) {
    e2e::TerminalOptions options;
    options.child.program = ZEL_LAUNCHER;
    options.child.arguments = arguments;
    options.child.working_directory = tmp_ / "work";
    options.child.environment = {{"ZEL_DRIVE_A", (tmp_ / "a").string()},
                                 {"ZEL_DRIVE_C", (tmp_ / "c").string()}};
    options.default_timeout = 20s;
    return std::make_unique<TerminalSession>(options);
  }

  // What the terminal shows, its rows one after another: a line longer than a row reads whole.
  static std::string screen_text(const TerminalSession& term) {
    std::string text;
    for (int row = 1; row <= term.rows(); ++row) text += term.row_text(row);
    return text;
  }

  scratch::Folder scratch_{"zel-launcher-e2e"};
  fs::path tmp_ = scratch_.path();
};

TEST_F(LauncherE2e, ItsOwnOptionsEndAtOnceWithTheirStatus) {
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> shown;  // one of them
  } cases[] = {
      {{"--help"}, 0, {"--port /dev/ttyUSB0"}},
      {{"--version"}, 0, {"configurator_pl: /"}},
      {{"--list-ports"}, 0, {": this user may", "No serial device found"}},
      {{"--lang", "xx"}, 2, {"unknown language 'xx'"}},
      {{"--port"}, 2, {"--port needs a value"}},
      {{"--offline", "missing.zel"}, 1, {"missing.zel: No such file or directory"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    auto term = launcher(c.arguments);
    auto end = term->wait_for_end();
    ASSERT_TRUE(end) << term->dump();
    EXPECT_TRUE(end->exited_with(c.status)) << *end << "\n" << term->dump();
    const std::string screen = screen_text(*term);
    EXPECT_TRUE(std::any_of(c.shown.begin(), c.shown.end(), [&](auto& text) {
      return screen.find(text) != std::string::npos;
    })) << term->dump();
  }
}

TEST_F(LauncherE2e, ThePortAndLanguageNamedReachTheConfigurator) {
  e2e::EcuSimChild ecu(ZEL_ECU_SIM, {"--paced"});
  ASSERT_FALSE(ecu.pty_path().empty()) << ecu.errors();
  auto term = launcher({"--port", ecu.pty_path(), "--lang", "pl"});
  ASSERT_TRUE(term->wait_for_text("ZARZADZANIE KARTOTEKAMI")) << term->dump();
  term->type("q");
  auto end = term->wait_for_end();
  ASSERT_TRUE(end) << term->dump();
  EXPECT_TRUE(end->exited_with(0)) << *end;
  // The second port was left empty: nothing to report about it.
  EXPECT_FALSE(term->find("not available")) << term->dump();
}

TEST_F(LauncherE2e, ABadPortEndsWithTheConfiguratorsOwnNotice) {
  const fs::path file = tmp_ / "notes.txt";
  std::ofstream(file) << "not a port\n";
  const struct {
    fs::path port;
    const char* reason;
  } cases[] = {
      {file, "not a serial port"},
      {tmp_ / "missing" / "ttyUSB0", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.port.string());
    auto term = launcher({"--port", c.port.string()});
    ASSERT_TRUE(term->wait_for_text("CONNECTION IMPOSSIBLE ...")) << term->dump();
    term->type("x");
    auto end = term->wait_for_end();
    ASSERT_TRUE(end) << term->dump();
    EXPECT_TRUE(end->exited_with(1)) << *end;
    EXPECT_NE(screen_text(*term).find("COM1 not available: " + c.port.string() + ": " + c.reason),
              std::string::npos)
        << term->dump();
    EXPECT_FALSE(term->find("COM2 not available")) << term->dump();
  }
}

// Whether an ecu-sim started on `file` is still running.
bool simulator_running_on(const fs::path& file) {
  for (const fs::directory_entry& process : fs::directory_iterator("/proc")) {
    std::string command_line = e2e::read_file(process.path() / "cmdline");
    for (char& c : command_line)
      if (c == '\0') c = ' ';
    if (command_line.find("--zel " + file.string()) != std::string::npos) return true;
  }
  return false;
}

TEST_F(LauncherE2e, AnOfflineSessionSavesBackTheFileItWasStartedWith) {
  fs::create_directory(tmp_ / "cars");
  std::string car;
  for (int a = 162; a <= 220; ++a) car.push_back(static_cast<char>(a * 7 + 3));
  car += "\n\n";
  std::ofstream(tmp_ / "cars" / "CAR.ZEL", std::ios::binary) << car;

  // Named from the folder the launcher starts in: the configurator works in the file's folder.
  auto term = launcher({"--offline", "../cars/CAR.ZEL", "--lang", "in"});
  ASSERT_TRUE(term->wait_for_text("FILE MANAGEMENT")) << term->dump();
  std::optional<e2e::Position> item = term->find("FILE MANAGEMENT");
  ASSERT_TRUE(item);
  term->type(term->text_at(item->column - 3, item->row, 1));
  ASSERT_TRUE(term->wait_for_text("1. SAVE CONFIGURATION FILE")) << term->dump();
  term->type("1");
  ASSERT_TRUE(term->wait_for_text("INSERT THE NEW FILE NAME: ")) << term->dump();
  term->type("copy\r");
  ASSERT_TRUE(term->wait_until([&] {
    return !term->find("INSERT THE NEW FILE NAME") && term->find("1. SAVE CONFIGURATION FILE");
  })) << term->dump();
  term->press(e2e::Key::Escape);
  ASSERT_TRUE(term->wait_until([&] { return !term->find("1. SAVE CONFIGURATION FILE"); })) << term->dump();
  term->type("q");
  auto end = term->wait_for_end();
  ASSERT_TRUE(end) << term->dump();
  EXPECT_TRUE(end->exited_with(0)) << *end;

  EXPECT_EQ(e2e::read_file(tmp_ / "cars" / "copy.zel"), car);
  EXPECT_FALSE(fs::exists(tmp_ / "work" / "copy.zel"));
  EXPECT_EQ(e2e::read_file(tmp_ / "cars" / "CAR.ZEL"), car);
  EXPECT_FALSE(simulator_running_on(fs::weakly_canonical(tmp_ / "cars" / "CAR.ZEL")))
      << "the simulator outlived the configurator";
}

}  // namespace
