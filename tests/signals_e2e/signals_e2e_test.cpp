// The English configurator against ecu-sim, ended by each fatal signal a user or the system
// sends (INT, TERM, HUP, QUIT) in each place it can be: the port search, the main menu, the
// live view, a transaction the ECU leaves unanswered, and a save whose reads the ECU makes
// slow. Every time the program dies of the signal it was sent, the terminal is given back
// (no raw mode, the cursor shown, colours and attributes reset), the serial device has its
// settings from before and is no longer exclusive, one line on the terminal names the program
// and the signal, and the folder of the configuration files
// holds just what it held: the old file whole, no new file, no scratch file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "e2e/ecu_sim_child.h"
#include "e2e/files.h"
#include "e2e/terminal_session.h"
#include "scratch/folder.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e;

enum class Place { port_search, main_menu, live_view, transaction, save };

struct Case {
  int signal;
  Place place;
};

std::string place_name(Place place) {
  switch (place) {
    case Place::port_search:
      return "PortSearch";
    case Place::main_menu:
      return "MainMenu";
    case Place::live_view:
      return "LiveView";
    case Place::transaction:
      return "Transaction";
    case Place::save:
      return "Save";
  }
  return "";
}

std::string case_name(const Case& c) {
  return std::string("SIG") + ::sigabbrev_np(c.signal) + "In" + place_name(c.place);
}
std::string test_name(const ::testing::TestParamInfo<Case>& info) { return case_name(info.param); }
void PrintTo(const Case& c, std::ostream* out) { *out << case_name(c); }

// The first and last address of the settings block a save reads.
constexpr const char* kFirstBlockRead = "read data 162";
constexpr const char* kLastBlockRead = "read data 220";
constexpr std::size_t kFileSize = 61;

// The serial device as the configurator leaves it, read on the device's own side.
struct DeviceState {
  termios settings{};
  bool exclusive = true;
};

std::optional<DeviceState> device_state(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  DeviceState state;
  int exclusive = 1;
  bool ok = ::tcgetattr(fd, &state.settings) == 0 && ::ioctl(fd, TIOCGEXCL, &exclusive) == 0;
  state.exclusive = exclusive != 0;
  ::close(fd);
  if (!ok) return std::nullopt;
  return state;
}

void expect_same_settings(const termios& before, const termios& after) {
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof before.c_cc), 0) << "control characters";
  EXPECT_EQ(cfgetispeed(&after), cfgetispeed(&before));
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
}

class SignalsE2e : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // SIGQUIT dumps core by default: none is wanted in the build tree.
    rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    for (const char* folder : {"a", "c", "work"}) fs::create_directory(tmp_ / folder);
    old_content_.assign(kFileSize - 2, 'o');
    old_content_ += "\n\n";
    std::ofstream(tmp_ / "work" / "OLD.ZEL", std::ios::binary) << old_content_;
  }

  std::vector<std::string> simulator_arguments(Place place) const {
    std::vector<std::string> arguments{"--trace-file", trace().string()};
    if (place == Place::port_search) {
      // The probes of the port search go unanswered: the configurator asks again and again,
      // for seconds.
      std::string numbers;
      for (int n = 1; n <= 40; ++n) {
        if (!numbers.empty()) numbers += ',';
        numbers += std::to_string(n);
      }
      arguments.push_back("--fault");
      arguments.push_back(numbers.insert(0, "silent@"));
    }
    if (place == Place::transaction) {
      // No settings read is answered, however often the connection before the menu had to
      // ask: the vehicle settings menu's first read is asked again and again, for seconds.
      arguments.insert(arguments.end(), {"--fault", "silent=1#4"});
    }
    if (place == Place::save) {
      // Each reply comes late, yet in time: the 59 reads of a save take seconds.
      arguments.insert(arguments.end(), {"--paced", "--reaction-us", "20000"});
    }
    return arguments;
  }

  TerminalOptions configurator(const std::string& device) const {
    TerminalOptions options;
    options.child.program = ZEL_CONFIGURATOR;
    options.child.working_directory = tmp_ / "work";
    options.child.environment = {{"ZEL_COM1", device},
                                 {"ZEL_COM2", ""},
                                 {"ZEL_DRIVE_A", (tmp_ / "a").string()},
                                 {"ZEL_DRIVE_C", (tmp_ / "c").string()}};
    options.default_timeout = 20s;
    return options;
  }

  fs::path trace() const { return tmp_ / "trace.log"; }
  std::string frames() const { return read_file(trace()); }
  // The ECU has had bytes of the search's probes: a whole request, or a frame it dropped when a
  // loaded host spaced the probe's two bytes further apart than it waits.
  bool probed() const {
    const std::string seen = frames();
    return count_of(seen, "PC>ECU") + count_of(seen, "DROP") > 0;
  }

  // Takes the configurator from its start to `place`, and returns once it is there.
  void go_to(TerminalSession& term, Place place) {
    if (place == Place::port_search) {
      // The search polls the port with the interrupt flag held, for up to half a minute.
      ASSERT_TRUE(term.wait_for_text("Connection  ...  please wait ...")) << term.dump();
      ASSERT_TRUE(term.wait_until([&] { return probed(); })) << frames();
      return;
    }
    ASSERT_TRUE(term.wait_for_text("Q. QUIT")) << term.dump();
    switch (place) {
      case Place::port_search:
      case Place::main_menu:
        return;
      case Place::live_view:
        term.type("1");
        ASSERT_TRUE(term.wait_for_text("PARAMETERS SHOW")) << term.dump();
        ASSERT_TRUE(term.wait_for_text("ACTUATOR POSITION")) << term.dump();
        return;
      case Place::transaction:
        term.type("2");
        ASSERT_TRUE(term.wait_until([&] { return frames().find("no reply (silent)") != std::string::npos; }))
            << frames();
        ASSERT_FALSE(term.find("TIMEOUT ERROR")) << term.dump();
        return;
      case Place::save:
        start_save(term);
        ASSERT_TRUE(term.wait_until([&] { return frames().find(kFirstBlockRead) != std::string::npos; }))
            << frames() << term.dump();
        return;
    }
  }

  // Into file management, then the save under a new name (SIGINT, SIGHUP) or over the old
  // file (SIGTERM, SIGQUIT), so that both kinds of save meet a signal.
  void start_save(TerminalSession& term) {
    // Item 3 of the reduced menu, 4 of the full one: the digit before the item's text.
    std::optional<Position> item = term.find("FILE MANAGEMENT");
    ASSERT_TRUE(item) << term.dump();
    term.type(term.text_at(item->column - 3, item->row, 1));
    ASSERT_TRUE(term.wait_for_text("1. SAVE CONFIGURATION FILE")) << term.dump();
    term.type("1");
    ASSERT_TRUE(term.wait_for_text("INSERT THE NEW FILE NAME: ")) << term.dump();
    bool over_the_old_file = GetParam().signal == SIGTERM || GetParam().signal == SIGQUIT;
    term.type(over_the_old_file ? "old\r" : "new\r");
    if (over_the_old_file) {
      ASSERT_TRUE(term.wait_for_text("FILE EXIST, OVERWRITE: [Y/N]")) << term.dump();
      term.type("y");
    }
  }

  scratch::Folder scratch_{"zel-signals-e2e"};
  fs::path tmp_ = scratch_.path();
  std::string old_content_;
};

TEST_P(SignalsE2e, TheProgramDiesOfTheSignalAndLeavesTerminalDeviceAndFilesAsTheyWere) {
  const Case c = GetParam();
  EcuSimChild ecu(ZEL_ECU_SIM, simulator_arguments(c.place));
  ASSERT_FALSE(ecu.pty_path().empty()) << ecu.errors();
  const std::optional<DeviceState> before = device_state(ecu.pty_path());
  ASSERT_TRUE(before);
  ASSERT_FALSE(before->exclusive);

  TerminalSession term(configurator(ecu.pty_path()));
  go_to(term, c.place);
  if (HasFatalFailure()) return;
  term.child().send_signal(c.signal);
  std::optional<ChildEnd> end = term.wait_for_end();
  ASSERT_TRUE(end) << "still running after the signal\n" << term.dump();
  EXPECT_TRUE(end->killed_by(c.signal)) << *end;

  // The terminal.
  EXPECT_FALSE(term.alternate_screen());
  EXPECT_TRUE(term.cursor_visible());
  std::optional<termios> terminal = term.child().slave_settings();
  ASSERT_TRUE(terminal);
  EXPECT_TRUE((terminal->c_lflag & ECHO) && (terminal->c_lflag & ICANON)) << "the terminal is cooked again";
  Cell pen = term.pen();
  EXPECT_EQ(pen.foreground, kDefaultColour);
  EXPECT_EQ(pen.background, kDefaultColour);
  EXPECT_FALSE(pen.bold);
  EXPECT_FALSE(pen.reverse);
  // Then one line on the terminal given back says why the program ended.
  const std::string why = std::string("configurator_in: ended by signal SIG") + ::sigabbrev_np(c.signal);
  EXPECT_TRUE(term.wait_for_text(why)) << term.dump();

  // The serial device.
  const std::optional<DeviceState> after = device_state(ecu.pty_path());
  ASSERT_TRUE(after);
  expect_same_settings(before->settings, after->settings);
  EXPECT_FALSE(after->exclusive) << "the device is free for the next program";

  // The files.
  if (c.place == Place::save) {
    EXPECT_EQ(frames().find(kLastBlockRead), std::string::npos) << "the signal came after the reads\n"
                                                                << frames();
  }
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(tmp_ / "work"))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, std::set<std::string>{"OLD.ZEL"});
  EXPECT_EQ(read_file(tmp_ / "work" / "OLD.ZEL"), old_content_);
}

std::vector<Case> every_case() {
  std::vector<Case> cases;
  for (Place place :
       {Place::port_search, Place::main_menu, Place::live_view, Place::transaction, Place::save})
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) cases.push_back({signal, place});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EverySignalInEveryPlace, SignalsE2e, ::testing::ValuesIn(every_case()), test_name);

}  // namespace
