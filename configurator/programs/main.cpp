// The configurator program: the PC's serial hardware on the devices named by ZEL_COM1 and
// ZEL_COM2, the user's terminal as the console, then the configurator itself. The hardware
// starts first so that its messages about missing devices come after the terminal has been
// restored.
#include "configurator/solka.h"
#include "platform/pc_machine.h"
#include "platform/program.h"
#include "platform/terminal_console.h"

int main() {
  platform::start_pc_hardware();
  platform::start_terminal_console();
  platform::end_program(solka_main());
}
