// The English configurator on a linked device path, as on an adapter's node: the ECU behind it
// goes away (ecu-sim stopped, its link removed) while the program is in the main menu, the live
// view or the settings menu. The program keeps running without spinning, shows the time-out
// screen when a transaction meets the silence, and once an ECU is back under the same path
// (ecu-sim started again on the link) the next transaction works, without a restart; the
// program then quits cleanly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/ecu_sim_child.h"
#include "e2e/files.h"
#include "e2e/terminal_session.h"
#include "scratch/folder.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e;

enum class Place { main_menu, live_view, settings_menu };

std::string test_name(const ::testing::TestParamInfo<Place>& info) {
  switch (info.param) {
    case Place::main_menu:
      return "MainMenu";
    case Place::live_view:
      return "LiveView";
    case Place::settings_menu:
      return "SettingsMenu";
  }
  return "";
}

int requests_in(const fs::path& trace) { return count_of(read_file(trace), "PC>ECU"); }

// CPU seconds a process has spent, user and system, from /proc.
double cpu_seconds_of(pid_t pid) {
  const std::string text = read_file("/proc/" + std::to_string(pid) + "/stat");
  // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 1; i <= 13 && fields >> field; ++i)
    if (i >= 12) ticks += std::stod(field);
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

bool exclusive(const std::string& device) {
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return true;
  int held = 1;
  ::ioctl(fd, TIOCGEXCL, &held);
  ::close(fd);
  return held != 0;
}

class VanishingDeviceE2e : public ::testing::TestWithParam<Place> {
 protected:
  void SetUp() override { fs::create_directory(tmp_ / "work"); }

  fs::path link() const { return tmp_ / "com1"; }
  fs::path trace(int ecu) const { return tmp_ / ("trace" + std::to_string(ecu) + ".log"); }

  std::unique_ptr<EcuSimChild> plug_in(int ecu) const {
    return std::make_unique<EcuSimChild>(
        ZEL_ECU_SIM,
        std::vector<std::string>{"--link", link().string(), "--trace-file", trace(ecu).string()});
  }

  TerminalOptions configurator() const {
    TerminalOptions options;
    options.child.program = ZEL_CONFIGURATOR;
    options.child.working_directory = tmp_ / "work";
    options.child.environment = {{"ZEL_COM1", link().string()}, {"ZEL_COM2", ""}};
    options.default_timeout = 20s;
    return options;
  }

  static bool in_main_menu(const TerminalSession& term) {
    return term.find("Q. QUIT") && term.find("PARAMETERS SHOW") && !term.find("TIMEOUT ERROR");
  }
  static bool in_settings_menu(const TerminalSession& term) {
    return term.find("IGNITION TYPE") && term.find("ERASING EEPROM") && !term.find("TIMEOUT ERROR");
  }
  static bool live_values_shown(const TerminalSession& term) {
    return term.find("ACTUATOR POSITION") && term.text_at(46, 7, 14).find(" RPM") != std::string::npos;
  }

  scratch::Folder scratch_{"zel-vanishing-e2e"};
  fs::path tmp_ = scratch_.path();
};

TEST_P(VanishingDeviceE2e, TheProgramWaitsOutTheMissingDeviceAndWorksAgainWhenItIsBack) {
  const Place place = GetParam();
  std::unique_ptr<EcuSimChild> ecu = plug_in(1);
  ASSERT_FALSE(ecu->pty_path().empty()) << ecu->errors();
  TerminalSession term(configurator());
  ASSERT_TRUE(term.wait_until([&] { return in_main_menu(term); })) << term.dump();
  if (place == Place::live_view) {
    term.type("1");
    ASSERT_TRUE(term.wait_until([&] { return live_values_shown(term); })) << term.dump();
  }
  if (place == Place::settings_menu) {
    term.type("2");
    ASSERT_TRUE(term.wait_until([&] { return in_settings_menu(term); })) << term.dump();
  }

  // Pulled out: the ECU ends and its node goes.
  ASSERT_TRUE(ecu->stop()) << "ecu-sim did not end";
  ecu.reset();
  ASSERT_FALSE(fs::exists(fs::symlink_status(link())));

  if (place == Place::live_view) {
    // The view's own request loop gives up silently after its time-outs and goes back to the
    // main menu; the time-out screen comes first when the silence met the setting read of a
    // frame.
    ASSERT_TRUE(term.wait_until([&] { return in_main_menu(term) || term.find("TIMEOUT ERROR"); }))
        << term.dump();
    if (term.find("TIMEOUT ERROR")) {
      term.type("x");
      ASSERT_TRUE(term.wait_until([&] { return in_main_menu(term); })) << term.dump();
    }
  }
  if (place == Place::settings_menu) {
    // A new RPM signal type, for the ECU that is no longer there.
    term.press(Key::Down);
    term.press(Key::Enter);
    ASSERT_TRUE(term.wait_for_text("SMALL SIGNAL")) << term.dump();
    term.press(Key::Enter);
    ASSERT_TRUE(term.wait_for_text("TIMEOUT ERROR")) << term.dump();
    // The screen comes top to bottom: its last line may follow the title a moment later.
    EXPECT_TRUE(term.wait_for_text("Press any key to continue")) << term.dump();
  }
  // A second of the program with no device, waiting for a key: it must be asleep, not
  // spinning on the dead line.
  const double cpu_before = cpu_seconds_of(term.child().pid());
  term.wait_until([] { return false; }, 1s);
  EXPECT_LT(cpu_seconds_of(term.child().pid()) - cpu_before, 0.3) << "the program spins without its device";
  EXPECT_FALSE(term.child().poll_end()) << term.dump();

  // Plugged in again, under the same name: the program finds it by itself.
  ecu = plug_in(2);
  ASSERT_FALSE(ecu->pty_path().empty()) << ecu->errors();
  if (place == Place::settings_menu) term.type("x");  // the key the time-out screen asks for
  ASSERT_TRUE(term.wait_until([&] { return in_main_menu(term) || in_settings_menu(term); })) << term.dump();
  term.type(in_main_menu(term) ? "1" : " ");
  ASSERT_TRUE(term.wait_until([&] { return live_values_shown(term) && requests_in(trace(2)) >= 2; }))
      << term.dump() << read_file(trace(2));
  EXPECT_FALSE(term.find("TIMEOUT ERROR")) << term.dump();

  // And a clean quit.
  term.type("x");
  ASSERT_TRUE(term.wait_until([&] { return in_main_menu(term) || in_settings_menu(term); })) << term.dump();
  if (in_settings_menu(term)) {
    term.press(Key::Escape);
    ASSERT_TRUE(term.wait_until([&] { return in_main_menu(term); })) << term.dump();
  }
  term.type("q");
  std::optional<ChildEnd> end = term.wait_for_end();
  ASSERT_TRUE(end) << term.dump();
  EXPECT_TRUE(end->exited_with(0)) << *end;
  EXPECT_NE(read_file(trace(2)).find("disconnect"), std::string::npos) << read_file(trace(2));
  EXPECT_FALSE(term.alternate_screen());
  std::optional<termios> terminal = term.child().slave_settings();
  ASSERT_TRUE(terminal);
  EXPECT_TRUE((terminal->c_lflag & ECHO) && (terminal->c_lflag & ICANON)) << "the terminal is cooked again";
  EXPECT_FALSE(exclusive(ecu->pty_path())) << "the device is free for the next program";
}

INSTANTIATE_TEST_SUITE_P(EveryPlace, VanishingDeviceE2e,
                         ::testing::Values(Place::main_menu, Place::live_view, Place::settings_menu),
                         test_name);

}  // namespace
