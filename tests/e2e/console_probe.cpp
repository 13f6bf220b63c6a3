// A program on the terminal console alone: it shows a small screen with the cursor hidden and
// echoes the DOS codes of every key it reads, "KEY n: code" or "KEY n: 0 scan", one line per key.
// 'q' ends it normally.
#include "platform/console.h"
#include "platform/terminal_console.h"

int main() {
  platform::start_terminal_console();
  textattr(0x0F);
  clrscr();
  _setcursortype(_NOCURSOR);
  textcolor(14);
  gotoxy(10, 2);
  cprintf("CONSOLE PROBE");
  textcolor(15);
  gotoxy(10, 3);
  cprintf("q ends");
  constexpr int kLines = 18;
  for (int count = 1;; ++count) {
    int code = getch();
    gotoxy(10, 5 + (count - 1) % kLines);
    if (code == 0)
      cprintf("KEY %d: 0 %d     ", count, getch());
    else
      cprintf("KEY %d: %d       ", count, code);
    if (code == 'q') return 0;
  }
}
