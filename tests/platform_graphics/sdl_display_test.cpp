// The SDL display on SDL's dummy video driver: no window system needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "drive_fixture.h"
#include "platform/program.h"
#include "platform/sdl_keys.h"
#include "platform/window_display.h"

using platform::Key;
using namespace platform::graphics;

namespace {

// The modifiers travel inside the event, as SDL reports them with each press, so a case can hold
// Ctrl or Alt without touching SDL's own keyboard state.
SDL_Event key_down(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  event.key.keysym.mod = modifiers;
  return event;
}

SDL_Event text_input(const char* text) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // Copies at most one byte less than the array holds; the event starts zeroed, so the text is
  // always terminated and a longer one is cut.
  std::strncpy(event.text.text, text, sizeof event.text.text - 1);
  return event;
}

// Each case is what the window reports for one or more key presses, in order.
TEST(SdlKeys, KeysArriveAsTheDosKeyboardDeliversThem) {
  // A key is a code and a flag for the extended keys: up is {72, true}, while the letter 'H', also
  // 72, would be {72, false}. Ctrl with a letter gives its place in the alphabet, A as 1 and Z as
  // 26, except that Ctrl+J arrives as 13 and not 10. Pressing Ctrl or Alt alone gives no key.
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    std::vector<Key> keys;
  } cases[] = {
      {"text",
       {text_input("aZ3 '")},
       {{'a', false}, {'Z', false}, {'3', false}, {' ', false}, {'\'', false}}},
      {"text outside ASCII: code page 437",
       {text_input("\xC3\xA8\xC3\xB1\xC3\x87\xC2\xA3")},
       {{138, false}, {164, false}, {128, false}, {156, false}}},
      {"a character code page 437 has not: nothing",
       {text_input("a\xE2\x82\xAC\xC5\x82z")},
       {{'a', false}, {'z', false}}},
      {"enter", {key_down(SDLK_RETURN)}, {{13, false}}},
      {"keypad enter", {key_down(SDLK_KP_ENTER)}, {{13, false}}},
      {"escape", {key_down(SDLK_ESCAPE)}, {{27, false}}},
      {"backspace", {key_down(SDLK_BACKSPACE)}, {{8, false}}},
      {"up", {key_down(SDLK_UP)}, {{72, true}}},
      {"down", {key_down(SDLK_DOWN)}, {{80, true}}},
      {"left", {key_down(SDLK_LEFT)}, {{75, true}}},
      {"right", {key_down(SDLK_RIGHT)}, {{77, true}}},
      {"delete", {key_down(SDLK_DELETE)}, {{83, true}}},
      {"F1", {key_down(SDLK_F1)}, {{59, true}}},
      {"F10", {key_down(SDLK_F10)}, {{68, true}}},
      {"F12", {key_down(SDLK_F12)}, {{134, true}}},
      {"a letter's key press: its text comes as text input",
       {key_down(SDLK_a), text_input("a")},
       {{'a', false}}},
      {"Ctrl+A", {key_down(SDLK_LCTRL, KMOD_LCTRL), key_down(SDLK_a, KMOD_LCTRL)}, {{1, false}}},
      {"Ctrl+Z with the right Ctrl", {key_down(SDLK_z, KMOD_RCTRL)}, {{26, false}}},
      {"Ctrl+J: as the terminal's line feed, ENTER", {key_down(SDLK_j, KMOD_LCTRL)}, {{13, false}}},
      {"Ctrl+[", {key_down(SDLK_LEFTBRACKET, KMOD_LCTRL)}, {{27, false}}},
      {"Ctrl+]", {key_down(SDLK_RIGHTBRACKET, KMOD_LCTRL)}, {{29, false}}},
      {"Alt+X and its text: the extended key alone",
       {key_down(SDLK_LALT, KMOD_LALT), key_down(SDLK_x, KMOD_LALT), text_input("x")},
       {{45, true}}},
      {"Alt+Q, Alt+A, Alt+M",
       {key_down(SDLK_q, KMOD_LALT), key_down(SDLK_a, KMOD_LALT), key_down(SDLK_m, KMOD_LALT)},
       {{16, true}, {30, true}, {50, true}}},
      {"Alt+1, Alt+9, Alt+0, Alt+-, Alt+=",
       {key_down(SDLK_1, KMOD_LALT), key_down(SDLK_9, KMOD_LALT), key_down(SDLK_0, KMOD_LALT),
        key_down(SDLK_MINUS, KMOD_LALT), key_down(SDLK_EQUALS, KMOD_LALT)},
       {{120, true}, {128, true}, {129, true}, {130, true}, {131, true}}},
      {"Alt+X without text input, then a letter: the letter's text counts",
       {key_down(SDLK_x, KMOD_LALT), key_down(SDLK_y), text_input("y")},
       {{45, true}, {'y', false}}},
      {"AltGr makes characters", {key_down(SDLK_e, KMOD_RALT), text_input("\xC3\xA9")}, {{130, false}}},
      {"Alt with an arrow stays the arrow", {key_down(SDLK_UP, KMOD_LALT)}, {{72, true}}},
  };
  for (const Case& c : cases) {
    // A new translator for each case, because it remembers things between events: after Alt+X the
    // text "x" is dropped, and that must not swallow the first text of the next case.
    SdlKeyTranslator translator;
    std::vector<Key> keys;
    // One event may give several keys, as the text "aZ3 '" gives five, or none, as a plain
    // letter's press does; they are joined in the order they come.
    for (const SDL_Event& event : c.events)
      for (Key key : translator.dos_keys(event)) keys.push_back(key);
    EXPECT_EQ(keys, c.keys) << c.what;
  }
}

class SdlDisplayTest : public ::testing::Test {
 protected:
  // Clearing both display variables keeps the tests off a real screen where there is one, and the
  // dummy driver named here takes its place.
  void SetUp() override {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  }
  // Members are built before SetUp runs, so they meet the three variables before it changes them.
  SavedVariable display_{"DISPLAY"}, wayland_{"WAYLAND_DISPLAY"}, driver_{"SDL_VIDEODRIVER"};
};

TEST_F(SdlDisplayTest, WithoutADisplayNamedThereIsNone) {
  ::unsetenv("SDL_VIDEODRIVER");
  // SetUp has already cleared the other two variables, so now none of the three names a way to
  // show a window; the answer is a null display and not an error.
  EXPECT_EQ(open_window_display(), nullptr);
}

// The window the display opened: the only one there is.
SDL_Window* the_window() {
  // SDL numbers its windows from 1 and gives null for an id that is not in use, so trying the low
  // ids finds the window without any help from the display.
  for (Uint32 id = 1; id < 100; ++id)
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
  return nullptr;
}

TEST_F(SdlDisplayTest, TheWindowShowsTheScreenInItsColours) {
  std::unique_ptr<Display> display = open_window_display();
  ASSERT_NE(display, nullptr);
  Framebuffer screen;
  screen.set_background(1);
  // Each shape has its own colour and none is placed symmetrically except the frame, so a shifted,
  // mirrored or wrongly coloured copy gives pixels that differ.
  screen.frame(0, 0, 639, 479, 14);
  screen.fill_rect(275, 210, 307, 237, 3);
  screen.line(10, 400, 600, 20, 12);
  display->show(screen);

  SDL_Window* window = the_window();
  ASSERT_NE(window, nullptr);
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  // This renderer belongs to the display; the test only reads through it and must not destroy it.
  SDL_Renderer* renderer = SDL_GetRenderer(window);
  ASSERT_NE(renderer, nullptr);
  std::vector<Uint32> shown(640 * 480);
  // The row length is given in bytes: 640 pixels of 4 bytes are 2560.
  ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(), 640 * 4), 0);
  // Differences are counted and checked once, as a check for each of the 307200 pixels could flood
  // the output.
  int wrong = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      // Looked up in the screen's own palette, so whatever set_background changed there is
      // expected in the window too.
      const Rgb& c = screen.palette()[screen.pixel(x, y)];
      // Alpha, red, green and blue from the top byte down: a colour of 0, 0, 170 becomes
      // 0xFF0000AA.
      Uint32 expected = 0xFF000000u | Uint32{c.r} << 16 | Uint32{c.g} << 8 | c.b;
      // The alpha byte is forced to full on the value read back too, so only the three colours are
      // compared.
      wrong += (shown[static_cast<std::size_t>(y * 640 + x)] | 0xFF000000u) != expected;
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(SdlDisplayTest, KeysTypedIntoTheWindowComeInOrder) {
  std::unique_ptr<Display> display = open_window_display();
  ASSERT_NE(display, nullptr);
  EXPECT_TRUE(display->has_keyboard());
  // Nothing has been typed yet, so the answer is no key; events that opening the window may have
  // queued must not count as one.
  EXPECT_EQ(display->take_key(0), std::nullopt);
  // Text and key presses are mixed because they are different SDL events, yet must come out of one
  // queue in the order typed.
  SDL_Event events[] = {text_input("2"), key_down(SDLK_UP), text_input("q")};
  // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
  // number on failure.
  for (SDL_Event& event : events) ASSERT_EQ(SDL_PushEvent(&event), 1);
  EXPECT_EQ(display->take_key(0), (Key{'2', false}));
  EXPECT_EQ(display->take_key(0), (Key{72, true}));
  EXPECT_EQ(display->take_key(50), (Key{'q', false}));
  // Each key is handed out once, so after three there are none left.
  EXPECT_EQ(display->take_key(0), std::nullopt);
}

TEST_F(SdlDisplayTest, ClosingTheWindowEndsTheProgramWithStatusOne) {
  std::unique_ptr<Display> display = open_window_display();
  ASSERT_NE(display, nullptr);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  // Must be set before the key is asked for: the program's end then arrives as an exception that
  // the test can catch, and the test process goes on.
  platform::set_ending(platform::throw_program_ended);
  try {
    display->take_key(0);
    // Reached only when take_key returns, which means that closing the window was ignored.
    ADD_FAILURE() << "the program went on";
  } catch (const platform::ProgramEnded& ended) {
    EXPECT_EQ(ended.status, 1);
  }
  // Takes the throwing ending away again, so that it does not stay in force for the tests that run
  // later in this process.
  platform::set_ending(nullptr);
}

}  // namespace
