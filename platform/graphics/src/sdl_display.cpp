#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "desktop_window.h"
#include "platform/program.h"
#include "platform/sdl_keys.h"
#include "platform/window_display.h"

namespace platform::graphics {
namespace {

constexpr const char* kWindowTitle = "VGA 640 x 480";

bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// SDL would otherwise fall back on a driver that shows nothing; the choice is made here.
bool display_there() { return named("SDL_VIDEODRIVER") || named("DISPLAY") || named("WAYLAND_DISPLAY"); }

class SdlDisplay final : public DesktopWindow {
 public:
  bool open() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    video_ = true;
    window_ =
        SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight, 0);
    if (window_ == nullptr) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) return false;
    texture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    if (texture_ == nullptr) return false;
    SDL_StartTextInput();
    return true;
  }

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

  void pump(unsigned wait_ms) override {
    SDL_Event event;
    bool got = wait_ms > 0 ? SDL_WaitEventTimeout(&event, static_cast<int>(wait_ms)) != 0
                           : SDL_PollEvent(&event) != 0;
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
