// The English configurator with the full main menu whatever layout the build fixed: the
// software configuration's end-to-end test runs in every build configuration.
#include "configurator/solka.h"
#include "platform/pc_machine.h"
#include "platform/program.h"
#include "platform/terminal_console.h"

int main() {
  platform::start_pc_hardware();
  platform::start_terminal_console();
  ridotto = 0;
  platform::end_program(solka_main());
}
