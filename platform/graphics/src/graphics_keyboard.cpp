#include "graphics_keyboard.h"

namespace platform::graphics {
namespace {
// How long one wait on the window lasts before the text console is looked at again.
constexpr unsigned kWaitSliceMs = 10;
}  // namespace

bool GraphicsKeyboard::key_waiting() {
  if (!typed_.empty()) return true;
  if (std::optional<Key> key = display_.take_key(0)) {
    typed_.push_back(*key);
    return true;
  }
  return text_.code_waiting();
}

Key GraphicsKeyboard::read_key() {
  for (;;) {
    if (!typed_.empty()) {
      Key key = typed_.front();
      typed_.pop_front();
      return key;
    }
    if (std::optional<Key> key = display_.take_key(0)) return *key;
    // Without a window keyboard the text console's own wait is the only one.
    if (!display_.has_keyboard() || text_.code_waiting()) return from_text_console();
    if (std::optional<Key> key = display_.take_key(kWaitSliceMs)) return *key;
  }
}

Key GraphicsKeyboard::from_text_console() {
  int code = text_.next_code();
  if (code != 0) return {code, false};
  return {text_.next_code(), true};
}

}  // namespace platform::graphics
