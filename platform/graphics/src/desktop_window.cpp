/*
 * Turns colour indices into 32-bit pixels through the palette, and hands out typed keys one at a
 * time, oldest first.
 */
#include "desktop_window.h"

namespace platform::graphics {

void to_rgb32(const Framebuffer& screen, std::span<std::uint32_t> out, std::uint8_t alpha) {
  std::uint32_t colours[16];
  for (std::size_t k = 0; k < 16; ++k) {
    const Rgb& c = screen.palette()[k];
    colours[k] = std::uint32_t{alpha} << 24 | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
  }
  for (std::size_t k = 0; k < out.size(); ++k) out[k] = colours[screen.pixels()[k] & 15];
}

std::optional<Key> DesktopWindow::take_key(unsigned wait_ms) {
  // With a key already queued the wait is 0: events are still handled, but the caller is not held
  // up.
  pump(typed_.empty() ? wait_ms : 0);
  if (typed_.empty()) return std::nullopt;
  Key key = typed_.front();
  typed_.pop_front();
  return key;
}

}  // namespace platform::graphics
