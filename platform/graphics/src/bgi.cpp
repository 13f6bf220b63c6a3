// The BGI calls on the graphics mode's state: the screen, the font, the display and the
// current colours and text style.
#include <memory>
#include <optional>
#include <string>

#include "graphics_keyboard.h"
#include "platform/dosfiles.h"
#include "platform/graphics.h"
#include "platform/graphics_display.h"
#include "platform/program.h"
#include "platform/stroked_text.h"

namespace platform::graphics {
namespace {

constexpr const char* kFontFile = "FUTURAL.JHF";
constexpr int kMaxCharSize = 10;
constexpr int kWhite = 15;

// The order of the members matters: they are built from top to bottom and destroyed in reverse.
// The keyboard keeps a reference to the object behind display, so display has to come before it,
// and nothing may replace display while the mode lives.
struct GraphicsMode {
  GraphicsMode(StrokeFont f, std::unique_ptr<Display> d, ConsoleBackend& text)
      : font(std::move(f)), display(std::move(d)), keyboard(text, *display), text_console(text) {}
  Framebuffer screen;
  StrokeFont font;
  std::unique_ptr<Display> display;
  GraphicsKeyboard keyboard;
  ConsoleBackend& text_console;
  int colour = kWhite;
  int fill_colour = kWhite;
  TextPlacement placement;
  // The id add_cleanup gave; closegraph needs it to withdraw end_graphics.
  int cleanup = 0;
};

// Empty until set_display_opener is called, which initgraph treats like a display that cannot be
// opened.
DisplayOpener opener;
// Null outside graphics mode; every drawing call gets at it through active().
std::unique_ptr<GraphicsMode> mode;
// The last error, kept until graphresult fetches it. Drawing calls that succeed leave it alone, so
// an earlier error is not lost.
int result = grOk;

// The font file in the driver directory, read through the DOS file services.
std::optional<StrokeFont> load_font(std::string directory, int& error) {
  // A separator goes in only where the directory needs one: "FONTS" gets a backslash before the
  // file name, while "C:" gives "C:FUTURAL.JHF". An empty directory leaves the bare file name.
  if (!directory.empty() && directory.back() != '\\' && directory.back() != '/' && directory.back() != ':')
    directory += '\\';
  std::FILE* file = platform::dos::open_file(directory + kFontFile, "rb");
  if (file == nullptr) {
    error = grFontNotFound;
    return std::nullopt;
  }
  std::string text;
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  // fread returns 0 at the end of the file and on a read error alike, so the stream is asked which
  // it was before it is closed.
  bool read_whole = !std::ferror(file);
  std::fclose(file);
  std::optional<StrokeFont> font = read_whole ? StrokeFont::parse(text) : std::nullopt;
  if (!font) error = grInvalidFont;
  return font;
}

// The graphics mode for a drawing call, or null (with grNoInitGraph recorded) outside it.
GraphicsMode* active() {
  // Callers return at once on null, so a drawing call outside graphics mode does nothing but
  // record the error.
  if (!mode) result = grNoInitGraph;
  return mode.get();
}

// Sends the whole screen, so each call that changes pixels or the palette ends with it.
void shown(GraphicsMode& m) { m.display->show(m.screen); }

bool is_colour(int colour) { return colour >= 0 && colour <= 15; }

// Runs from closegraph or as the program's cleanup. The text console is made active again before
// the mode goes, because the active console is the keyboard inside the mode and would otherwise be
// left dangling.
void end_graphics() {
  if (!mode) return;
  set_active_console(&mode->text_console);
  mode.reset();
}

}  // namespace

void set_display_opener(DisplayOpener o) { opener = std::move(o); }

// The pointer holds only until the mode ends.
const Framebuffer* current_screen() { return mode ? &mode->screen : nullptr; }

}  // namespace platform::graphics

using namespace platform::graphics;

// Checks driver and mode, then loads the font, then opens the display, and installs the mode only
// when all of that worked. A failure leaves the program in text mode with the error in both
// graphresult and *graphdriver.
void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver) {
  // An open mode is closed first, even if the new one then fails. This also makes the text console
  // active again, so the new mode does not take the old mode's keyboard for it.
  closegraph();
  auto fail = [&](int error) {
    result = error;
    *graphdriver = error;
  };
  if (*graphdriver == DETECT) {
    *graphdriver = VGA;
    *graphmode = VGAHI;
  }
  if (*graphdriver != VGA) return fail(grInvalidDriver);
  if (*graphmode != VGAHI) return fail(grInvalidMode);
  int error = grOk;
  std::optional<StrokeFont> font = load_font(pathtodriver ? pathtodriver : "", error);
  if (!font) return fail(error);
  std::unique_ptr<Display> display = opener ? opener() : nullptr;
  if (!display) return fail(grNotDetected);

  // active_console() has to be read before the keyboard is installed below: it is the console
  // end_graphics goes back to.
  mode = std::make_unique<GraphicsMode>(std::move(*font), std::move(display), platform::active_console());
  mode->cleanup = platform::add_cleanup(end_graphics);
  platform::set_active_console(&mode->keyboard);
  result = grOk;
  shown(*mode);
}

// Reading the result clears it, so a second call in a row gives grOk.
int graphresult() {
  int last = result;
  result = grOk;
  return last;
}

void closegraph() {
  if (!mode) return;
  // The registered cleanup is withdrawn here and not in end_graphics, which is itself that
  // cleanup.
  platform::remove_cleanup(mode->cleanup);
  end_graphics();
}

// Changes only what palette entry 0 looks like. The pixels keep their indices, so everything drawn
// in colour 0 changes with the background.
void setbkcolor(int color) {
  GraphicsMode* m = active();
  if (!m) return;
  if (!is_colour(color)) {
    result = grError;
    return;
  }
  m->screen.set_background(color);
  shown(*m);
}

void cleardevice() {
  GraphicsMode* m = active();
  if (!m) return;
  // Index 0 shows the current background colour, which need not be black.
  m->screen.fill(0);
  shown(*m);
}

void setcolor(int color) {
  GraphicsMode* m = active();
  if (!m) return;
  if (is_colour(color))
    m->colour = color;
  else
    result = grError;
}

void settextstyle(int font, int direction, int charsize) {
  GraphicsMode* m = active();
  if (!m) return;
  // The font is checked before the rest, so a wrong font gives grInvalidFontNum whatever the other
  // arguments are. A refused call keeps the old style.
  if (font != SANS_SERIF_FONT) {
    result = grInvalidFontNum;
    return;
  }
  if (direction != HORIZ_DIR || charsize < 0 || charsize > kMaxCharSize) {
    result = grError;
    return;
  }
  m->placement.size = charsize;
}

void settextjustify(int horiz, int vert) {
  GraphicsMode* m = active();
  if (!m) return;
  if (horiz < LEFT_TEXT || horiz > RIGHT_TEXT || vert < BOTTOM_TEXT || vert > TOP_TEXT) {
    result = grError;
    return;
  }
  // The casts rely on the BGI constants having the same numbers as the enumerators, 0 to 2 in both
  // directions.
  m->placement.horizontal = static_cast<Horizontal>(horiz);
  m->placement.vertical = static_cast<Vertical>(vert);
}

// textstring must not be null: its length is measured when it becomes a string_view.
void outtextxy(int x, int y, const char* textstring) {
  GraphicsMode* m = active();
  if (!m) return;
  draw_text(m->screen, m->font, textstring, x, y, m->placement, static_cast<std::uint8_t>(m->colour));
  shown(*m);
}

void rectangle(int left, int top, int right, int bottom) {
  GraphicsMode* m = active();
  if (!m) return;
  m->screen.frame(left, top, right, bottom, static_cast<std::uint8_t>(m->colour));
  shown(*m);
}

void setfillstyle(int pattern, int color) {
  GraphicsMode* m = active();
  if (!m) return;
  if (pattern != SOLID_FILL || !is_colour(color)) {
    result = grError;
    return;
  }
  m->fill_colour = color;
}

void bar(int left, int top, int right, int bottom) {
  GraphicsMode* m = active();
  if (!m) return;
  // Uses the colour of setfillstyle, not that of setcolor.
  m->screen.fill_rect(left, top, right, bottom, static_cast<std::uint8_t>(m->fill_colour));
  shown(*m);
}

int getmaxx() { return kWidth - 1; }

int getmaxy() { return kHeight - 1; }
