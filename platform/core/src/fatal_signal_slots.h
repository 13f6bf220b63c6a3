#pragma once
// The slots of platform/fatal_signals.h, the same on every host: what is to be undone, filled
// by the pieces and read by the host's handler. The host gives undo() and install().
#include <atomic>
#include <cstddef>
#include <string_view>

#include "platform/fatal_signals.h"

namespace platform::fatal_signals {

enum class Kind { write_bytes, restore_settings, remove_file };

// A slot is filled while it is kFilling and read by the handler only once it is kReady, so
// the handler never sees one half made.
struct Undo {
  std::atomic<int> state{0};
  unsigned long order = 0;  // later slots are undone first
  Kind kind = Kind::write_bytes;
  int fd = -1;
  bool release_exclusive = false;
  alignas(8) unsigned char settings[128]{};  // a host's terminal settings, as bytes
  std::size_t length = 0;
  char text[4096]{};  // the bytes to write, or the path with its terminating NUL
};

// A free slot, taken for filling, or nullptr.
Undo* claim();
// Makes a filled slot one the handler undoes.
Slot publish(Undo& u);
// Undoes every slot in use, latest first; from the host's handler.
void undo_all();
// The host's undoing of one slot.
void undo(const Undo& u);

}  // namespace platform::fatal_signals
