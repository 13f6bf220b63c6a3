#pragma once
// The command line of zel-file.
#include <string>
#include <vector>

#include "zelfile/entries.h"

struct Catalogo;

namespace zelfile::app {

enum class Command { show, diff, help };

struct Options {
  Command command = Command::help;
  std::vector<std::string> files;  // one for show, two for diff
  const Catalogo* catalogue = nullptr;
  std::string language = "in";
  bool json = false;
  Assumptions assumptions;
};

// Throws std::invalid_argument with a message for the user on a bad command line.
Options parse_options(const std::vector<std::string>& args);

// The manual page of --help, its lists of codes in the texts of `testi`.
std::string help_text();

}  // namespace zelfile::app
