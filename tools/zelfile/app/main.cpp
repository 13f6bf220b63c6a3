// zel-file: shows and compares the configurator's settings files.
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "messages/catalogo.h"
#include "options.h"
#include "report.h"
#include "zelfile/settings_file.h"

namespace {

using namespace zelfile;

// These exit codes are the ones the manual page lists under EXIT STATUS, so a change here needs
// one there. A successful show also returns kSame.
constexpr int kSame = 0;
constexpr int kDifferent = 1;
constexpr int kTrouble = 2;

// The text goes out by length and not as a format string, so a percent sign in a path is printed
// as it is.
void print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The file at `path`, or nothing after a message naming it and what is wrong.
std::optional<SettingsFile> read(const std::string& path) {
  try {
    return read_settings_file(path);
  } catch (const BadFile& e) {
    std::fprintf(stderr, "zel-file: %s: %s\n", path.c_str(), e.what());
    return std::nullopt;
  }
}

int show(const app::Options& o) {
  const std::optional<SettingsFile> file = read(o.files[0]);
  // The message is already on standard error by now; only the exit code is left to set.
  if (!file) return kTrouble;
  const std::vector<Entry> entries = describe_all(*file, o.assumptions);
  print(o.json ? app::show_json(o.files[0], entries, o) : app::show_text(o.files[0], entries, o.assumptions));
  return kSame;
}

int diff(const app::Options& o) {
  // Both files are read before either result is tested, so two bad files give two messages in one
  // run.
  const std::optional<SettingsFile> a = read(o.files[0]);
  const std::optional<SettingsFile> b = read(o.files[1]);
  if (!a || !b) return kTrouble;
  const std::vector<Difference> found = differences(*a, *b, o.assumptions);
  print(o.json ? app::diff_json(o.files[0], o.files[1], found, o)
               : app::diff_text(o.files[0], o.files[1], found, o.assumptions));
  return found.empty() ? kSame : kDifferent;
}

}  // namespace

int main(int argc, char** argv) {
  app::Options options;
  try {
    // The program's own name, argv[0], is left out: parse_options takes the first word that is not
    // an option as the command.
    options = app::parse_options(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "zel-file: %s\nTry 'zel-file --help' for the manual.\n", e.what());
    return kTrouble;
  }
  // This must come before the switch: the manual's code lists, the entries' texts and the row
  // names all read `testi`. The pointer is set even without --lang, since parse_options starts
  // from a default catalogue.
  testi = options.catalogue;
  switch (options.command) {
    case app::Command::help:
      print(app::help_text());
      return kSame;
    case app::Command::show:
      return show(options);
    case app::Command::diff:
      return diff(options);
  }
  // Every command above returns; this line covers a value outside the enumeration.
  return kTrouble;
}
