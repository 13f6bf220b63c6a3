// The English configurator against ecu-sim on a pseudo-terminal: connection, main menu,
// quitting with the disconnection, a reply an earlier session left on the line, and the two
// start-up failures with their exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "configurator/impostazioni_build.h"
#include "e2e/ecu_sim_child.h"
#include "e2e/terminal_session.h"
#include "harness/foreign_code.h"
#include "scratch/folder.h"

using namespace e2e;

namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TerminalOptions configurator(const std::string& com1) {
  TerminalOptions options;
  options.child.program = ZEL_CONFIGURATOR;
  options.child.environment = {{"ZEL_COM1", com1}, {"ZEL_COM2", "/nonexistent/zel-com2"}};
  options.default_timeout = 20s;
  return options;
}

// A serial line on which nothing ever answers: the master side of a pty the test holds open.
class SilentLine {
 public:
  SilentLine() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("pty");
    slave_ = ptsname(master_);
  }
  ~SilentLine() { close(master_); }
  SilentLine(const SilentLine&) = delete;
  SilentLine& operator=(const SilentLine&) = delete;
  const std::string& slave() const { return slave_; }

 private:
  int master_ = -1;
  std::string slave_;
};

// The main menu's items as this build shows them: the reduced menu of three, or the full one
// of four with the software configuration.
std::vector<std::string> main_menu_items() {
  if (impostazioni_build::ridotto != 0)
    return {" 1. PARAMETERS SHOW", " 2. CONFIGURATION MENU", " 3. FILE MANAGEMENT"};
  return {" 1. PARAMETERS SHOW", " 2. CONFIGURATION MENU", " 3. SOFTWARE CONFIGURATION MENU",
          " 4. FILE MANAGEMENT"};
}

void expect_terminal_given_back(TerminalSession& term) {
  EXPECT_FALSE(term.alternate_screen());
  EXPECT_TRUE(term.cursor_visible());
  auto settings = term.child().slave_settings();
  ASSERT_TRUE(settings);
  EXPECT_TRUE((settings->c_lflag & ECHO) && (settings->c_lflag & ICANON));
}

TEST(Configurator, ConnectsShowsTheMainMenuAndQuitsWithTheDisconnection) {
  scratch::Folder dir("zel-solka-e2e");
  std::filesystem::path trace = dir.path() / "trace.log";
  EcuSimChild ecu(ZEL_ECU_SIM,
                  {"--trace-file", trace.string(), "--eeprom", (dir.path() / "eeprom.txt").string()});
  ASSERT_FALSE(ecu.pty_path().empty()) << ecu.errors();
  TerminalSession term(configurator(ecu.pty_path()));
  ASSERT_TRUE(term.wait_for_text("SELF-LEARNING FEEDBACK Z.E.L.")) << term.dump();
  ASSERT_TRUE(term.wait_for_text("Q. QUIT")) << term.dump();
  EXPECT_EQ(term.find("SELF-LEARNING FEEDBACK Z.E.L."), (Position{26, 3}));
  const std::vector<std::string> items = main_menu_items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(term.text_at(10, 8 + 2 * static_cast<int>(i), static_cast<int>(items[i].size())), items[i]);
  }
  if (items.size() < 4) {
    EXPECT_EQ(term.text_at(2, 14, 20), std::string(20, ' '));
  }
  EXPECT_EQ(term.cell(26, 3).foreground, 9);  // light red: DOS 12
  EXPECT_FALSE(term.cursor_visible());

  term.type("q");
  auto end = term.wait_for_end();
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->exited_with(0));
  expect_terminal_given_back(term);
  EXPECT_FALSE(term.find("not available")) << "COM2 was not needed\n" << term.dump();
  std::string frames = read_file(trace);
  EXPECT_NE(frames.find("identify"), std::string::npos) << frames;
  EXPECT_NE(frames.find("PC>ECU  9 9"), std::string::npos) << frames;
}

// An earlier session that ended without reading its last reply: the live frame it asked for
// waits on the simulator's line, whose own end of the pty keeps it there.
void leave_a_reply_on_the_line(const std::string& pty) {
  int fd = open(pty.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << pty;
  const std::uint8_t live_frame_request[] = {11, 11};
  ASSERT_EQ(write(fd, live_frame_request, sizeof live_frame_request), 2);
  int waiting = 0;
  for (int slice = 0; slice < 500 && waiting < 10; ++slice) {
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, 10);
    ioctl(fd, FIONREAD, &waiting);
  }
  close(fd);
  ASSERT_EQ(waiting, 10) << "the whole live frame is waiting on the line";
}

TEST(Configurator, AReplyLeftOnTheLineByAnEarlierSessionIsNotTakenForTheAnswer) {
  EcuSimChild ecu(ZEL_ECU_SIM, {});
  ASSERT_FALSE(ecu.pty_path().empty()) << ecu.errors();
  leave_a_reply_on_the_line(ecu.pty_path());
  TerminalSession term(configurator(ecu.pty_path()));
  ASSERT_TRUE(term.wait_until([&] { return term.find("Q. QUIT") || term.find("CONNECTION "); }))
      << term.dump();
  EXPECT_TRUE(term.find("Q. QUIT")) << term.dump();
  term.type("q");
  auto end = term.wait_for_end();
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->exited_with(0));
}

TEST(Configurator, ARefusedIdentificationEndsWithItsMessageAndStatusOne) {
  EcuSimChild ecu(ZEL_ECU_SIM, {"--customer", std::to_string(harness::foreign_customer_code())});
  ASSERT_FALSE(ecu.pty_path().empty()) << ecu.errors();
  TerminalSession term(configurator(ecu.pty_path()));
  ASSERT_TRUE(term.wait_for_text("CONNECTION ERROR !")) << term.dump();
  // The two lines may reach the terminal in separate writes: wait for the second too.
  ASSERT_TRUE(term.wait_for_text("Press any key to continue")) << term.dump();
  EXPECT_EQ(term.find("CONNECTION ERROR !"), (Position{12, 12}));
  EXPECT_EQ(term.find("Press any key to continue"), (Position{12, 14}));
  term.type(" ");
  auto end = term.wait_for_end();
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->exited_with(1));
  expect_terminal_given_back(term);
  // After the end: which ECU answered, with its code and this build's.
  const std::string told = "COM1: an ECU with customer code " +
                           std::to_string(harness::foreign_customer_code()) + ", not this program's (" +
                           std::to_string(impostazioni_build::cliente) + ")";
  EXPECT_TRUE(term.wait_for_text(told)) << term.dump();
}

TEST(Configurator, TheConnectionMessageIsShownWhileThePortsAreSearched) {
  SilentLine line;
  TerminalSession term(configurator(line.slave()));
  // The search of a silent line lasts 24 to 32 seconds; the message is there long before.
  ASSERT_TRUE(term.wait_for_text("Connection  ...  please wait ...", 5s)) << term.dump();
  EXPECT_EQ(term.find("Connection  ...  please wait ..."), (Position{14, 12}));
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_FALSE(term.child().poll_end());
}

// The search of a line on which nothing answers takes half a minute; then, after the end,
// the port is told as silent.
TEST(Configurator, ASilentLineIsToldAsSuchAfterTheEnd) {
  SilentLine line;
  TerminalSession term(configurator(line.slave()));
  ASSERT_TRUE(term.wait_for_text("CONNECTION IMPOSSIBLE ...", 60s)) << term.dump();
  term.type("x");
  auto end = term.wait_for_end();
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->exited_with(1));
  EXPECT_TRUE(term.wait_for_text("COM1: no reply, the device sent nothing")) << term.dump();
  EXPECT_TRUE(term.find("COM2 not available: /nonexistent/zel-com2")) << term.dump();
}

TEST(Configurator, WithoutASerialDeviceTheConnectionIsImpossible) {
  TerminalSession term(configurator("/nonexistent/zel-com1"));
  ASSERT_TRUE(term.wait_for_text("CONNECTION IMPOSSIBLE ...")) << term.dump();
  term.type("x");
  auto end = term.wait_for_end();
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->exited_with(1));
  expect_terminal_given_back(term);
  // No ECU was found: why each port could not be used is the last thing on the terminal.
  for (const char* reason : {"COM1 not available: /nonexistent/zel-com1: No such file or directory",
                             "COM2 not available: /nonexistent/zel-com2: No such file or directory"})
    EXPECT_TRUE(term.find(reason)) << reason << "\n" << term.dump();
}

}  // namespace
