/*
 * Turns the words of the command line into an Options, and builds the manual page. parse_options
 * makes one pass, taking options wherever they stand, the first other word as the command and the
 * rest as files; it then checks the number of files. Errors leave through bad() as
 * std::invalid_argument, so a returned Options is complete. The manual's lists of codes run over
 * the same range that type_code accepts.
 */
#include "options.h"

#include <charconv>
#include <stdexcept>

#include "messages/catalogo.h"

namespace zelfile::app {

namespace {

// Callers rely on this not returning: in value(), for one, the next statement would read past the
// last argument.
[[noreturn]] void bad(const std::string& why) { throw std::invalid_argument(why); }

struct Language {
  const char* code;
  const Catalogo* catalogue;
};
// The codes are matched exactly, so "IT" is refused. A new language also has to be added to the
// --lang error message and to the manual page, which spell out the list.
const Language kLanguages[] = {{"it", &catalogo_it}, {"in", &catalogo_in}, {"pl", &catalogo_pl}};

// Reads the code of --ignition or --tps and marks it as given, which changes the wording of the
// note under the list. The whole text must be a number: "3" passes, while "", "3x", "-1" and "6"
// are refused. The range test comes before the cast, so a large number such as 259 can't wrap
// round to 3.
OutsideSetting type_code(const std::string& option, const std::string& text) {
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value > kLastTypeCode)
    bad(option + ": '" + text + "' is not a type code from 0 to " + std::to_string(kLastTypeCode));
  return {static_cast<std::uint8_t>(value), true};
}

// The codes 0..5 of a type with their texts, one a line, for the manual page.
std::string codes(Depends depends) {
  std::string list;
  // The counter is wider than a byte and ends at kLastTypeCode, so the manual lists exactly the
  // codes that type_code lets through.
  for (unsigned code = 0; code <= kLastTypeCode; ++code)
    list += "            " + std::to_string(code) + "  " +
            option_text(depends, static_cast<std::uint8_t>(code)) + "\n";
  return list;
}

}  // namespace

Options parse_options(const std::vector<std::string>& args) {
  Options o;
  // This must agree with the default of Options::language, "in": the JSON report prints the code,
  // while the texts come from the catalogue.
  o.catalogue = &catalogo_in;
  bool command_seen = false;
  bool help = false;  // wins over the command, whatever else the line holds
  // The loop counts by index because value() moves i past a word it has used.
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string inline_value;
    bool has_inline = false;
    // Only words that begin with two dashes are split, at their first equals sign: "--tps=3"
    // becomes "--tps" and "3", while a file called "a=b.zel" stays whole.
    if (std::size_t eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
      inline_value = name.substr(eq + 1);
      has_inline = true;
      name = name.substr(0, eq);
    }
    // Call this once per option, as each call without an inline value uses up the next word. That
    // word is taken whatever it looks like: "--lang --json" complains about the language '--json'.
    auto value = [&]() -> std::string {
      if (has_inline) return inline_value;
      if (i + 1 >= args.size()) bad(name + " needs a value");
      return args[++i];
    };
    // Refuses "--json=1", whose value would otherwise be dropped without a word.
    auto flag = [&] {
      if (has_inline) bad(name + " takes no value");
    };

    if (name == "--help" || name == "-h") {
      flag();
      help = true;
    } else if (name == "--json") {
      flag();
      o.json = true;
    } else if (name == "--lang") {
      const std::string code = value();
      // Null stands for "not found" during the search. When --lang is repeated, the last one
      // decides, and catalogue and code are set together.
      o.catalogue = nullptr;
      for (const Language& l : kLanguages)
        if (code == l.code) {
          o.catalogue = l.catalogue;
          o.language = code;
        }
      if (!o.catalogue) bad("--lang: '" + code + "' is not one of it, in, pl");
    } else if (name == "--ignition") {
      o.assumptions.ignition = type_code(name, value());
    } else if (name == "--tps") {
      // A lone "-" is not an option; it is taken as the command or as a file name.
      o.assumptions.tps = type_code(name, value());
    } else if (name.starts_with("-") && name != "-") {
      bad("unknown option '" + args[i] + "'");
    } else if (!command_seen) {
      // Options before the command don't count, so "--json show golf.zel" works like "show
      // golf.zel --json".
      command_seen = true;
      if (name == "show")
        o.command = Command::show;
      else if (name == "diff")
        o.command = Command::diff;
      else
        bad("unknown command '" + name + "' (show or diff)");
    } else {
      o.files.push_back(args[i]);
    }
  }
  // Help skips the checks for a missing command and the number of files. It is tested only after
  // the loop, so an unknown option or command still throws, and a --lang anywhere on the line
  // still picks the texts.
  if (help) {
    o.command = Command::help;
    return o;
  }
  if (!command_seen) bad("no command (show or diff)");
  // The command can only be show or diff here. The callers index files[0] and files[1] without a
  // test of their own and depend on this count.
  const std::size_t wanted = o.command == Command::show ? 1 : 2;
  if (o.files.size() != wanted)
    bad(std::string(o.command == Command::show ? "show takes one file" : "diff takes two files") + ", not " +
        std::to_string(o.files.size()));
  return o;
}

// The prose is English in every language; only the option texts from codes() follow the catalogue,
// so "--help --lang pl" lists the types in Polish.
std::string help_text() {
  // Neighbouring literals are joined by the compiler, and codes() returns a std::string, which is
  // what makes each + a string concatenation.
  return "NAME\n"
         "    zel-file - show and compare the configurator's settings files (.zel)\n"
         "\n"
         "SYNOPSIS\n"
         "    zel-file show FILE [--lang it|in|pl] [--json] [--ignition N] [--tps N]\n"
         "    zel-file diff FILE_A FILE_B [--lang it|in|pl] [--json] [--ignition N] [--tps N]\n"
         "    zel-file --help\n"
         "\n"
         "DESCRIPTION\n"
         "    A settings file is what the configurator's file management saves: the ECU's\n"
         "    data bytes at addresses 162 to 220, one byte each in address order, then two\n"
         "    line feeds, 61 bytes in all. Every language build saves and loads the same\n"
         "    format. FILE is a path on this computer.\n"
         "\n"
         "    show lists every byte of FILE: its address, the byte in hex and decimal, the\n"
         "    value as the configurator's screens show it, and the menu and row that show\n"
         "    it, in the texts of the chosen language build. A byte that no screen shows is\n"
         "    listed as a raw byte, with - as its value; the rows named beside such a byte\n"
         "    are the ones that write it.\n"
         "\n"
         "    diff lists only the addresses whose bytes differ, both values side by side.\n"
         "\n"
         "    A row that a table shows only while another setting is on (a cut-off row\n"
         "    while the cut-off is off, say) is listed with its value all the same: the\n"
         "    file carries the byte, and a load writes it back.\n"
         "\n"
         "    Two kinds of value depend on ECU settings that the file does not hold. An\n"
         "    engine speed (addresses 204 and 213) needs the ignition type, ECU setting 4;\n"
         "    a TPS voltage (addresses 166, 196 and 197) needs the TPS type, ECU setting 3\n"
         "    (for a mono-Bosch TPS, the hysteresis at address 193, from the file). Such\n"
         "    values are marked (*) and (+), and a note under the list says which type\n"
         "    they were worked out for: the type given with --ignition and --tps, or code 0\n"
         "    when none was given.\n"
         "\n"
         "OPTIONS\n"
         "    --lang it|in|pl\n"
         "        The texts of the Italian, English (the default) or Polish build: menu\n"
         "        and row names, option texts and units.\n"
         "    --json\n"
         "        One JSON document on standard output instead of the list.\n"
         "    --ignition N\n"
         "        The ignition type for engine speeds, as the vehicle table codes it:\n" +
         codes(Depends::ignition) +
         "    --tps N\n"
         "        The TPS type for TPS voltages, as the vehicle table codes it:\n" +
         codes(Depends::tps) +
         "    --help\n"
         "        This text.\n"
         "\n"
         "EXIT STATUS\n"
         "    0   show: the file was shown. diff: the two files hold the same bytes.\n"
         "    1   diff: the files differ.\n"
         "    2   A file is not a settings file (too short, too long, or without the two\n"
         "        line feeds at its end) or cannot be read, or the command line is wrong;\n"
         "        the message on standard error names the file and what is wrong.\n"
         "\n"
         "EXAMPLES\n"
         "    zel-file show build/demo/files/golf.zel --lang it\n"
         "    zel-file diff before.zel after.zel --ignition 3\n"
         "    zel-file show golf.zel --json | jq '.settings[] | select(.address == 204)'\n";
}

}  // namespace zelfile::app
