#pragma once
// The zel-log command line, apart from main so that tests run it in-process.
#include <ostream>
#include <string>
#include <vector>

namespace zellog {

// Exit statuses: 0 done, 1 a log that cannot be read or a plot that cannot be written, 2 a bad
// command line.
int run_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The manual page --help prints.
std::string manual();

}  // namespace zellog
