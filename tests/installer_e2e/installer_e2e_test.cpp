// The installation disk as a user meets it: the real INSTALL.EXE of <build>/disk, drives A and
// C on scratch folders. In a real window under Xvfb (keys sent with xdotool), started from a
// terminal of 80 x 24 or from none at all; on SDL's dummy video driver; and without a display,
// from a terminal and from none. The configurator it installs is then started against the ECU
// simulator. The Windows build's disk runs under Wine in a real window too, installing into
// the Wine prefix's own drive C:.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "detached_child.h"
#include "e2e/ecu_sim_child.h"
#include "e2e/files.h"
#include "e2e/terminal_session.h"
#include "scratch/folder.h"
#include "wine_prefix.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

constexpr const char* kPathLines = "\r\nSET PATH=%PATH%;C:\\ZEL;\r\n";

// Drive A: a copy of the disk, every file write-protected; drive C: an empty folder.
class Drives {
 public:
  // A copy of `disk`, the Linux build's unless another is named.
  explicit Drives(const fs::path& disk = ZEL_DISK) {
    fs::copy(disk, a(), fs::copy_options::recursive);
    for (const auto& entry : fs::recursive_directory_iterator(a()))
      if (entry.is_regular_file())
        fs::permissions(entry.path(),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    fs::create_directory(c());
  }

  fs::path a() const { return root_ / "a"; }
  fs::path c() const { return root_ / "c"; }
  fs::path root() const { return root_; }

  // INSTALL.EXE started from the disk in a terminal of `rows` rows, as a user would, with
  // `display` naming the display.
  TerminalOptions installer(std::map<std::string, std::string> display, unsigned short rows = 25) const {
    TerminalOptions options;
    options.child.rows = rows;
    options.child.program = a() / "INSTALL.EXE";
    options.child.working_directory = a();
    options.child.environment = std::move(display);
    options.child.environment["ZEL_DRIVE_A"] = a();
    options.child.environment["ZEL_DRIVE_C"] = c();
    options.default_timeout = 30s;
    return options;
  }

  // INSTALL.EXE started from the disk with no terminal, as a desktop launcher does.
  std::unique_ptr<installer_e2e::DetachedChild> detached_installer(
      std::map<std::string, std::string> display) const {
    display["ZEL_DRIVE_A"] = a();
    display["ZEL_DRIVE_C"] = c();
    return std::make_unique<installer_e2e::DetachedChild>(a() / "INSTALL.EXE", a(), display, root());
  }

  // Waits until the chosen program is in place, then presses `key` until the final screen
  // takes it: keys that come while the files are still being copied are discarded. `Child` is
  // a TerminalSession or a DetachedChild.
  template <typename Child, typename Press>
  std::optional<ChildEnd> finish(Child& child, const fs::path& program, Press press) const {
    fs::path installed = c() / "ZEL" / "SOLKA.EXE";
    if (!child.wait_until(
            [&] { return fs::exists(installed) && fs::file_size(installed) == fs::file_size(program); }, 30s))
      return std::nullopt;
    for (int attempt = 0; attempt < 30; ++attempt) {
      press();
      if (std::optional<ChildEnd> end = child.wait_for_end(1s)) return end;
    }
    return std::nullopt;
  }

  void expect_installed(const std::string& program) const {
    fs::path installed = c() / "ZEL" / "SOLKA.EXE";
    EXPECT_EQ(read_file(installed), read_file(a() / "file" / program));
    EXPECT_NE(fs::status(installed).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(read_file(c() / "ZEL" / "LEGGIMI.TXT"), read_file(a() / "file" / "LEGGIMI.TXT"));
    EXPECT_FALSE(fs::exists(c() / "ZEL" / program));
    EXPECT_EQ(read_file(c() / "AUTOEXEC.BAT"), kPathLines);
  }

 private:
  scratch::Folder folder_{"zel-installer-e2e"};
  fs::path root_ = folder_.path();
};

// The installer that reaches its screens has made no use of its terminal: no notice that the
// terminal is too small, no alternate screen, nothing drawn.
void expect_terminal_untouched(const TerminalSession& term) {
  EXPECT_FALSE(term.alternate_screen()) << term.dump();
  for (int row = 1; row <= term.rows(); ++row)
    EXPECT_EQ(term.row_text(row), std::string(static_cast<std::size_t>(term.columns()), ' ')) << term.dump();
}

TEST(InstallationDisk, FromAnEightyByTwentyFourTerminalTheScreensNeedNoTerminal) {
  Drives drives;
  TerminalSession term(drives.installer({{"SDL_VIDEODRIVER", "dummy"}}, 24));
  // The path lines are written once the graphics screen is up, just before the language screen.
  ASSERT_TRUE(term.wait_until([&] { return read_file(drives.c() / "AUTOEXEC.BAT") == kPathLines; }))
      << term.dump();
  term.pump();  // what the installer wrote before the file was seen
  expect_terminal_untouched(term);
  EXPECT_FALSE(term.child().poll_end()) << "the installer waits for its language";
}

TEST(InstallationDisk, WithoutADisplayOrATerminalTheNoticeGoesToStandardError) {
  Drives drives;
  auto installer =
      drives.detached_installer({{"SDL_VIDEODRIVER", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
  std::optional<ChildEnd> end = installer->wait_for_end(30s);
  ASSERT_TRUE(end) << installer->standard_error();
  EXPECT_TRUE(end->exited_with(1)) << *end;
  EXPECT_EQ(installer->standard_error(),
            "IT'S IMPOSSIBLE TO START THE GRAPHIC MODALITY\nPRESS ANY KEY TO CONTINUE\n");
  EXPECT_EQ(installer->standard_output(), "");
  EXPECT_FALSE(fs::exists(drives.c() / "AUTOEXEC.BAT"));
  EXPECT_FALSE(fs::exists(drives.c() / "ZEL"));
}

// No display named, or one named that nothing answers on (far above the numbers the tests'
// own X servers take): either way there is no window, so the text screen says so.
class WithoutADisplay : public testing::TestWithParam<const char*> {};

TEST_P(WithoutADisplay, TheTextScreenSaysGraphicsCannotStart) {
  Drives drives;
  TerminalSession term(
      drives.installer({{"SDL_VIDEODRIVER", ""}, {"DISPLAY", GetParam()}, {"WAYLAND_DISPLAY", ""}}));
  ASSERT_TRUE(term.wait_for_text("IT'S IMPOSSIBLE TO START THE GRAPHIC MODALITY")) << term.dump();
  EXPECT_EQ(term.find("IT'S IMPOSSIBLE TO START THE GRAPHIC MODALITY"), (Position{5, 12}));
  EXPECT_EQ(term.find("PRESS ANY KEY TO CONTINUE"), (Position{5, 14}));
  term.type("x");
  std::optional<ChildEnd> end = term.wait_for_end();
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->exited_with(1));
  EXPECT_FALSE(fs::exists(drives.c() / "AUTOEXEC.BAT"));
  EXPECT_FALSE(fs::exists(drives.c() / "ZEL"));
}

INSTANTIATE_TEST_SUITE_P(InstallationDisk, WithoutADisplay, testing::Values("", ":59999"));

// ---- a real window under Xvfb ----------------------------------------------------------

bool on_path(const char* program) {
  std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// The text of every sanitizer report file in `folder` whose name starts with `prefix`.
std::string sanitizer_reports(const fs::path& folder, const std::string& prefix) {
  std::string reports;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind(prefix, 0) != 0) continue;
    reports += read_file(entry.path());
  }
  return reports;
}

std::optional<std::string> output_of(const std::string& command) {
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string text;
  char chunk[256];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, got);
  if (::pclose(pipe) != 0) return std::nullopt;
  return text;
}

// An X server of its own, on the display number it chose and reported. It never resets: by
// default a server resets when its last client leaves and drops every connection still being
// set up, so an xdotool look that ends just as the installer connects would leave the
// installer without its display (alive, and never showing a window).
class VirtualX {
 public:
  VirtualX() {
    int report[2];
    if (pipe(report) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(report[0]);
      std::string fd = std::to_string(report[1]);
      int null = ::open("/dev/null", O_WRONLY);
      dup2(null, STDERR_FILENO);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(report[1]);
    pollfd wait{report[0], POLLIN, 0};
    std::string number;
    char c;
    while (poll(&wait, 1, 20'000) == 1 && read(report[0], &c, 1) == 1 && c != '\n') number += c;
    close(report[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~VirtualX() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  VirtualX(const VirtualX&) = delete;
  VirtualX& operator=(const VirtualX&) = delete;
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// An X server of its own with xdotool to find the installer's window and type into it.
class Desktop {
 public:
  const std::string& display() const { return x_.display(); }

  // The variables of a run on this desktop. The X11 and D-Bus libraries that SDL loads for a
  // window keep memory to the end, which a sanitizer build would report as our leak; the
  // headless run keeps the leak check. ThreadSanitizer: the software GL driver's own threads are
  // not ours (see the suppressions); its reports go to a file, shown when the installer fails,
  // rather than over the terminal's screen.
  std::map<std::string, std::string> environment(const Drives& drives) const {
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const char* thread_sanitizer = std::getenv("TSAN_OPTIONS");
    return {{"SDL_VIDEODRIVER", ""},
            {"WAYLAND_DISPLAY", ""},
            {"DISPLAY", display()},
            {"ASAN_OPTIONS", std::string(sanitizer ? sanitizer : "").append(":detect_leaks=0")},
            {"TSAN_OPTIONS", std::string(thread_sanitizer ? thread_sanitizer : "")
                                 .append(":suppressions=" ZEL_MESA_SUPPRESSIONS ":log_path=")
                                 .append((drives.root() / "tsan").string())}};
  }

  // One look for the installer's window; true once it has been found.
  bool window_found() {
    // SDL names the window's class after the program.
    std::optional<std::string> found =
        output_of(xdotool() + "search --onlyvisible --classname '^INSTALL\\.EXE$'");
    if (found && !found->empty()) window_ = found->substr(0, found->find('\n'));
    return !window_.empty();
  }
  std::optional<std::string> geometry() const {
    return output_of(xdotool() + "getwindowgeometry " + window_);
  }
  bool type(const std::string& keys) const {
    return output_of(xdotool() + "windowfocus --sync " + window_ + " key " + keys).has_value();
  }

 private:
  std::string xdotool() const { return "DISPLAY=" + display() + " xdotool "; }
  VirtualX x_;
  std::string window_;
};

// A window opens in a few seconds; a sanitizer build on a loaded two-core machine, with the GL
// driver drawing in software, has taken more than half a minute.
constexpr auto kWindowTimeout = 120s;

TEST(InstallationDisk, InstallsThroughARealWindowFromAnEightyByTwentyFourTerminal) {
  if (!on_path("Xvfb") || !on_path("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  Desktop desktop;
  ASSERT_FALSE(desktop.display().empty()) << "Xvfb did not report its display";
  Drives drives;
  TerminalSession term(drives.installer(desktop.environment(drives), 24));
  ASSERT_TRUE(term.wait_until([&] { return desktop.window_found(); }, kWindowTimeout))
      << "no window; terminal:\n"
      << term.dump();
  std::optional<std::string> geometry = desktop.geometry();
  ASSERT_TRUE(geometry);
  EXPECT_NE(geometry->find("Geometry: 640x480"), std::string::npos) << *geometry;
  expect_terminal_untouched(term);

  ASSERT_TRUE(desktop.type("4 Up 3"));
  std::optional<ChildEnd> end =
      drives.finish(term, drives.a() / "file" / "SOLKA_PL.EXE", [&] { desktop.type("Return"); });
  ASSERT_TRUE(end) << term.dump();
  EXPECT_TRUE(end->exited_with(0)) << "status " << end->code << "\n"
                                   << term.dump() << sanitizer_reports(drives.root(), "tsan");
  drives.expect_installed("SOLKA_PL.EXE");
  expect_terminal_untouched(term);

  // The installed program connects to the ECU and shows the Polish main menu.
  e2e::EcuSimChild ecu(ZEL_ECU_SIM, {});
  ASSERT_FALSE(ecu.pty_path().empty()) << ecu.errors();
  TerminalOptions options;
  options.child.program = drives.c() / "ZEL" / "SOLKA.EXE";
  options.child.working_directory = drives.c() / "ZEL";
  options.child.environment = {{"ZEL_COM1", ecu.pty_path()}, {"ZEL_COM2", ""}, {"ZEL_DRIVE_C", drives.c()}};
  options.default_timeout = 20s;
  TerminalSession solka(options);
  ASSERT_TRUE(solka.wait_for_text("OBSLUGA PROGRAMU ZEL")) << solka.dump();
  ASSERT_TRUE(solka.wait_for_text("Q - WYJSCIE")) << solka.dump();
  solka.type("q");
  std::optional<ChildEnd> solka_end = solka.wait_for_end();
  ASSERT_TRUE(solka_end);
  EXPECT_TRUE(solka_end->exited_with(0));
}

TEST(InstallationDisk, InstallsThroughARealWindowWithNoTerminal) {
  if (!on_path("Xvfb") || !on_path("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  Desktop desktop;
  ASSERT_FALSE(desktop.display().empty()) << "Xvfb did not report its display";
  Drives drives;
  auto installer = drives.detached_installer(desktop.environment(drives));
  ASSERT_TRUE(installer->wait_until([&] { return desktop.window_found(); }, kWindowTimeout))
      << "no window; stderr:\n"
      << installer->standard_error();
  ASSERT_TRUE(desktop.type("2"));
  std::optional<ChildEnd> end =
      drives.finish(*installer, drives.a() / "file" / "SOLKA_IN.EXE", [&] { desktop.type("Return"); });
  ASSERT_TRUE(end) << installer->standard_error();
  EXPECT_TRUE(end->exited_with(0)) << *end << "\n"
                                   << installer->standard_error() << sanitizer_reports(drives.root(), "tsan");
  drives.expect_installed("SOLKA_IN.EXE");
  // Nothing meant for a terminal went anywhere.
  EXPECT_EQ(installer->standard_output(), "");
  EXPECT_EQ(installer->standard_error().find('\x1b'), std::string::npos) << installer->standard_error();
}

// The Windows build's disk under Wine: INSTALL.EXE's text console in the terminal, its GDI
// window on the X server, drive A: the folder that holds it and drive C: the prefix's own (no
// ZEL_DRIVE_A, no ZEL_DRIVE_C). Keys go to the window.
TEST(WineInstallationDisk, InstallsIntoThePrefixsDriveCThroughAWindowUnderXvfb) {
  std::optional<wine_e2e::WinePrefix> peer_prefix = wine_e2e::WinePrefix::from_environment();
  if (!peer_prefix)
    GTEST_SKIP() << "no Windows build named (ZEL_WINDOWS_BIN, ZEL_WINE_RUN, ZEL_WINE_PEER_PREFIX)";
  if (!on_path("Xvfb") || !on_path("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  // The console programs' prefix may still have their Wine server, which has no display.
  const std::optional<wine_e2e::WinePrefix> prefix = peer_prefix->beside("window");
  VirtualX x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not report its display";
  Drives drives(prefix->windows_bin().parent_path() / "disk");
  const fs::path c = prefix->prefix() / "drive_c";
  // What an earlier run installed there goes first.
  fs::remove_all(c / "ZEL");
  fs::remove(c / "AUTOEXEC.BAT");

  TerminalOptions options;
  // No ZEL_DRIVE_A either: A: is the folder that holds INSTALL.EXE.
  options.child = prefix->program_at(drives.a() / "INSTALL.EXE", {}, {{"ZEL_WINE_DISPLAY", x.display()}});
  options.child.working_directory = drives.a();
  options.default_timeout = 60s;
  TerminalSession term(options);
  std::string xdotool = "DISPLAY=" + x.display() + " xdotool ";

  std::string window;
  ASSERT_TRUE(term.wait_until(
      [&] {
        std::optional<std::string> found =
            output_of(xdotool + "search --onlyvisible --name '^VGA 640 x 480$'");
        if (found && !found->empty()) window = found->substr(0, found->find('\n'));
        return !window.empty();
      },
      120s))
      << "no window; terminal:\n"
      << term.dump();
  std::optional<std::string> geometry = output_of(xdotool + "getwindowgeometry " + window);
  ASSERT_TRUE(geometry);
  EXPECT_NE(geometry->find("Geometry: 640x480"), std::string::npos) << *geometry;

  // An extended key first, which the language screen refuses, then English.
  ASSERT_TRUE(output_of(xdotool + "key --window " + window + " Up 2 2>/dev/null"));
  const fs::path installed = c / "ZEL" / "SOLKA.EXE";
  const fs::path english = drives.a() / "file" / "SOLKA_IN.EXE";
  ASSERT_TRUE(term.wait_until([&] {
    return fs::exists(installed) && fs::file_size(installed) == fs::file_size(english);
  })) << term.dump();
  std::optional<ChildEnd> end;
  for (int attempt = 0; attempt < 30 && !end; ++attempt) {
    output_of(xdotool + "key --window " + window + " Return 2>/dev/null");
    end = term.wait_for_end(1s);
  }
  ASSERT_TRUE(end) << term.dump();
  EXPECT_TRUE(end->exited_with(0)) << "status " << end->code << "\n" << term.dump();
  EXPECT_EQ(read_file(installed), read_file(english));
  EXPECT_EQ(read_file(c / "ZEL" / "LEGGIMI.TXT"), read_file(drives.a() / "file" / "LEGGIMI.TXT"));
  EXPECT_EQ(read_file(c / "AUTOEXEC.BAT"), kPathLines);
}

}  // namespace
