#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "desktop_window.h"
#include "platform/program.h"
#include "platform/sdl_keys.h"
#include "platform/window_display.h"

namespace platform::graphics {
namespace {

constexpr const char* kWindowTitle = "VGA 640 x 480";

// A variable that is set but empty counts as not set.
bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// SDL would otherwise fall back on a driver that shows nothing; the choice is made here.
bool display_there() { return named("SDL_VIDEODRIVER") || named("DISPLAY") || named("WAYLAND_DISPLAY"); }

// Whether the driver SDL took shows a window on the user's screen. A display that is named but
// cannot be reached (its server gone, or refusing the connection) makes SDL go on to drivers
// that draw where nobody sees, and the program would wait for keys in a window that is not
// there. A driver named in SDL_VIDEODRIVER is the user's own choice and is taken as it is.
bool shows_a_window(const char* driver) {
  if (named("SDL_VIDEODRIVER")) return true;
  return driver != nullptr && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

class SdlDisplay final : public DesktopWindow {
 public:
  bool open() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    video_ = true;
    if (!shows_a_window(SDL_GetCurrentVideoDriver())) return false;
    // Hidden until its renderer is made: making it may take the window down and up again
    // (to draw through OpenGL), and the window should come up once, ready for keys.
    window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                               SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) return false;
    texture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    if (texture_ == nullptr) return false;
    SDL_ShowWindow(window_);
    SDL_StartTextInput();
    return true;
  }

  // Releases in the reverse order of open, since the texture belongs to the renderer and the
  // renderer to the window. The checks cover an open that stopped halfway.
  ~SdlDisplay() override {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (video_) SDL_Quit();
  }

  void show(const Framebuffer& screen) override {
    to_rgb32(screen, pixels_, 0xFF);
    SDL_UpdateTexture(texture_, nullptr, pixels_.data(), kWidth * static_cast<int>(sizeof(std::uint32_t)));
    present();
    pump(0);
  }

 private:
  void present() {
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  // The wait is a pause rather than SDL_WaitEventTimeout: while that waits on X11, each event
  // it takes in makes SDL send a wake-up message to the window over a second connection to
  // the server. The server may handle the window's destruction on the main connection first
  // (the key that ends the program is such an event), and the message to the destroyed window
  // then ends the program with Xlib's "BadWindow" error, exit status 1. The waits are short
  // slices of the keyboard's wait: a key is seen at most one slice later.
  void pump(unsigned wait_ms) override {
    SDL_Event event;
    bool got = SDL_PollEvent(&event) != 0;
    if (!got && wait_ms > 0) {
      SDL_Delay(wait_ms);
      got = SDL_PollEvent(&event) != 0;
    }
    while (got) {
      handle(event);
      got = SDL_PollEvent(&event) != 0;
    }
  }

  void handle(const SDL_Event& event) {
    if (event.type == SDL_QUIT) platform::end_program(1);
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) present();
    for (Key key : keys_.dos_keys(event)) typed(key);
  }

  bool video_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::vector<std::uint32_t> pixels_ = std::vector<std::uint32_t>(static_cast<std::size_t>(kWidth) * kHeight);
  SdlKeyTranslator keys_;
};

}  // namespace

std::unique_ptr<Display> open_window_display() {
  if (!display_there()) return nullptr;
  auto display = std::make_unique<SdlDisplay>();
  if (!display->open()) return nullptr;
  return display;
}

void use_window_display() { set_display_opener(open_window_display); }

}  // namespace platform::graphics
