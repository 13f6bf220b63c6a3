#include <SDL.h>

#include <cstdlib>
#include <deque>
#include <vector>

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

class SdlDisplay final : public Display {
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
    std::vector<std::uint32_t> colours(16);
    for (std::size_t k = 0; k < 16; ++k) {
      const Rgb& c = screen.palette()[k];
      colours[k] = 0xFF000000u | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
    }
    for (std::size_t k = 0; k < pixels_.size(); ++k) pixels_[k] = colours[screen.pixels()[k] & 15];
    SDL_UpdateTexture(texture_, nullptr, pixels_.data(), kWidth * static_cast<int>(sizeof(std::uint32_t)));
    present();
    pump(0);
  }

  std::optional<Key> take_key(unsigned wait_ms) override {
    pump(typed_.empty() ? wait_ms : 0);
    if (typed_.empty()) return std::nullopt;
    Key key = typed_.front();
    typed_.pop_front();
    return key;
  }

  bool has_keyboard() const override { return true; }

 private:
  void present() {
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  // Handles the events that have come, waiting up to `wait_ms` for the first when none has.
  void pump(unsigned wait_ms) {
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
    for (Key key : keys_.dos_keys(event)) typed_.push_back(key);
  }

  bool video_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::vector<std::uint32_t> pixels_ = std::vector<std::uint32_t>(static_cast<std::size_t>(kWidth) * kHeight);
  SdlKeyTranslator keys_;
  std::deque<Key> typed_;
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
