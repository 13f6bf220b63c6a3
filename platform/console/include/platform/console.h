#pragma once
// The text console the configurator draws on: an 80 x 25 screen of character and
// attribute cells, columns and rows counted from 1, with the DOS console's calls.
// The active backend shows it on the user's terminal (ncurses) or keeps it in memory (tests).

void gotoxy(int x, int y);
// printf-style output at the cursor in the current attribute. A line feed moves one row
// down in the same column; writing past column 80 wraps; past the last cell it scrolls.
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void textcolor(int color);  // foreground colour 0..15, background kept
void textattr(int attr);    // whole attribute: background << 4 | foreground
void clrscr();              // clears to the current attribute, cursor to 1,1

enum CursorShape { _NOCURSOR = 0, _SOLIDCURSOR = 1, _NORMALCURSOR = 2 };
void _setcursortype(int shape);

// Blocking key read. Extended keys arrive as 0, then the scan code.
int getch();
// Non-zero when a key (or the second code of an extended key) is waiting.
int kbhit();
