// The installer program: the drives (drive D is the directory it was started in, taken now),
// a window of the desktop (when a display is there) as the graphics screen, with the keys typed
// into it; the user's terminal only for the text-mode notice that graphics cannot start, then
// the installer itself.
#include "installer/polacco.h"
#include "platform/dosfiles.h"
#include "platform/program.h"
#include "platform/terminal_on_demand.h"
#include "platform/window_display.h"

int main() {
  platform::dos::start_drives();
  platform::use_terminal_on_demand();
  platform::graphics::use_window_display();
  platform::end_program(polacco_main());
}
