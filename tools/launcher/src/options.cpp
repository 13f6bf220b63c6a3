/*
 * Turns the words of the command line into an Options value, picks the language build to run, and
 * holds the help and version texts. parse_options goes through the words once, left to right, with
 * small lambdas that share the current word and the loop index, and throws BadCommandLine at the
 * first word it cannot accept. The rule between --offline and the ports waits until after the
 * loop, so the order of the options does not matter. chosen_language then weighs the parsed result
 * against the locale variables, read through the function it is handed.
 */
#include "launcher/options.h"

#include <string_view>

#ifndef ZEL_VERSION
#error "ZEL_VERSION is set by the build"
#endif

namespace launcher {

namespace {

// These codes are also the endings of the configurator_ file names, so a new one needs a build of
// that name. installation_text, chosen_language and the messages list the languages separately and
// have to follow.
constexpr std::string_view kLanguages[] = {"it", "in", "pl"};

bool known_language(std::string_view language) {
  for (std::string_view known : kLanguages)
    if (language == known) return true;
  return false;
}

// "it_IT.UTF-8", "it", "it.UTF-8" and "it@euro" are Italian; "italian" is not a locale name.
bool locale_of(std::string_view locale, std::string_view language) {
  if (!locale.starts_with(language)) return false;
  // The size test has to come first: "it" has no character after the prefix to look up. In
  // "it_IT.UTF-8" index 2 is '_' and matches; in "italian" it is 'a' and does not.
  return locale.size() == language.size() ||
         std::string_view("_.@").find(locale[language.size()]) != std::string_view::npos;
}

}  // namespace

Options parse_options(const std::vector<std::string>& args) {
  Options o;
  // Kept apart from o.command, which already starts as run, so that no command yet can be told
  // from a chosen one. Repeating the same command is accepted; --help followed by --version
  // throws.
  std::optional<Command> command;
  auto set_command = [&](Command c, const std::string& name) {
    if (command && *command != c) throw BadCommandLine(name + " goes alone");
    command = c;
  };
  for (std::size_t k = 0; k < args.size(); ++k) {
    std::string name = args[k];
    std::optional<std::string> inline_value;
    // Splits at the first '=' only: --log=a=b.csv gives the name --log and the value a=b.csv. With
    // --log= the inline value is present but empty, which value() refuses.
    if (std::size_t eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
      inline_value = name.substr(eq + 1);
      name.resize(eq);
    }
    // Taking the value from the next word moves the loop's own k forward, so that word is not
    // parsed again as an option.
    auto value = [&]() -> std::string {
      std::string v;
      if (inline_value) {
        v = *inline_value;
      } else {
        if (k + 1 >= args.size()) throw BadCommandLine(name + " needs a value");
        v = args[++k];
      }
      if (v.empty()) throw BadCommandLine(name + " needs a value");
      return v;
    };
    // Tests whether a value is present, not what it holds, so --help= is refused just as --help=x
    // is.
    auto flag = [&](Command c) {
      if (inline_value) throw BadCommandLine(name + " takes no value");
      set_command(c, name);
    };
    // The slot is checked before value() runs, so a repeated option is reported as such even when
    // its second value is missing. A filled slot is never an empty string, because value() throws
    // on one.
    auto once = [&](std::optional<std::string>& slot) {
      if (slot) throw BadCommandLine(name + " given twice");
      slot = value();
    };

    if (name == "--help" || name == "-h") {
      flag(Command::help);
    } else if (name == "--version") {
      flag(Command::version);
    } else if (name == "--list-ports") {
      flag(Command::list_ports);
    } else if (name == "--lang") {
      once(o.language);
      if (!known_language(*o.language))
        throw BadCommandLine("unknown language '" + *o.language +
                             "': it (Italian), in (English) or pl (Polish)");
    } else if (name == "--port") {
      once(o.port);
    } else if (name == "--port2") {
      once(o.port2);
    } else if (name == "--trace") {
      once(o.trace);
    } else if (name == "--log") {
      once(o.log);
    } else if (name == "--offline") {
      once(o.offline);
    } else if (name.starts_with("-")) {
      // No value was taken for this word, so args[k] is still the word itself and the message
      // shows it whole, with any =value that name has lost.
      throw BadCommandLine("unknown option '" + args[k] + "'");
    } else {
      throw BadCommandLine("unexpected argument '" + args[k] +
                           "' (a device goes with --port, a settings file with --offline)");
    }
  }
  if (o.offline && (o.port || o.port2))
    throw BadCommandLine("--offline runs on a simulated ECU of its own: not with --port or --port2");
  o.command = command.value_or(Command::run);
  return o;
}

std::string chosen_language(const Options& options, const Environment& environment) {
  if (options.language) return *options.language;
  // The first variable with text settles the matter, even for a language without a build:
  // LC_ALL=de_DE with LANG=it_IT gives "in", not "it".
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::optional<std::string> locale = environment(variable);
    if (!locale || locale->empty()) continue;
    if (locale_of(*locale, "it")) return "it";
    if (locale_of(*locale, "pl")) return "pl";
    return "in";
  }
  return "in";
}

// Repeats rules kept in code elsewhere: the option names of parse_options, the variables of
// chosen_language, and the ZEL_ variables and exit status 1 of run_session. A change there needs
// one here.
std::string help_text() {
  return "Usage: zel-configurator [OPTION]...\n"
         "Runs the ZEL configurator, the service tool of the ZEL lambda controller, in this\n"
         "terminal (at least 80 x 25), in the language asked for, on the serial port named.\n"
         "\n"
         "Options:\n"
         "  --lang it|in|pl     the language: Italian, English or Polish. Without it the\n"
         "                      locale decides (LC_ALL, LC_MESSAGES, LANG: it_* Italian,\n"
         "                      pl_* Polish, anything else English)\n"
         "  --port DEVICE       the serial device of the first port (COM1), such as\n"
         "                      /dev/ttyUSB0 for a USB adapter. The configurator looks for\n"
         "                      the ECU on it, then on the second port\n"
         "  --port2 DEVICE      the serial device of the second port (COM2). With only one\n"
         "                      of --port and --port2 the other port is left empty, so that\n"
         "                      no other device is opened\n"
         "  --list-ports        list the serial devices of this computer, and whether this\n"
         "                      user may open each, then end\n"
         "  --trace FILE        append every byte that crosses a port to FILE, with a time\n"
         "                      stamp and its direction\n"
         "  --log FILE.csv      append a row to FILE.csv for every frame of the live view\n"
         "                      (zel-log plot draws it)\n"
         "  --offline FILE.zel  edit a settings file with no ECU at hand: a simulated ECU\n"
         "                      starts with the file's settings block, the configurator runs\n"
         "                      on it in the file's folder (drive D:), and the file screen\n"
         "                      saves there; the simulator stops with the configurator\n"
         "  --help              show this text and end\n"
         "  --version           show the version and the configurator builds found, and end\n"
         "\n"
         "Environment: the options set what these variables set; a variable given and not\n"
         "overridden by an option is passed to the configurator as it is:\n"
         "  ZEL_COM1, ZEL_COM2  the devices of the first and second port (without them the\n"
         "                      configurator uses /dev/ttyS0 and /dev/ttyS1; empty: no device)\n"
         "  ZEL_TRACE, ZEL_LOG  the line trace and the live view's data log\n"
         "  ZEL_DRIVE_A, ZEL_DRIVE_C  the folders of drives A: and C:\n"
         "  LC_ALL, LC_MESSAGES, LANG  the language, without --lang\n"
         "\n"
         "Keys: the configurator is driven from the keyboard; Q in the main menu ends it.\n"
         "Ctrl-C is a key to the configurator, not a way out.\n"
         "\n"
         "Example, a USB serial adapter, in Italian, with a log of the live view:\n"
         "  zel-configurator --list-ports\n"
         "  zel-configurator --port /dev/ttyUSB0 --lang it --log drive.csv\n"
         "\n"
         "Exit status: the configurator's own (0 after Q; 1 when no ECU answers or it is not\n"
         "identified; 128 + N when signal N ended it); 1 when the configurator or the\n"
         "simulator of --offline cannot be started; 2 for a bad command line.\n";
}

// Ends its own line, which lets installation_text append its list directly.
std::string version_text() { return std::string("zel-configurator ") + ZEL_VERSION + "\n"; }

}  // namespace launcher
