// The installer program: the drives (drive D is the directory it was started in, taken now),
// the user's terminal as the text console, an SDL window (when a display is there) as the
// graphics screen, then the installer itself.
#include "installer/polacco.h"
#include "platform/dosfiles.h"
#include "platform/program.h"
#include "platform/sdl_display.h"
#include "platform/terminal_console.h"

int main() {
  platform::dos::start_drives();
  platform::start_terminal_console();
  platform::graphics::use_sdl_display();
  platform::end_program(polacco_main());
}
