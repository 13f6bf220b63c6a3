#pragma once
// The keyboard and speaker of the graphics mode: keys typed into the display's window and
// keys of the text console (the terminal the program was started from) both count, in the
// order they are read; tones sound on the text console's speaker.
#include <deque>

#include "platform/console_backend.h"
#include "platform/graphics_display.h"

namespace platform::graphics {

class GraphicsKeyboard final : public ConsoleBackend {
 public:
  GraphicsKeyboard(ConsoleBackend& text_console, Display& display) : text_(text_console), display_(display) {}
  Speaker& speaker() override { return text_.speaker(); }

 protected:
  bool key_waiting() override;
  Key read_key() override;

 private:
  Key from_text_console();
  ConsoleBackend& text_;
  Display& display_;
  std::deque<Key> typed_;  // window keys a look for a key has already taken
};

}  // namespace platform::graphics
