/*
 * Keeps a fixed table of undo records that ordinary code fills and a fatal-signal handler walks. A
 * slot is claimed, filled, then published; release() frees it again. The walk takes no lock and
 * allocates nothing: it passes over slots that are not ready.
 */
#include "fatal_signal_slots.h"

#include <cstring>

namespace platform::fatal_signals {
namespace {

enum State : int { kFree, kFilling, kReady };
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

constexpr int kSlots = 16;
Undo slots[kSlots];
std::atomic<unsigned long> next_order{1};

Slot with_text(Kind kind, int fd, std::string_view text, bool terminated) {
  // A path of 4095 bytes just fits the 4096-byte buffer with its NUL; a longer one is refused
  // before a slot is taken.
  if (text.size() + (terminated ? 1 : 0) > sizeof(Undo::text)) return kNoSlot;
  Undo* u = claim();
  if (u == nullptr) return kNoSlot;
  u->kind = kind;
  u->fd = fd;
  u->length = text.size();
  std::memcpy(u->text, text.data(), text.size());
  if (terminated) u->text[text.size()] = '\0';
  return publish(*u);
}

}  // namespace

Undo* claim() {
  for (Undo& u : slots) {
    // Set anew for each slot, because a failed exchange overwrites it with the state it found.
    int expected = kFree;
    if (u.state.compare_exchange_strong(expected, kFilling)) return &u;
  }
  return nullptr;
}

Slot publish(Undo& u) {
  u.order = next_order.fetch_add(1);
  // Stored last, with release order: a handler that loads kReady also sees the order and the
  // filled fields.
  u.state.store(kReady, std::memory_order_release);
  return static_cast<Slot>(&u - slots);
}

void undo_all() {
  // Latest first: pick the newest slot not yet undone, again and again (there are few).
  bool done[kSlots] = {};
  for (;;) {
    int newest = -1;
    for (int i = 0; i < kSlots; ++i) {
      if (done[i] || slots[i].state.load(std::memory_order_acquire) != kReady) continue;
      if (newest < 0 || slots[i].order > slots[newest].order) newest = i;
    }
    if (newest < 0) return;
    done[newest] = true;
    undo(slots[newest]);
  }
}

Slot write_on_signal(int fd, std::string_view bytes) {
  return with_text(Kind::write_bytes, fd, bytes, false);
}

Slot remove_on_signal(std::string_view path) { return with_text(Kind::remove_file, -1, path, true); }

void release(Slot slot) {
  if (slot < 0 || slot >= kSlots) return;
  slots[slot].state.store(kFree, std::memory_order_release);
}

}  // namespace platform::fatal_signals
