#pragma once
// The software configuration on the virtual-time rig: the full main menu, the ECU model
// on COM1, keys typed a second apart (a key that arrives while a transaction waits would
// end the transaction), and the frames the ECU received.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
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
inline std::vector<Frame> operator+(std::vector<Frame> a, const std::vector<Frame>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The live refresh's read of the threshold in use.
inline const std::vector<Frame> SOGLIA_IN_USO = {LeggiDato(197)};
inline const std::vector<Frame> LETTURE_ALTRE = {
    LeggiSettaggio(16), LeggiDato(185),    LeggiDato(186), LeggiDato(192), LeggiSettaggio(19),
    LeggiSettaggio(20), LeggiSettaggio(3), LeggiDato(193), LeggiDato(196), LeggiDato(219),
};

// An ECU on the scripted peer, for what the model does not do on its own: it answers
// reads, writes and command 12 from an ecusim::Memory (writes take effect at once), can
// give chosen values for data 197, and leaves unanswered the requests `silenzio` picks.
struct CentralinaFinta {
  ecusim::Memory memoria;
  std::function<bool(const Frame&)> silenzio;
  std::function<std::uint8_t()> soglia;  // data 197 at each read, when set

  std::optional<harness::Bytes> operator()(const harness::Bytes& richiesta) {
    const Frame f(richiesta.begin(), richiesta.end() - 1);  // without the checksum
    if (silenzio && silenzio(f)) return std::nullopt;
    auto con_somma = [](harness::Bytes b) {
      std::uint8_t somma = 0;
      for (std::uint8_t x : b) somma = static_cast<std::uint8_t>(somma + x);
      b.push_back(somma);
      return b;
    };
    switch (f[0]) {
      case 4:
        return con_somma({130, memoria.setting(f[1])});
      case 7:
        return con_somma({130, f[1] == 197 && soglia ? soglia() : memoria.data(f[1])});
      case 5:
        memoria.set_setting(f[1], f[2]);
        return harness::Bytes{130, 130};
      case 8:
        memoria.set_data(f[1], f[2]);
        return harness::Bytes{130, 130};
      default:
        return harness::Bytes{130, 130};
    }
  }
};

// The down arrow inside a string of keys ("\x1f"; a digit after it needs a new literal).
inline constexpr char GIU = '\x1f';

// `sequenza` typed: "\r" is ENTER, "\x1b" ESC, GIU the down arrow, anything else itself.
inline void Digita(harness::Tastiera& tasti, const std::string& sequenza) {
  for (char t : sequenza) {
    if (t == GIU) {
      tasti.giu();
    } else {
      tasti.testo(std::string(1, t));
    }
  }
}

// One row of a menu: the ECU prepared, ENTER on the row, the keys of its action, then
// ESC; the writes it made and the row's value in the table afterwards.
struct CasoRiga {
  const char* nome;
  int riga;
  std::vector<std::pair<std::uint8_t, std::uint8_t>> dati, settaggi;  // address or number, byte
  std::string tasti;  // after ENTER on the row: "\r" is ENTER, "\x1b" ESC, GIU the down arrow
  std::vector<Frame> scritture;
  std::string mostrato;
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
    inizio_peer_ = NESSUNO;
  }

  // A fresh rig whose COM1 is the scripted `centralina`; the line's own requests (probe,
  // identification, disconnection) get the scripted peer's default answers.
  void AvviaFinta(CentralinaFinta& centralina) {
    harness::Options opzioni;
    opzioni.com = {harness::Wiring::kScripted, harness::Wiring::kNothing};
    opzioni.ridotto = 0;
    rig_.reset();
    rig_ = std::make_unique<harness::Rig>(opzioni);
    harness::ScriptedPeer& peer = rig_->peer();
    peer.respond([&centralina, &peer](const harness::Bytes& r) -> std::optional<harness::Bytes> {
      const bool di_linea = r.size() == 2 && r[0] == r[1] && (r[0] == 1 || r[0] == 9 || r[0] == 10);
      return di_linea ? peer.default_reply(r) : centralina(r);
    });
    rig_->connect();
    inizio_peer_ = peer.requests().size();
  }

  harness::Rig& rig() { return *rig_; }
  const harness::Rig& rig() const { return *rig_; }
  ecusim::Memory& memoria() { return rig_->ecu().memory(); }

  // Keys a technician types, each a virtual second after the one before.
  harness::Tastiera Tasti() { return harness::Tastiera(*rig_); }

  // Runs `schermo` from a mark on the ECU's log: Frames() and Scritture() then give what
  // the ECU received while it ran. Every key must have been used. Returns the screen's
  // result, if it has one.
  template <typename F>
  auto Esegui(F schermo) {
    if (!finta()) inizio_ = rig_->ecu().requests().size();
    if constexpr (std::is_void_v<decltype(schermo())>) {
      EXPECT_EQ(rig_->run([&] { schermo(); }), std::nullopt) << rig_->screen().dump();
      EXPECT_TRUE(rig_->keys().empty()) << rig_->screen().dump();
    } else {
      decltype(schermo()) esito{};
      EXPECT_EQ(rig_->run([&] { esito = schermo(); }), std::nullopt) << rig_->screen().dump();
      EXPECT_TRUE(rig_->keys().empty()) << rig_->screen().dump();
      return esito;
    }
  }

  // Every request since the mark (the model's), or since AvviaFinta (the scripted ECU's).
  std::vector<Frame> Frames() const {
    std::vector<Frame> frames;
    if (finta()) {
      const auto& richieste = rig_->peer().requests();
      for (std::size_t i = inizio_peer_; i < richieste.size(); ++i)
        frames.emplace_back(richieste[i].bytes.begin(), richieste[i].bytes.end() - 1);
      return frames;
    }
    const auto& richieste = rig_->ecu().requests();
    for (std::size_t i = inizio_; i < richieste.size(); ++i) {
      Frame f{richieste[i].opcode};
      f.insert(f.end(), richieste[i].args.begin(), richieste[i].args.end());
      frames.push_back(f);
    }
    return frames;
  }
  // The same, each request once however often it was asked again.
  std::vector<Frame> FramesSenzaRipetizioni() const {
    std::vector<Frame> frames;
    for (const Frame& f : Frames())
      if (frames.empty() || frames.back() != f) frames.push_back(f);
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

  void ProvaRiga(std::int16_t (*menu)(), int colonna_valori, const CasoRiga& c) {
    for (auto [a, v] : c.dati) memoria().set_data(a, v);
    for (auto [n, v] : c.settaggi) memoria().set_setting(n, v);
    harness::Tastiera tasti = Tasti();
    tasti.giu(c.riga).invio();
    Digita(tasti, c.tasti);
    tasti.esc();
    EXPECT_EQ(Esegui(menu), 0);
    EXPECT_EQ(Scritture(), c.scritture);
    EXPECT_EQ(TestoDa(colonna_valori, 6 + c.riga), c.mostrato);
  }

  // The settings table's column headings were never written since the rig started: only
  // screen clears reached their first cell, as they did a cell beside it.
  bool TabellaMaiDisegnata() const { return rig_->screen().writes(12, 4) == rig_->screen().writes(3, 4); }

 private:
  bool finta() const { return inizio_peer_ != NESSUNO; }
  static constexpr std::size_t NESSUNO = static_cast<std::size_t>(-1);

  std::unique_ptr<harness::Rig> rig_;
  std::size_t inizio_ = 0;
  std::size_t inizio_peer_ = NESSUNO;
};

}  // namespace software_di_prova
