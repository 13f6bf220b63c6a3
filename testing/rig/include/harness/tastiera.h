#pragma once
// Keys for a screen that talks to the ECU between them: each key falls due a fixed pause
// after the one before, so that the transactions an action starts have ended before the
// next key is waiting (a waiting key makes a transaction give up).
//
//   harness::Tastiera(rig).giu(2).invio().testo("3000\r").esc();
#include <string_view>

#include "harness/rig.h"
#include "platform/memory_console.h"

namespace harness {

class Tastiera {
 public:
  // One virtual second between keys: far more than any chain of successful transactions
  // takes, less than the more than 20 timed-out waits after which one gives up.
  static constexpr platform::Micros kPausa = 1'000'000;

  explicit Tastiera(Rig& rig) : rig_(rig), quando_(rig.now()) {}

  Tastiera& testo(std::string_view caratteri) {
    for (char c : caratteri) rig_.keys().at(prossimo(), static_cast<unsigned char>(c));
    return *this;
  }
  Tastiera& tasto(int codice) {
    rig_.keys().at(prossimo(), codice);
    return *this;
  }
  Tastiera& invio() { return tasto('\r'); }
  Tastiera& esc() { return tasto(27); }
  Tastiera& spazio() { return tasto(' '); }
  Tastiera& giu(int volte = 1) { return esteso(platform::scan::kDown, volte); }
  Tastiera& su(int volte = 1) { return esteso(platform::scan::kUp, volte); }
  // The next key falls due `pausa` after the previous one instead of the usual pause.
  Tastiera& dopo(platform::Micros pausa) {
    quando_ += pausa - kPausa;
    return *this;
  }

 private:
  Tastiera& esteso(int scan, int volte) {
    for (int k = 0; k < volte; ++k) rig_.keys().extended_at(prossimo(), scan);
    return *this;
  }
  platform::Micros prossimo() { return quando_ += kPausa; }

  Rig& rig_;
  platform::Micros quando_;
};

}  // namespace harness
