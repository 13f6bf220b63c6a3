// The installer program: the user's terminal as the text console, a window (when a
// display is there) as the graphics screen, then the installer itself.
#include "installer/polacco.h"
#include "platform/program.h"
#include "platform/terminal_console.h"
#include "platform/window_display.h"

int main() {
  platform::start_terminal_console();
  platform::graphics::use_window_display();
  platform::end_program(polacco_main());
}
