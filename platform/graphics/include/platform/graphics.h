#pragma once
// The BGI graphics calls the installer uses, on the VGA screen of 640 x 480 pixels in 16
// colours (framebuffer.h), shown by the display that platform::graphics::set_display_opener
// chose (an SDL window for the programs, a display in memory for the tests).
//
// initgraph takes the VGA driver (or DETECT) in its high mode, reads the stroked sans-serif
// font FUTURAL.JHF from the driver path through the DOS file services (the VGA driver itself
// is built in) and opens the display. While the graphics mode is on, the keyboard calls
// (getch, kbhit) take the keys typed into the display's window as well as those of the text
// console, and the speaker calls sound on the text console's speaker. Every drawing call
// reaches the display at once, as the VGA memory would. closegraph gives the keyboard back to
// the text console; the graphics mode also ends with the program.
//
// Every call records its outcome for graphresult; a call made outside the graphics mode does
// nothing and records grNoInitGraph. The subset draws with the stroked sans-serif font only
// (it is the font from the start), horizontally, in character sizes 0..10 (stroked_text.h).

enum {
  DETECT = 0,  // initgraph: pick the driver and mode
  VGA = 9,
  VGAHI = 2,  // 640 x 480, 16 colours
};

enum {
  grOk = 0,
  grNoInitGraph = -1,
  grNotDetected = -2,  // no display to show the graphics on
  grInvalidDriver = -4,
  grFontNotFound = -8,
  grInvalidMode = -10,
  grError = -11,  // a value the subset does not take
  grInvalidFont = -13,
  grInvalidFontNum = -14,
};

enum { SANS_SERIF_FONT = 3 };
enum { HORIZ_DIR = 0 };
enum { LEFT_TEXT = 0, CENTER_TEXT = 1, RIGHT_TEXT = 2, BOTTOM_TEXT = 0, TOP_TEXT = 2 };
enum { SOLID_FILL = 1 };

// On success the graphics mode is on and graphresult gives grOk; on failure `*graphdriver`
// holds the error as well.
void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
// The outcome of the last call that recorded one, then grOk again.
int graphresult();
void closegraph();

void setbkcolor(int color);  // the colour index 0 shows, one of the 16 standard colours
void cleardevice();          // everything to index 0
void setcolor(int color);    // the drawing colour of lines and text, 0..15
void settextstyle(int font, int direction, int charsize);
void settextjustify(int horiz, int vert);
void outtextxy(int x, int y, const char* textstring);
void rectangle(int left, int top, int right, int bottom);
void setfillstyle(int pattern, int color);
void bar(int left, int top, int right, int bottom);  // filled, without an outline
int getmaxx();                                       // 639
int getmaxy();                                       // 479
