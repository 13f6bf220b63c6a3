#pragma once
// The software configuration on the virtual-time rig: the full main menu, the ECU model
// on COM1, keys typed a second apart (a key that arrives while a transaction waits would
// end the transaction), and the frames the ECU received.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ecusim/memory.h"
#include "harness/rig.h"
#include "harness/tastiera.h"
#include "messages/catalogo.h"
#include "platform/memory_console.h"

namespace software_di_prova {

// One request as the ECU took it: the opcode and its parameter bytes.
using Frame = std::vector<std::uint8_t>;

inline Frame LeggiSettaggio(std::uint8_t n) { return {4, n}; }
inline Frame Settaggio(std::uint8_t n, std::uint8_t v) { return {5, n, v}; }
inline Frame LeggiDato(std::uint8_t a) { return {7, a}; }
inline Frame Dato(std::uint8_t a, std::uint8_t v) { return {8, a, v}; }
inline Frame Apre() { return {12, 1}; }
inline Frame Chiude() { return {12, 0}; }

// What each menu reads on entry, in order, from an ECU with the factory settings (the
// maximum-power threshold not fixed, the open loop and the cut-off types off).
inline const std::vector<Frame> LETTURE_MINIMO = {
    LeggiDato(199), LeggiDato(200),     LeggiDato(174), LeggiDato(175), LeggiDato(184),    LeggiDato(187),
    LeggiDato(182), LeggiSettaggio(21), LeggiDato(194), LeggiDato(193), LeggiSettaggio(3),
};
inline const std::vector<Frame> LETTURE_CROCIERA = {
    LeggiDato(200), LeggiDato(199), LeggiDato(210), LeggiDato(209), LeggiDato(177),
    LeggiDato(178), LeggiDato(188), LeggiDato(189), LeggiDato(183),
};
inline const std::vector<Frame> LETTURE_POTENZA = {
    LeggiSettaggio(4), LeggiSettaggio(9),  LeggiSettaggio(7), LeggiSettaggio(3),
    LeggiDato(193),    LeggiSettaggio(10), LeggiDato(197),    LeggiDato(202),
    LeggiDato(214),    LeggiDato(212),     LeggiDato(211),    LeggiDato(213),
    LeggiDato(180),    LeggiDato(181),     LeggiDato(179),    LeggiSettaggio(6),
};
// The live refresh's read of the threshold in use.
inline const std::vector<Frame> SOGLIA_IN_USO = {LeggiDato(197)};
inline const std::vector<Frame> LETTURE_ALTRE = {
    LeggiSettaggio(16), LeggiDato(185),    LeggiDato(186), LeggiDato(192), LeggiSettaggio(19),
    LeggiSettaggio(20), LeggiSettaggio(3), LeggiDato(193), LeggiDato(196), LeggiDato(219),
};

class SoftwareDiProva : public ::testing::Test {
 protected:
  SoftwareDiProva() { Avvia(harness::Options{}); }

  // A fresh rig, connected, with the full main menu.
  void Avvia(harness::Options opzioni) {
    opzioni.ridotto = 0;
    rig_.reset();  // one rig at a time: each installs the clock and the console
    rig_ = std::make_unique<harness::Rig>(opzioni);
    rig_->connect();
  }

  harness::Rig& rig() { return *rig_; }
  const harness::Rig& rig() const { return *rig_; }
  ecusim::Memory& memoria() { return rig_->ecu().memory(); }

  // Keys a technician types, each a virtual second after the one before.
  harness::Tastiera Tasti() { return harness::Tastiera(*rig_); }

  // Runs `schermo` from a mark on the ECU's log: Frames() and Scritture() then give what
  // the ECU received while it ran. Every key must have been used.
  template <typename F>
  void Esegui(F schermo) {
    inizio_ = rig_->ecu().requests().size();
    ASSERT_EQ(rig_->run([&] { schermo(); }), std::nullopt) << rig_->screen().dump();
    EXPECT_TRUE(rig_->keys().empty()) << rig_->screen().dump();
  }

  // Every request since the mark.
  std::vector<Frame> Frames() const {
    std::vector<Frame> frames;
    const auto& richieste = rig_->ecu().requests();
    for (std::size_t i = inizio_; i < richieste.size(); ++i) {
      Frame f{richieste[i].opcode};
      f.insert(f.end(), richieste[i].args.begin(), richieste[i].args.end());
      frames.push_back(f);
    }
    return frames;
  }
  // The writes and the group commands since the mark, the reads left out.
  std::vector<Frame> Scritture() const {
    std::vector<Frame> scritture;
    for (const Frame& f : Frames())
      if (f[0] == 5 || f[0] == 8 || f[0] == 12) scritture.push_back(f);
    return scritture;
  }

  // The text from column x of row y up to the last non-blank character before the frame.
  std::string TestoDa(int x, int y) const {
    std::string testo = rig_->text_at(x, y, 79 - x);
    testo.erase(testo.find_last_not_of(' ') + 1);
    return testo;
  }

  // The settings table's column headings were never written since the rig started: only
  // screen clears reached their first cell, as they did a cell beside it.
  bool TabellaMaiDisegnata() const { return rig_->screen().writes(12, 4) == rig_->screen().writes(3, 4); }

 private:
  std::unique_ptr<harness::Rig> rig_;
  std::size_t inizio_ = 0;
};

}  // namespace software_di_prova
