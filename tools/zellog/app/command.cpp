/*
 * Runs a zel-log command line: the arguments are checked in full and reduced to a request before
 * the log is opened, then the log is read into a table, turned into sessions and drawn into the
 * image. Faults travel as exceptions, and the type decides the exit status. The two kinds that do
 * not carry the log's name are caught where that name is known; the rest reach run_command, which
 * prints them to the error stream it was given.
 */
#include "command.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "zellog/drive.h"
#include "zellog/log_table.h"
#include "zellog/plot.h"

namespace zellog {

namespace {

constexpr int kDone = 0, kFailed = 1, kBadUsage = 2;

// A type of its own lets run_command answer with status 2 and the hint to --help. It derives from
// std::exception, so its handler has to stand before the general one.
struct Usage : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// With help set, log and output are still empty and must not be used. Otherwise parse_plot has
// filled both, and format agrees with the extension of output.
struct PlotRequest {
  bool help = false;
  std::filesystem::path log;
  std::filesystem::path output;
  ImageFormat format = ImageFormat::png;
  TimeWindow window;
};

// A time in seconds for --from or --to: a number, 0 or more.
double seconds_of(const std::string& option, const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use and accepts inf and nan, hence the tests
  // of the end and of isfinite: 2.5 is taken, while 12s stops at the s and is refused.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) ||
      value < 0)
    throw Usage(option + " takes a time in seconds, 0 or more, not \"" + text + "\"");
  return value;
}

// Options and the log may come in any order, from args[1] on, since args[0] is the command word. A
// repeated option replaces the earlier value, but a second log is refused.
PlotRequest parse_plot(const std::vector<std::string>& args) {
  PlotRequest request;
  std::optional<std::filesystem::path> log, output;
  for (std::size_t k = 1; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (arg == "--help" || arg == "-h") {
      // Returns before the checks for a log and an image, so that help needs neither. A fault in
      // an earlier argument is still reported first.
      request.help = true;
      return request;
    }
    if (arg == "-o" || arg == "--output") {
      if (k + 1 == args.size()) throw Usage(arg + " needs the name of the image to write");
      // The next argument is taken whatever it looks like, so the image's name may begin with a
      // dash. Advancing k keeps the loop from reading it again as the log.
      output = args[++k];
    } else if (arg == "--from" || arg == "--to") {
      if (k + 1 == args.size()) throw Usage(arg + " needs a time in seconds");
      (arg == "--from" ? request.window.from : request.window.to) = seconds_of(arg, args[++k]);
    } else if (arg.size() > 1 && arg.starts_with('-')) {
      throw Usage("unknown option " + arg);
    } else if (log) {
      throw Usage("one log at a time: " + log->string() + " and " + arg);
    } else {
      log = arg;
    }
  }
  // Equal times are refused too, because the plot divides by the length of the time axis. Tested
  // after the loop, as either option may come first.
  if (request.window.from && request.window.to && *request.window.from >= *request.window.to)
    throw Usage("--from must come before --to");
  if (!log) throw Usage("name the log to plot");
  if (!output) throw Usage("name the image to write with -o FILE.png or -o FILE.svg");
  const std::optional<ImageFormat> format = image_format(*output);
  if (!format) throw Usage(output->string() + ": the image's name must end in .png or .svg");
  request.log = *log;
  request.output = *output;
  request.format = *format;
  return request;
}

LogTable read_table(const std::filesystem::path& path) {
  std::error_code error;
  // Opening a directory as a stream succeeds on some systems and fails only on reading, so it is
  // ruled out first. With the error argument a path that does not exist gives false instead of
  // throwing, and the open below reports it.
  if (std::filesystem::is_directory(path, error))
    throw std::runtime_error(path.string() + ": is a directory");
  std::ifstream in(path, std::ios::binary);
  // The reason is taken from errno, so no call that may change it should come between the open and
  // this line.
  if (!in) throw std::runtime_error(path.string() + ": " + std::strerror(errno));
  LogTable table = read_log_table(in);
  // A read error ends the input much as the end of the file does, and the rows before it can form
  // a valid table. Without this test a log cut short that way would be plotted as if whole.
  if (in.bad()) throw std::runtime_error(path.string() + ": cannot be read to the end");
  return table;
}

int plot(const PlotRequest& request, std::ostream& err) {
  std::vector<Session> drive;
  try {
    drive = read_drive(read_table(request.log));
  } catch (const BadLog& bad) {
    err << "zel-log: " << request.log.string();
    if (bad.line() != 0) err << ":" << bad.line();
    err << ": " << bad.what() << "\n";
    return kFailed;
  }
  try {
    // The title holds the file name without its folder, so the image does not change with the
    // place the log is read from.
    plot_drive(drive, "Live view log: " + request.log.filename().string(), request.output, request.format,
               request.window);
  } catch (const NoFrames& none) {
    err << "zel-log: " << request.log.string() << ": " << none.what() << "\n";
    return kFailed;
  }
  return kDone;
}

}  // namespace

// Written out by hand: a change to the options, the columns read, the 0.45 V line, the one-second
// break or the exit statuses has to be repeated here.
std::string manual() {
  return "NAME\n"
         "    zel-log - plot the data log of the configurator's live view\n"
         "\n"
         "SYNOPSIS\n"
         "    zel-log plot LOG.csv -o IMAGE.png [--from SECONDS] [--to SECONDS]\n"
         "    zel-log plot LOG.csv -o IMAGE.svg [--from SECONDS] [--to SECONDS]\n"
         "    zel-log --help\n"
         "\n"
         "DESCRIPTION\n"
         "    A configurator started with ZEL_LOG=LOG.csv appends one row to LOG.csv for every\n"
         "    frame its live view draws. zel-log plot draws the engine speed, the lambda-sensor\n"
         "    voltage (with a dashed line at 0.45 V, where a 0-1 V sensor switches between lean\n"
         "    and rich), the TPS voltage, and the actuator's position with its default position,\n"
         "    in four panels stacked on one time axis, as a PNG image or an SVG drawing, chosen\n"
         "    by the image's name. The view sessions of a log follow one another on the time\n"
         "    axis, a dashed line where each further one begins: the log holds each session's\n"
         "    own times, from 0, and not the time that passed between two sessions. A trace\n"
         "    breaks where no frame came for more than a second.\n"
         "\n"
         "    The log needs the columns time_ms, rpm, lambda_v and tps_v, in any order, and\n"
         "    reads actuator_steps and default_steps when it has them; other columns are not\n"
         "    read. A missing column, an empty field or one that is not a number, a time that\n"
         "    goes back within a session, or a log with no rows is refused with the line it is\n"
         "    on.\n"
         "\n"
         "OPTIONS\n"
         "    -o, --output IMAGE   the image to write (.png or .svg); it is replaced\n"
         "    --from SECONDS       plot from this time on (seconds on the plot's time axis,\n"
         "                         from the start of the log's first view session)\n"
         "    --to SECONDS         plot up to this time\n"
         "    -h, --help           show this text\n"
         "\n"
         "EXIT STATUS\n"
         "    0 the image is written; 1 the log cannot be read or is refused, holds no frame\n"
         "    between --from and --to, or the image cannot be written; 2 a bad command line.\n";
}

int run_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    // An empty command line is an error with status 2, while help that was asked for goes to out
    // with status 0.
    if (args.empty()) throw Usage("name a command: plot");
    if (args[0] == "--help" || args[0] == "-h") {
      out << manual();
      return kDone;
    }
    if (args[0] != "plot") throw Usage("unknown command " + args[0]);
    const PlotRequest request = parse_plot(args);
    if (request.help) {
      out << manual();
      return kDone;
    }
    return plot(request, err);
  } catch (const Usage& usage) {
    err << "zel-log: " << usage.what() << "\nTry 'zel-log --help'.\n";
    return kBadUsage;
  } catch (const std::exception& failure) {
    err << "zel-log: " << failure.what() << "\n";
    return kFailed;
  }
}

}  // namespace zellog
