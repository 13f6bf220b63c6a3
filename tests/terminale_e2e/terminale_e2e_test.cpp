// The English configurator against ecu-sim as a user's terminal treats it: the window resized
// while the program waits in the main menu, the live view and the vehicle menu, and a flood of
// keys.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "e2e/ecu_sim_child.h"
#include "e2e/terminal_session.h"

namespace {

using namespace std::chrono_literals;

const char* const kSmallNotice = "Terminal too small: 80 x 25 needed, now 70 x 20.";

// The configurator connected to the simulated ECU, in its main menu.
class ConfiguratorOnATerminal : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(term_.wait_until(
        [&] { return term_.find("SELF-LEARNING FEEDBACK Z.E.L.") && term_.find("Q. QUIT"); }, 20s))
        << term_.dump();
    menu_ = term_.dump();
  }

  static e2e::TerminalOptions options(e2e::EcuSimChild& ecu) {
    e2e::TerminalOptions options;
    options.child.program = ZEL_CONFIGURATOR;
    options.child.environment = {{"ZEL_COM1", ecu.pty_path()}, {"ZEL_COM2", ""}};
    return options;
  }

  // Holds the program still (returns once it has stopped), and lets it go on.
  void stop() {
    term_.child().send_signal(SIGSTOP);
    int status = 0;
    waitpid(term_.child().pid(), &status, WUNTRACED);
  }
  void resume() { term_.child().send_signal(SIGCONT); }

  bool shows_the_menu() {
    return term_.wait_until([&] { return term_.dump() == menu_; }, 5s);
  }

  e2e::EcuSimChild ecu_{ZEL_ECU_SIM, {"--paced", "--trace"}};
  e2e::TerminalSession term_{options(ecu_)};
  std::string menu_;  // the main menu as the terminal first showed it
};

TEST_F(ConfiguratorOnATerminal, AResizeInTheMainMenuShowsTheNoticeAtOnceAndThenTheWholeMenu) {
  term_.resize(20, 70);
  EXPECT_TRUE(term_.wait_for_text(kSmallNotice, 5s)) << term_.dump();
  term_.resize(25, 80);
  EXPECT_TRUE(shows_the_menu()) << term_.dump();

  // Shrunk and grown back before the program could look: the terminal lost part of what it
  // showed although the size is the same again.
  stop();
  term_.resize(20, 70);
  term_.resize(25, 80);
  resume();
  EXPECT_TRUE(shows_the_menu()) << term_.dump();
}

TEST_F(ConfiguratorOnATerminal, TheMenuLeftToWhileTheTerminalIsSmallIsShownWholeWhenItGrows) {
  term_.type("1");
  ASSERT_TRUE(term_.wait_for_text("PARAMETERS SHOW", 10s)) << term_.dump();
  ASSERT_TRUE(
      term_.wait_until([&] { return term_.text_at(46, 7, 14).find(" RPM") != std::string::npos; }, 10s))
      << term_.dump();
  term_.resize(20, 70);
  ASSERT_TRUE(term_.wait_for_text(kSmallNotice, 5s)) << term_.dump();
  // Back to the main menu with a key typed before the terminal grows again. A key read while
  // the notice stands is refused, so the program is held still until both the key and the
  // new size are there: it then takes the key and leaves the view it was showing behind the
  // notice.
  stop();
  term_.type("x");
  term_.resize(25, 80);
  resume();
  EXPECT_TRUE(shows_the_menu()) << term_.dump();
}

// Keys typed while the notice hides the screen would act on a screen the user cannot see:
// they are refused with the bell. The notice is broken into lines that fit the terminal.
TEST_F(ConfiguratorOnATerminal, KeysTypedWhileTheTerminalIsTooSmallAreRefusedWithTheBell) {
  term_.type("2");
  ASSERT_TRUE(term_.wait_for_text("VEHICLE CONFIGURATION MENU", 10s)) << term_.dump();
  ASSERT_TRUE(term_.wait_for_text("<SPACE BAR>", 10s)) << term_.dump();
  const std::string vehicle_menu = term_.dump();
  const std::string frames_before = ecu_.errors();
  term_.resize(10, 40);
  ASSERT_TRUE(term_.wait_until(
      [&] {
        return term_.text_at(1, 1, 40) == "Terminal too small: 80 x 25 needed, now " &&
               term_.text_at(1, 2, 8) == "40 x 10.";
      },
      5s))
      << term_.dump();
  const int bells = term_.bells();
  // ENTER on the ignition type, the second choice, ENTER: the type would be written.
  term_.type("\r\x1b[B\r");
  EXPECT_TRUE(term_.wait_until([&] { return term_.bells() >= bells + 3; }, 5s)) << term_.bells() - bells;
  term_.resize(25, 80);
  EXPECT_TRUE(term_.wait_until([&] { return term_.dump() == vehicle_menu; }, 5s)) << term_.dump();
  // A key the menu answers with a frame shows that the program has taken every key before it.
  term_.type(" ");
  ASSERT_TRUE(term_.wait_for_text("PARAMETERS SHOW", 10s)) << term_.dump();
  const std::string frames = ecu_.errors().substr(frames_before.size());
  EXPECT_EQ(frames.find("write"), std::string::npos) << frames;
}

TEST_F(ConfiguratorOnATerminal, AFloodOfKeysIsCutToTheKeyboardBufferSoThatQuitEndsSoon) {
  // 2000 keys no menu item answers: 1600 letters of one tone (50 ms) each and 400 up arrows
  // of two, two minutes of tones if every key were kept.
  std::string flood;
  for (int i = 0; i < 400; ++i) flood += "zzzz\x1b[A";
  term_.type(flood);
  // The user presses "q" until the program ends; a key typed while the buffer is full is lost.
  auto deadline = std::chrono::steady_clock::now() + 20s;
  std::optional<e2e::ChildEnd> end;
  while (!end && std::chrono::steady_clock::now() < deadline) {
    term_.type("q");
    end = term_.wait_for_end(200ms);
  }
  ASSERT_TRUE(end) << "still running 20 s after the flood\n" << term_.dump();
  EXPECT_TRUE(end->exited_with(0)) << end->code;
}

}  // namespace
