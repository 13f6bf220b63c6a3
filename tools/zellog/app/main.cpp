// zel-log: plots the data log of the configurator's live view (see command.h).
#include <iostream>
#include <string>
#include <vector>

#include "command.h"

int main(int argc, char** argv) {
  return zellog::run_command(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
