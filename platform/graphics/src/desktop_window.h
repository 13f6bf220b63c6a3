#pragma once
// What the graphics mode's windows on a desktop share, whatever draws them: the framebuffer
// turned into 32-bit pixels through its palette, and the keys typed into the window, queued
// until the installer asks for one.
#include <cstdint>
#include <deque>
#include <optional>
#include <span>

#include "platform/graphics_display.h"

namespace platform::graphics {

// The screen's pixels as 0xAARRGGBB words (`alpha` in the top byte), row after row.
void to_rgb32(const Framebuffer& screen, std::span<std::uint32_t> out, std::uint8_t alpha);

class DesktopWindow : public Display {
 public:
  std::optional<Key> take_key(unsigned wait_ms) final;
  bool has_keyboard() const final { return true; }

 protected:
  // Handles the window's events that have come, waiting up to `wait_ms` for the first when
  // none has.
  virtual void pump(unsigned wait_ms) = 0;
  void typed(Key key) { typed_.push_back(key); }

 private:
  std::deque<Key> typed_;
};

}  // namespace platform::graphics
