// A session run against stand-in configurator builds that write down what they were given:
// the build of the language, the variables set from the options, the exit status passed back,
// and the permission hint for a device this user may not open.
#include "launcher/session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "scratch/folder.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class LauncherSession : public ::testing::Test {
 protected:
  void SetUp() override {
    // Others may enter, for the case run as an unprivileged user.
    fs::permissions(scratch_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
    fs::create_directory(bin_);
  }

  // A stand-in for configurator_<language>: it writes its language, its folder and the
  // variables the launcher sets into the report (unless `silent`), then runs `then`.
  void stand_in(const std::string& language, const std::string& then, bool silent = false) {
    const fs::path program = bin_ / ("configurator_" + language);
    std::ostringstream script;
    script << "#!/bin/sh\n";
    if (!silent)
      script << "{ echo language=" << language << "; echo folder=$(pwd)\n"
             << "  for v in ZEL_COM1 ZEL_COM2 ZEL_TRACE ZEL_LOG; do\n"
             << "    eval \"set=\\${$v+set}\"; eval \"value=\\$$v\"\n"
             << "    [ -n \"$set\" ] && echo \"$v=$value\" || echo \"$v unset\"; done\n"
             << "} > '" << report_.string() << "'\n";
    script << then << "\n";
    std::ofstream(program) << script.str();
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  }

  int run(const std::vector<std::string>& args, const std::map<std::string, std::string>& variables = {}) {
    const Environment environment = [&](const std::string& name) -> std::optional<std::string> {
      auto found = variables.find(name);
      if (found == variables.end()) return std::nullopt;
      return found->second;
    };
    return run_session(parse_options(args), environment, bin_, err_);
  }

  scratch::Folder scratch_{"launcher-session"};
  fs::path bin_ = scratch_.path() / "bin";
  fs::path report_ = scratch_.path() / "report";
  std::ostringstream err_;
};

TEST_F(LauncherSession, TheOptionsBecomeTheBuildsVariablesAndItsStatusComesBack) {
  stand_in("pl", "exit 3");
  stand_in("in", "exit 0");
  EXPECT_EQ(run({"--lang", "pl", "--port", "/dev/ttyUSB0", "--trace", "t.log", "--log", "drive.csv"}), 3);
  EXPECT_EQ(read_file(report_),
            "language=pl\nfolder=" + fs::current_path().string() +
                "\nZEL_COM1=/dev/ttyUSB0\nZEL_COM2=\nZEL_TRACE=" + (fs::current_path() / "t.log").string() +
                "\nZEL_LOG=" + (fs::current_path() / "drive.csv").string() + "\n");
  EXPECT_EQ(err_.str(), "");

  // Only the second port named: the first is left empty as well.
  EXPECT_EQ(run({"--port2", "/dev/ttyACM0"}, {{"LANG", "de_DE.UTF-8"}}), 0);
  EXPECT_NE(read_file(report_).find("language=in\n"), std::string::npos);
  EXPECT_NE(read_file(report_).find("ZEL_COM1=\nZEL_COM2=/dev/ttyACM0\n"), std::string::npos)
      << read_file(report_);
}

TEST_F(LauncherSession, WithoutAPortOptionTheVariablesGivenPassAsTheyAre) {
  stand_in("it", "exit 0");
  ::setenv("ZEL_COM1", "/nonexistent/given-1", 1);
  ::unsetenv("ZEL_TRACE");
  EXPECT_EQ(run({}, {{"LC_ALL", "it_IT.UTF-8"}}), 0);
  const std::string report = read_file(report_);
  EXPECT_NE(report.find("language=it\n"), std::string::npos) << report;
  EXPECT_NE(report.find("ZEL_COM1=/nonexistent/given-1\n"), std::string::npos) << report;
  EXPECT_NE(report.find("ZEL_TRACE unset\n"), std::string::npos) << report;
}

TEST_F(LauncherSession, ASignalThatEndsTheBuildComesBackAs128PlusItsNumber) {
  stand_in("in", "kill -TERM $$");
  EXPECT_EQ(run({"--port", "/nonexistent/a", "--port2", "/nonexistent/b"}), 128 + SIGTERM);
}

TEST_F(LauncherSession, AMissingBuildIsReportedWithStatus1) {
  stand_in("in", "exit 0");
  EXPECT_EQ(run({"--lang", "it", "--port", "/nonexistent/a"}), 1);
  EXPECT_NE(err_.str().find("configurator_it is not installed"), std::string::npos) << err_.str();
}

// A device that exists and may not be opened: after the run, one line that names the device and
// the group. Run as an unprivileged user, for whom a file of mode 0 cannot be opened.
TEST_F(LauncherSession, ADeviceThisUserMayNotOpenGetsTheDialoutHintAfterTheRun) {
  stand_in("in", "exit 1", true);
  const fs::path locked = scratch_.path() / "ttyUSB0";
  std::ofstream(locked).close();
  fs::permissions(locked, fs::perms::none);
  const auto as_unprivileged = [&] {
    if (::geteuid() == 0 && (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0))
      std::_Exit(100);
    const int status = run({"--port", locked.string(), "--port2", "/nonexistent/b"});
    std::cerr << err_.str();
    std::_Exit(status);
  };
  EXPECT_EXIT(as_unprivileged(), ::testing::ExitedWithCode(1),
              "^zel-configurator: no permission to open " + locked.string() + ": .*dialout.*\n$");
}

}  // namespace
}  // namespace launcher
