// The launcher's command line and the language it chooses.
#include "launcher/options.h"

#include <gtest/gtest.h>

#include <map>

namespace launcher {
namespace {

using Args = std::vector<std::string>;

// A value may follow its option as the next argument or after an equals sign; the first call mixes
// both spellings. File names stay as typed here: "t.log" is still relative, and the session tests
// see it joined to the current folder only when it reaches ZEL_TRACE.
TEST(LauncherOptions, WhatEachOptionSets) {
  const Options o = parse_options({"--lang", "pl", "--port", "/dev/ttyUSB0", "--port2=/dev/ttyUSB1",
                                   "--trace", "t.log", "--log=drive.csv"});
  EXPECT_EQ(o.command, Command::run);
  EXPECT_EQ(o.language, "pl");
  EXPECT_EQ(o.port, "/dev/ttyUSB0");
  EXPECT_EQ(o.port2, "/dev/ttyUSB1");
  EXPECT_EQ(o.trace, "t.log");
  EXPECT_EQ(o.log, "drive.csv");
  EXPECT_FALSE(o.offline);

  // Parsed in a call of its own, because --offline is refused together with a port option.
  EXPECT_EQ(parse_options({"--offline", "CAR.ZEL"}).offline, "CAR.ZEL");
  EXPECT_EQ(parse_options({}).command, Command::run);
  EXPECT_EQ(parse_options({"--help"}).command, Command::help);
  EXPECT_EQ(parse_options({"-h"}).command, Command::help);
  EXPECT_EQ(parse_options({"--version"}).command, Command::version);
  EXPECT_EQ(parse_options({"--list-ports"}).command, Command::list_ports);
}

TEST(LauncherOptions, ABadCommandLineIsRefusedWithWhatIsWrong) {
  // Each message is a fragment looked for inside what(), so the wording around it may change. The
  // rows also fix some rules: codes are case-sensitive ("IT" is unknown), an empty value after the
  // equals sign counts as missing, and --offline clashes with a port option whichever comes first.
  const struct {
    Args args;
    const char* message;
  } cases[] = {
      {{"--lang", "xx"}, "unknown language 'xx'"},
      {{"--lang", "IT"}, "unknown language 'IT'"},
      {{"--lang"}, "--lang needs a value"},
      {{"--port="}, "--port needs a value"},
      {{"--port", "/dev/a", "--port", "/dev/b"}, "--port given twice"},
      {{"--offline", "CAR.ZEL", "--port", "/dev/ttyUSB0"}, "not with --port"},
      {{"--port2", "/dev/ttyUSB0", "--offline", "CAR.ZEL"}, "not with --port"},
      {{"--help=yes"}, "--help takes no value"},
      {{"--help", "--version"}, "goes alone"},
      {{"--colour"}, "unknown option '--colour'"},
      {{"/dev/ttyUSB0"}, "unexpected argument '/dev/ttyUSB0'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    try {
      parse_options(c.args);
      // Reached only when parse_options returns instead of throwing; the failure is not fatal, so
      // the remaining rows still run.
      ADD_FAILURE() << "accepted";
    } catch (const BadCommandLine& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// The variables are tried in the order LC_ALL, LC_MESSAGES, LANG, and an empty one counts as
// unset. The first non-empty one decides even if no build speaks its language: LC_ALL=C.UTF-8 with
// LANG=it_IT.UTF-8 gives "in", not "it". The code before "_", "." or "@" must match whole, so
// "italian" falls back to "in".
TEST(LauncherLanguage, LangWinsThenTheFirstLocaleVariableSet) {
  using Variables = std::map<std::string, std::string>;
  const struct {
    Args args;
    Variables variables;
    const char* language;
  } cases[] = {
      {{}, {}, "in"},
      {{}, {{"LANG", "it_IT.UTF-8"}}, "it"},
      {{}, {{"LANG", "pl_PL.UTF-8"}}, "pl"},
      {{}, {{"LANG", "de_DE.UTF-8"}}, "in"},
      {{}, {{"LANG", "it"}}, "it"},
      {{}, {{"LANG", "it@euro"}}, "it"},
      {{}, {{"LANG", "italian"}}, "in"},
      {{}, {{"LC_ALL", "C.UTF-8"}, {"LANG", "it_IT.UTF-8"}}, "in"},
      {{}, {{"LC_ALL", ""}, {"LC_MESSAGES", "pl_PL"}, {"LANG", "it_IT"}}, "pl"},
      {{}, {{"LC_MESSAGES", ""}, {"LANG", "it_CH.UTF-8"}}, "it"},
      {{"--lang", "in"}, {{"LC_ALL", "it_IT.UTF-8"}}, "in"},
      {{"--lang", "pl"}, {}, "pl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.variables) + " " + ::testing::PrintToString(c.args));
    // Keeps an absent variable (nullopt) apart from one set to an empty string, so the table can
    // test both.
    const Environment environment = [&](const std::string& name) -> std::optional<std::string> {
      auto found = c.variables.find(name);
      if (found == c.variables.end()) return std::nullopt;
      return found->second;
    };
    EXPECT_EQ(chosen_language(parse_options(c.args), environment), c.language);
  }
}

TEST(LauncherOptions, TheHelpNamesEveryOptionAndVariable) {
  const std::string help = help_text();
  // The space after "--port" matters: without it, "--port2" alone would satisfy the search.
  for (const char* word : {"--lang", "--port ", "--port2", "--list-ports", "--trace", "--log", "--offline",
                           "--help", "--version", "ZEL_COM1", "ZEL_COM2", "ZEL_TRACE", "ZEL_LOG", "LC_ALL",
                           "LC_MESSAGES", "LANG", "--port /dev/ttyUSB0"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace launcher
