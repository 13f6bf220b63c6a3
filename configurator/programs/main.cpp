// The configurator program: the platform's notices in the build's language, on a terminal
// only, the PC's serial hardware on the devices named by ZEL_COM1 and ZEL_COM2, the live view's
// data log when ZEL_LOG names a file, the drives (drive D is the directory it was started in,
// taken now), the user's terminal as the console, then the configurator itself. The hardware
// and the log start first so that their messages about missing devices or files come before
// the screen opens or after the terminal has been restored.
#include "configurator/avvisi_piattaforma.h"
#include "configurator/solka.h"
#include "platform/data_log.h"
#include "platform/dosfiles.h"
#include "platform/pc_machine.h"
#include "platform/program.h"
#include "platform/terminal_console.h"

int main() {
  ConsegnaAvvisiPiattaforma();
  platform::require_terminal();
  platform::start_pc_hardware();
  platform::start_data_log();
  platform::dos::start_drives();
  platform::start_terminal_console();
  platform::end_program(solka_main());
}
