/*
 * Turns the arguments of ecu-sim into an Options value and supplies the help text. parse_options
 * walks the arguments once: each option name picks a branch, and its value goes through
 * whole_number, customer_code or parse_fault_rule, or is kept as text. Rules that involve more
 * than one option, and the timings derived from the baud rate, wait until the loop is over, so the
 * order of the options does not affect them. A refusal leaves as std::invalid_argument with a
 * message for the user, so no half-filled Options is returned. File names are only stored here;
 * nothing is opened.
 */
#include "options.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <stdexcept>
#include <string_view>

#ifndef ZEL_CLIENTE
// The guard lets the build set this code with a compiler definition; the value here applies only
// when it gives none.
#define ZEL_CLIENTE 0x5A
#endif
#ifndef ZEL_CLIENTE_UNIVERSALE
#define ZEL_CLIENTE_UNIVERSALE 0xE7
#endif

namespace ecusim::app {

namespace {

// The configurator build's own and universal customer codes, fixed with the build.
constexpr std::uint8_t kBuildOwnCode = ZEL_CLIENTE;
constexpr std::uint8_t kBuildUniversalCode = ZEL_CLIENTE_UNIVERSALE;

// The options that shape the model's replies, which a replay takes from its recording.
constexpr std::string_view kModelOptions[] = {"--customer", "--eeprom",  "--zel",         "--learn",
                                              "--fault",    "--seed",    "--reaction-us", "--baud",
                                              "--paced",    "--cycle-ms"};

// The drive cycle's lengths --cycle-ms takes: a tenth of a second to an hour.
constexpr unsigned long long kShortestCycleMs = 100, kLongestCycleMs = 3'600'000;

// The rates a PC's serial port offers for --paced.
constexpr unsigned long long kSlowestBaud = 50, kFastestBaud = 115200;

// Being noreturn, it lets callers treat a failed check as the end of the path, with no dummy value
// to return after it.
[[noreturn]] void bad(const std::string& why) { throw std::invalid_argument(why); }

// Reads all of `text` as a decimal or 0x-prefixed number, with both bounds included. Signs, spaces
// and trailing characters are refused, since std::from_chars skips no blanks and takes no minus
// for an unsigned type. A leading zero does not mean octal: "010" is 10.
unsigned long long whole_number(const std::string& option, const std::string& text, unsigned long long min,
                                unsigned long long max) {
  int base = 10;
  std::string_view digits = text;
  // std::from_chars does not recognise a 0x prefix even in base 16: it would stop at the x, so the
  // prefix is cut off first.
  if (digits.starts_with("0x") || digits.starts_with("0X")) {
    base = 16;
    digits.remove_prefix(2);
  }
  unsigned long long value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // A bare "0x" leaves no digits, a number too big for 64 bits sets ec, and "12x" stops before the
  // end. Without the test on `end`, "12x" would pass as 12.
  if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || value < min ||
      value > max)
    bad(option + ": '" + text + "' is not a whole number from " + std::to_string(min) + " to " +
        std::to_string(max));
  return value;
}

// The two words are matched exactly, in lower case; other text must be a number. The range 0 to
// 255 means the cast loses nothing: "0x5A" gives 90.
std::uint8_t customer_code(const std::string& text) {
  if (text == "own") return kBuildOwnCode;
  if (text == "universal") return kBuildUniversalCode;
  return static_cast<std::uint8_t>(whole_number("--customer", text, 0, 255));
}

}  // namespace

// The defaults and ranges are written out in the text, not taken from the constants, so a change
// to a limit here or to a default in the headers must be repeated in it.
std::string usage() {
  return "Usage: ecu-sim [OPTION]...\n"
         "Simulates the ECU on a pseudo-terminal. Prints the path of the terminal's slave side on\n"
         "stdout, then serves until SIGINT, SIGTERM or SIGHUP, on which it saves the EEPROM file\n"
         "and removes the --link.\n"
         "\n"
         "  --customer CODE     identify as 'own' (the configurator's own customer code, the\n"
         "                      default), 'universal', or any byte (0-255 or 0x00-0xFF)\n"
         "  --eeprom FILE       keep settings and data memory in FILE (read at start; a missing\n"
         "                      file means factory defaults; FILE must be writable)\n"
         "  --zel FILE.zel      start with the memory a settings file gives: its 59 bytes at\n"
         "                      data addresses 162 to 220, everything else (the settings\n"
         "                      included) from the factory defaults. The ECU then holds\n"
         "                      still: it does not learn, so the bytes it keeps up to date\n"
         "                      itself (the default position, the full-power threshold)\n"
         "                      stay as the file gave them. Nothing is written back to FILE.\n"
         "                      Not with --eeprom\n"
         "  --learn             with --zel: learn as a running ECU does\n"
         "  --fault RULE        inject a fault, repeatable. RULE is KIND=RATE (a probability per\n"
         "                      request), KIND@N,N,... (the numbers of the requests it hits,\n"
         "                      from 1) or both; slow takes :MS (default 40); #OP at the end\n"
         "                      keeps the fault to the requests with opcode OP.\n"
         "                      KIND: silent, busy, wrong-status, bad-checksum, flipped-bit,\n"
         "                      lost-byte, stray-byte, slow.\n"
         "                      Example: --fault busy=0.1 --fault slow@5:60 --fault silent=1#4\n"
         "  --cycle-ms MS       length of the engine's drive cycle (idle, cruise, full throttle,\n"
         "                      deceleration, idle), 100 to 3600000 (default 30000): a short\n"
         "                      one makes the live values move within a second or two\n"
         "  --seed N            seed of the rated faults (default 1): the same seed gives the\n"
         "                      same faults for the same requests\n"
         "  --paced             behave as on a real line: 10 bits a byte at the --baud rate\n"
         "  --baud N            rate of --paced, 50 to 115200 (default 4800)\n"
         "  --reaction-us N     time from the end of a request to the reply (default 300)\n"
         "  --trace             one line per frame on stderr: time, direction, bytes, meaning\n"
         "  --trace-file FILE   the same into FILE\n"
         "  --link PATH         also make PATH a symbolic link to the slave side (refused while\n"
         "                      PATH links to a terminal that is still there)\n"
         "  --replay TRACE      answer from TRACE, a ZEL_TRACE file the configurator wrote\n"
         "                      against a real ECU, instead of the model: each request gets the\n"
         "                      reply that followed the same request in the recording, in order\n"
         "                      and with its recorded delay (the last one again once they are\n"
         "                      used up); a request never recorded gets no reply. At the end\n"
         "                      the requests never recorded are listed on stderr. Not with\n"
         "                      --customer, --eeprom, --zel, --learn, --fault, --seed, --paced,\n"
         "                      --baud or --reaction-us: the recording gives every reply and its\n"
         "                      timing\n"
         "  --replay-device DEV the device of TRACE to replay, when more than one received\n"
         "                      bytes (default: the only one that did)\n"
         "  --help              show this text\n";
}

Options parse_options(const std::vector<std::string>& args) {
  Options o;
  // Both codes come from the build, replacing the defaults of EcuConfig. --customer changes only
  // customer_code, so own_code still tells which code is the configurator's own.
  o.ecu.own_code = kBuildOwnCode;
  o.ecu.customer_code = kBuildOwnCode;
  // Kept aside because the options store a time per byte, not a rate; it is converted once after
  // the loop, with or without --baud.
  unsigned long long baud = 4800;
  bool learn = false;
  std::vector<std::string> model_options;  // given, and meaningless in a replay
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inline_value;
    // Splits at the first '=' only, so "--fault=busy=0.1" becomes the name --fault and the value
    // "busy=0.1".
    if (std::size_t eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
      inline_value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    // Without an inline value this takes the next argument, whatever it looks like, and moves `i`
    // past it so the loop does not read it as an option. A branch must therefore call it only
    // once.
    auto value = [&]() -> std::string {
      if (inline_value) return *inline_value;
      if (i + 1 >= args.size()) bad(name + " needs a value");
      return args[++i];
    };
    auto flag = [&] {
      if (inline_value) bad(name + " takes no value");
    };

    if (name == "--help") {
      flag();
      o.help = true;
    } else if (name == "--replay") {
      o.replay = value();
      // An empty name has to be refused here, because the checks after the loop read an empty
      // string as "option not given".
      if (o.replay.empty()) bad("--replay needs a file name");
    } else if (name == "--replay-device") {
      o.replay_device = value();
      if (o.replay_device.empty()) bad("--replay-device needs a device");
    } else if (name == "--customer") {
      o.ecu.customer_code = customer_code(value());
    } else if (name == "--eeprom") {
      o.eeprom = value();
      if (o.eeprom.empty()) bad("--eeprom needs a file name");
    } else if (name == "--zel") {
      o.zel = value();
      if (o.zel.empty()) bad("--zel needs a file name");
    } else if (name == "--learn") {
      flag();
      learn = true;
    } else if (name == "--fault") {
      // Rules add up over repeated options, while a repeated single-valued option keeps its last
      // value.
      o.ecu.faults.rules.push_back(parse_fault_rule(value()));
    } else if (name == "--cycle-ms") {
      o.ecu.cycle =
          static_cast<Micros>(whole_number(name, value(), kShortestCycleMs, kLongestCycleMs) * 1000);
    } else if (name == "--seed") {
      o.ecu.faults.seed = whole_number(name, value(), 0, ~0ull);
    } else if (name == "--paced") {
      flag();
      o.ecu.timing.paced = true;
    } else if (name == "--baud") {
      baud = whole_number(name, value(), kSlowestBaud, kFastestBaud);
    } else if (name == "--reaction-us") {
      o.ecu.timing.reaction = static_cast<Micros>(whole_number(name, value(), 0, 10'000'000));
    } else if (name == "--trace") {
      flag();
      o.trace = true;
    } else if (name == "--trace-file") {
      // Naming a file turns tracing on by itself, without --trace.
      o.trace = true;
      o.trace_file = value();
    } else if (name == "--link") {
      o.link = value();
      if (o.link.empty()) bad("--link needs a path");
    } else {
      bad("unknown option '" + args[i] + "'");
    }
    // By now `name` has lost any "=value", so "--seed=3" is found too. Giving the option is what
    // counts: "--seed 1" is recorded although it equals the default.
    if (std::find(std::begin(kModelOptions), std::end(kModelOptions), name) != std::end(kModelOptions))
      model_options.push_back(name);
  }
  if (!o.replay.empty() && !model_options.empty())
    bad(model_options.front() +
        " has no meaning with --replay: the recording gives every reply and its timing");
  if (o.replay.empty() && !o.replay_device.empty()) bad("--replay-device needs --replay");
  if (!o.zel.empty() && !o.eeprom.empty()) bad("--zel and --eeprom both give the memory: name one of them");
  if (learn && o.zel.empty()) bad("--learn needs --zel (without it the ECU learns anyway)");
  // An ECU taken from a settings file holds still unless asked to learn.
  o.ecu.learns = o.zel.empty() || learn;
  // 10 bits a byte: start bit, 8 data bits, stop bit.
  o.ecu.timing.byte_time = static_cast<Micros>((10'000'000 + baud - 1) / baud);
  // A partial request is dropped after this much silence, so the limit must outlast the gap
  // between bytes on a slow line. At 4800 baud a byte takes 2084 us, and three make 6252, above
  // the default of 5000; at 9600 it is 1042, three make 3126, and 5000 stays.
  o.ecu.silence_limit = std::max<Micros>(o.ecu.silence_limit, 3 * o.ecu.timing.byte_time);
  return o;
}

}  // namespace ecusim::app
