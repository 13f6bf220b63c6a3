// A small program on the terminal console, driven by terminal_console_test: it shows
// "READY", then writes the codes of each key it reads on a row of its own ("codes 0 72."
// for the up arrow), plays two tones on "b" and ends on "q". Started with "poll" it waits
// for each key as the live view does, looking with kbhit once a millisecond; started with
// "pause" it first pauses for ten minutes, so that a test can see what happens meanwhile.
#include <cstring>

#include "platform/console.h"
#include "platform/speaker.h"
#include "platform/terminal_console.h"
#include "platform/timing.h"

int main(int argc, char** argv) {
  const bool poll = argc > 1 && std::strcmp(argv[1], "poll") == 0;
  const bool pause = argc > 1 && std::strcmp(argv[1], "pause") == 0;
  platform::start_terminal_console();
  textcolor(15);
  gotoxy(1, 1);
  cprintf("READY");
  if (pause) delay(600'000);
  int row = 3;
  for (;;) {
    while (poll && !kbhit()) delay(1);
    int code = getch();
    gotoxy(1, row);
    cprintf("codes %d", code);
    while (kbhit()) cprintf(" %d", getch());  // the scan code of an extended key
    cprintf(".");
    row = row < 24 ? row + 1 : 3;
    if (code == 'q') return 0;
    if (code == 'b') {
      sound(440);
      delay(50);
      nosound();
      sound(880);
      delay(50);
      nosound();
      gotoxy(40, 1);
      cprintf("TONES DONE");
    }
  }
}
