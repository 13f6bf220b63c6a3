#pragma once
// Where the graphics mode shows its screen: one display from initgraph to closegraph.
#include <functional>
#include <memory>
#include <optional>

#include "platform/console_backend.h"
#include "platform/framebuffer.h"

namespace platform::graphics {

class Display {
 public:
  virtual ~Display() = default;
  // The screen has changed.
  virtual void show(const Framebuffer& screen) = 0;
  // A key typed into the display, waiting up to `wait_ms` milliseconds for one.
  virtual std::optional<Key> take_key(unsigned wait_ms) = 0;
  // False for a display without a keyboard of its own: its keys come from the text console.
  virtual bool has_keyboard() const = 0;
};

// Opens the display at initgraph, or gives nothing when there is none to be had (initgraph
// then fails with grNotDetected). Until an opener is set there is no display.
using DisplayOpener = std::function<std::unique_ptr<Display>()>;
void set_display_opener(DisplayOpener opener);

// The screen while the graphics mode is on, null otherwise.
const Framebuffer* current_screen();

}  // namespace platform::graphics
