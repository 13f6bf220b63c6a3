// The installer program: the user's terminal as the text console, an SDL window (when a
// display is there) as the graphics screen, then the installer itself.
#include "installer/polacco.h"
#include "platform/program.h"
#include "platform/sdl_display.h"
#include "platform/terminal_console.h"

int main() {
  platform::start_terminal_console();
  platform::graphics::use_sdl_display();
  platform::end_program(polacco_main());
}
