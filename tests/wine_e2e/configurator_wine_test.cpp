// The English configurator of the Windows build under Wine against ecu-sim on a pty (the
// prefix maps COM1 to it), beside the Linux build in the same scenario: the main menu, the live
// view, a vehicle setting changed, the settings saved to a file and loaded back, quit. Both
// show the same screens, text and colours, at every step, and ask the ECU the same requests
// in the same order.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/ecu_sim_child.h"
#include "e2e/files.h"
#include "e2e/terminal_session.h"
#include "scratch/folder.h"
#include "wine_prefix.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A screen as text and colours, one line a row: the characters, then for each cell its
// foreground, background and boldness. The Linux console leaves a black background to the
// terminal's default, Wine's console asks for black: the default background counts as black,
// the default foreground as light grey (the DOS screen's own colours).
//
// `labels_only`, for the live view: its values move with the engine model's time, so a row
// with a value is taken up to its "=" (the label, text and colours), and a row without one
// (frames, bars) as text alone, since a bar's colours are its value.
std::string screen_of(const e2e::TerminalSession& term, bool labels_only = false) {
  std::ostringstream out;
  for (int row = 1; row <= 25; ++row) {
    std::string text = term.row_text(row);
    int columns = 80;
    if (labels_only) {
      if (auto equals = term.find_in_row(row, "=")) {
        columns = *equals;
        text = term.text_at(1, row, columns);
      } else {
        columns = 0;
      }
    }
    out << text << " |";
    for (int column = 1; column <= columns; ++column) {
      e2e::Cell cell = term.cell(column, row);
      // A blank shows no foreground.
      int foreground = cell.ch == U' ' ? 0 : cell.foreground == e2e::kDefaultColour ? 7 : cell.foreground;
      int background = cell.background == e2e::kDefaultColour ? 0 : cell.background;
      out << ' ' << foreground << '/' << background << (cell.bold ? "b" : "");
    }
    out << '\n';
  }
  return out.str();
}

// The rows of two screens (screen_of) that differ, each as the Linux build and the Windows build
// show it.
std::string rows_that_differ(const std::string& linux_screen, const std::string& windows_screen) {
  std::istringstream a(linux_screen), b(windows_screen);
  std::ostringstream out;
  std::string row_a, row_b;
  for (int row = 1; std::getline(a, row_a) && std::getline(b, row_b); ++row)
    if (row_a != row_b) out << "row " << row << "\n  Linux:   " << row_a << "\n  Windows: " << row_b << '\n';
  return out.str();
}

// Where two lists of requests part, for a failure message.
std::string first_difference(const std::vector<std::string>& linux_requests,
                             const std::vector<std::string>& windows_requests) {
  std::size_t i = 0;
  while (i < linux_requests.size() && i < windows_requests.size() && linux_requests[i] == windows_requests[i])
    ++i;
  std::string out = "from request " + std::to_string(i) + " on:\n";
  for (const auto& [build, list] :
       {std::pair{"Linux", &linux_requests}, std::pair{"Windows", &windows_requests}}) {
    out += std::string(build) + ":\n";
    for (std::size_t k = i; k < list->size() && k < i + 6; ++k) out += "  " + (*list)[k] + "\n";
  }
  return out;
}

// The requests in ecu-sim's trace, without their times. The live view's cycle (the live frame,
// then a setting read) runs as often as its time allowed and may end between the two: the
// whole view counts as one "(live view)".
std::vector<std::string> requests_in(const fs::path& trace) {
  std::istringstream lines(e2e::read_file(trace));
  std::vector<std::string> requests;
  bool after_live_frame = false;
  for (std::string line; std::getline(lines, line);) {
    auto at = line.find("PC>ECU");
    if (at == std::string::npos) continue;
    std::string request = line.substr(at);
    const bool live_frame = request.find("live frame") != std::string::npos;
    const bool in_live_view =
        live_frame || (after_live_frame && request.find("read setting 2 ") != std::string::npos);
    after_live_frame = live_frame;
    if (!in_live_view) {
      requests.push_back(request);
    } else if (requests.empty() || requests.back() != "(live view)") {
      requests.push_back("(live view)");
    }
  }
  return requests;
}

struct Session {
  std::vector<std::string> screens;  // at each step
  std::vector<std::string> requests;
  std::string saved_file;
  std::optional<e2e::ChildEnd> end;
  std::string failure;  // empty when every step was reached
};

std::string value_at(const e2e::TerminalSession& term, int line) {
  std::string text = term.text_at(58, 5 + line, 20);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The scenario, on a configurator that `configurator` starts in `work` (drive C:) against the
// ECU behind `ecu`. With `expected` (another build's screens), each screen is taken once it is
// the expected one, or when it has not become it within the time-out: a console that draws a
// screen in more than one update is not caught half-way.
Session scenario(const e2e::ChildSpec& configurator, e2e::EcuSimChild& ecu, const fs::path& trace,
                 const fs::path& work, const std::vector<std::string>& expected = {}) {
  Session run;
  e2e::TerminalOptions options;
  options.child = configurator;
  options.child.working_directory = work;
  options.default_timeout = 20s;
  e2e::TerminalSession term(options);
  auto step = [&](bool reached, const char* what) {
    if (!reached && run.failure.empty()) run.failure = std::string(what) + " not reached:\n" + term.dump();
    return reached;
  };
  auto take = [&](bool mask_digits = false) {
    const std::size_t i = run.screens.size();
    if (i < expected.size())
      term.wait_until([&] { return screen_of(term, mask_digits) == expected[i]; }, 10s);
    run.screens.push_back(screen_of(term, mask_digits));
  };
  auto main_menu = [&] { return term.find("Q. QUIT") && term.find("3. FILE MANAGEMENT"); };

  if (!step(term.wait_until(main_menu, 60s), "the main menu")) return run;
  take();

  // Each screen is taken once its last part is drawn: the screens draw their values as their
  // transactions end.
  term.type("1");
  auto live_view = [&] {
    return !term.find("Q. QUIT") && term.row_text(7).find(" RPM") != std::string::npos &&
           term.row_text(17).find("DEFAULT POSITION") != std::string::npos &&
           term.row_text(17).find_first_of("0123456789") != std::string::npos &&
           term.row_text(21).find("TPS") != std::string::npos;
  };
  if (!step(term.wait_until(live_view), "the live view")) return run;
  take(true);
  term.type("x");
  if (!step(term.wait_until(main_menu), "the main menu after the live view")) return run;

  term.type("2");
  auto vehicle_settings = [&](const char* cylinders) {
    return value_at(term, 0) == cylinders && value_at(term, 12) == "2000 RPM" &&
           value_at(term, 16) == "0.2 V" && term.find("ERASING EEPROM") &&
           term.find("PRESS <ESC> FOR QUIT") && !term.find("POSSIBLE CHOICE");
  };
  if (!step(term.wait_until([&] { return vehicle_settings("4 CYLINDERS"); }), "the vehicle settings"))
    return run;
  take();
  term.press(e2e::Key::Enter);
  if (!step(term.wait_for_text("POSSIBLE CHOICE"), "the choice of cylinders")) return run;
  for (int k = 0; k < 3; ++k) term.press(e2e::Key::Down);
  if (!step(term.wait_until([&] { return term.text_at(7, 11, 3) == "-->"; }), "8 cylinders chosen"))
    return run;
  take();
  term.press(e2e::Key::Enter);
  if (!step(term.wait_until([&] { return vehicle_settings("8 CYLINDERS"); }), "8 cylinders set")) return run;
  take();
  term.press(e2e::Key::Escape);
  if (!step(term.wait_until(main_menu), "the main menu after the settings")) return run;

  term.type("3");
  auto file_menu = [&] {
    return term.find("1. SAVE CONFIGURATION FILE") && term.find("2. LOAD CONFIGURATION FILE") &&
           !term.find("FILE LIST FROM DIRECTORY") && !term.find("INSERT THE NEW FILE NAME");
  };
  if (!step(term.wait_until(file_menu), "the file menu")) return run;
  take();
  term.type("1");
  if (!step(term.wait_for_text("INSERT THE NEW FILE NAME: "), "the file name")) return run;
  term.type("prova\r");
  if (!step(term.wait_until(file_menu), "the file menu after saving")) return run;
  take();
  term.type("2");
  if (!step(term.wait_for_text("FILE LIST FROM DIRECTORY") && term.wait_for_text("PROVA.ZEL"),
            "the file list"))
    return run;
  take();
  term.press(e2e::Key::Enter);
  if (!step(term.wait_until(file_menu), "the file menu after loading")) return run;
  take();
  term.press(e2e::Key::Escape);
  if (!step(term.wait_until(main_menu), "the main menu at the end")) return run;
  term.type("q");
  run.end = term.wait_for_end(20s);
  step(run.end.has_value(), "the program's end");

  ecu.stop();  // the trace is complete once the simulator has ended
  run.requests = requests_in(trace);
  if (fs::exists(work / "prova.zel")) run.saved_file = e2e::read_file(work / "prova.zel");
  if (fs::exists(work / "PROVA.ZEL")) run.saved_file = e2e::read_file(work / "PROVA.ZEL");
  return run;
}

// A Linux path as Wine's drive Z: names it.
std::string on_drive_z(const fs::path& path) {
  std::string name = "Z:" + path.string();
  for (char& c : name)
    if (c == '/') c = '\\';
  return name;
}

TEST(WineConfigurator, TheWindowsBuildShowsTheSameScreensAndAsksTheSameRequestsAsTheLinuxBuild) {
  std::optional<wine_e2e::WinePrefix> prefix = wine_e2e::WinePrefix::from_environment();
  if (!prefix) GTEST_SKIP() << "no Windows build named (ZEL_WINDOWS_BIN, ZEL_WINE_RUN, ZEL_WINE_PEER_PREFIX)";
  const scratch::Folder folder("zel-wine-configurator");

  Session runs[2];
  for (int windows = 0; windows < 2; ++windows) {
    const fs::path work = folder.path() / (windows ? "windows" : "linux");
    fs::create_directories(work);
    const fs::path trace = work.parent_path() / (windows ? "windows.trace" : "linux.trace");
    std::vector<std::string> ecu_arguments = {"--paced", "--trace-file", trace.string()};
    if (windows) {
      fs::remove(prefix->com1_link());
      ecu_arguments.insert(ecu_arguments.end(), {"--link", prefix->com1_link().string()});
    }
    e2e::EcuSimChild ecu(ZEL_ECU_SIM, ecu_arguments);
    ASSERT_FALSE(ecu.pty_path().empty()) << ecu.errors();
    e2e::ChildSpec configurator;
    if (windows) {
      configurator = prefix->program("configurator_in.exe", {}, {{"ZEL_DRIVE_C", on_drive_z(work)}});
    } else {
      configurator.program = ZEL_CONFIGURATOR_IN;
      configurator.environment = {
          {"ZEL_COM1", ecu.pty_path()}, {"ZEL_COM2", "/nonexistent/b"}, {"ZEL_DRIVE_C", work}};
    }
    runs[windows] =
        scenario(configurator, ecu, trace, work, windows ? runs[0].screens : std::vector<std::string>{});
    ASSERT_EQ(runs[windows].failure, "") << (windows ? "Windows build" : "Linux build");
  }
  const Session& linux_run = runs[0];
  const Session& windows_run = runs[1];

  ASSERT_TRUE(windows_run.end);
  EXPECT_TRUE(windows_run.end->exited_with(0)) << *windows_run.end;
  ASSERT_EQ(windows_run.screens.size(), linux_run.screens.size());
  for (std::size_t i = 0; i < linux_run.screens.size(); ++i)
    EXPECT_EQ(windows_run.screens[i], linux_run.screens[i])
        << "screen " << i << ":\n"
        << rows_that_differ(linux_run.screens[i], windows_run.screens[i]);
  EXPECT_EQ(windows_run.requests, linux_run.requests)
      << first_difference(linux_run.requests, windows_run.requests);
  // The same settings block in the file, but for the full-power threshold in use, which the
  // simulated engine rewrites as it runs.
  constexpr std::size_t kThresholdInUse = 197 - 162;
  ASSERT_FALSE(linux_run.saved_file.empty());
  ASSERT_EQ(windows_run.saved_file.size(), linux_run.saved_file.size());
  for (std::size_t i = 0; i < linux_run.saved_file.size(); ++i)
    if (i != kThresholdInUse) {
      EXPECT_EQ(windows_run.saved_file[i], linux_run.saved_file[i]) << "byte " << i;
    }
}

}  // namespace
