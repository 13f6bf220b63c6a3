#pragma once
// The vehicle configuration on the virtual-time rig, against the ECU model on COM1 (or,
// for the failure cases, a scripted ECU that stays silent on the requests a test names).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "configurator/settaggio.h"
#include "harness/rig.h"
#include "harness/tastiera.h"
#include "messages/catalogo.h"
#include "platform/memory_console.h"

// One request as the ECU received it: the opcode and its parameter bytes.
struct Frame {
  std::uint8_t op;
  std::vector<std::uint8_t> args;
  bool operator==(const Frame&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Frame& f) {
  os << int{f.op};
  for (std::uint8_t a : f.args) os << ' ' << int{a};
  return os;
}

// Frames that change the ECU: setting and data writes and command 12.
inline Frame ScriviSettaggio(std::uint8_t n, std::uint8_t v) { return {5, {n, v}}; }
inline Frame ScriviDato(std::uint8_t a, std::uint8_t v) { return {8, {a, v}}; }
inline Frame LeggiDato(std::uint8_t a) { return {7, {a}}; }
inline Frame LeggiSettaggio(std::uint8_t n) { return {4, {n}}; }
inline const Frame apri{12, {1}};
inline const Frame chiudi{12, {0}};

// An ECU behind the scripted peer: it keeps settings and data, answers reads and writes
// and command 12, and stays silent on every request `muta` picks.
class CentralinaMuta {
 public:
  std::array<std::uint8_t, 22> settaggi{};
  std::array<std::uint8_t, 256> dati{};
  std::function<bool(const Frame&)> muta = [](const Frame&) { return false; };

  std::optional<harness::Bytes> operator()(const harness::Bytes& r) {
    if (r.size() < 2) return std::nullopt;
    const Frame f{r[0], harness::Bytes(r.begin() + 1, r.end() - 1)};
    if (muta(f)) return std::nullopt;
    switch (f.op) {
      case 4:
        return Dato(settaggi.at(f.args.at(0)));
      case 7:
        return Dato(dati[f.args.at(0)]);
      case 5:
        settaggi.at(f.args.at(0)) = f.args.at(1);
        return harness::Bytes{130, 130};
      case 8:
        dati[f.args.at(0)] = f.args.at(1);
        return harness::Bytes{130, 130};
      case 12:
        return harness::Bytes{130, 130};
      default:
        return std::nullopt;
    }
  }

 private:
  static harness::Bytes Dato(std::uint8_t v) { return {130, v, static_cast<std::uint8_t>(130 + v)}; }
};

class VetturaDiProva : public ::testing::Test {
 protected:
  static constexpr int colonna_valore = 58;
  static constexpr int prima_riga = 5;
  static constexpr std::uint8_t giallo = 0x0E, bianco = 0x0F, rosso_chiaro = 0x0C, ciano = 0x03, verde = 0x02,
                                grigio = 0x07;

  // The ECU model with its factory memory, then `prepara` changes it; or, with `muta`,
  // the scripted ECU.
  void Avvia(const Catalogo* lingua = nullptr) {
    harness::Options o;
    o.language = lingua;
    rig.reset();  // one rig at a time: each installs the clock and the console
    rig = std::make_unique<harness::Rig>(o);
    rig->connect();
    rig->ecu().clear_log();
  }
  void AvviaMuta(std::function<bool(const Frame&)> muta) {
    rig.reset();
    rig = std::make_unique<harness::Rig>(harness::scripted_com1());
    harness::ScriptedPeer& peer = rig->peer();
    centralina = CentralinaMuta{};
    centralina.muta = std::move(muta);
    peer.respond([this, &peer](const harness::Bytes& r) -> std::optional<harness::Bytes> {
      const bool di_linea = r.size() == 2 && r[0] == r[1] && (r[0] == 1 || r[0] == 9 || r[0] == 10);
      return di_linea ? peer.default_reply(r) : centralina(r);
    });
    rig->connect();
    inizio_muta = rig->peer().requests().size();
  }

  harness::Tastiera Tasti() { return harness::Tastiera(*rig); }
  ecusim::Memory& Memoria() { return rig->ecu().memory(); }

  // Runs the menu to its end.
  void Esegui() {
    ASSERT_EQ(rig->run(Settaggio), std::nullopt);
    EXPECT_TRUE(rig->keys().empty()) << "keys left over";
  }
  // Runs the menu until the keys run out, leaving on screen what it shows then.
  void EseguiFinoAllaFineDeiTasti() { EXPECT_THROW(rig->run(Settaggio), platform::KeysExhausted); }

  // Every request the ECU received since the connection.
  std::vector<Frame> Tutte() {
    std::vector<Frame> v;
    if (centralina_in_uso()) {
      const auto& rs = rig->peer().requests();
      for (std::size_t k = inizio_muta; k < rs.size(); ++k) {
        const auto& b = rs[k].bytes;
        v.push_back({b[0], harness::Bytes(b.begin() + 1, b.end() - 1)});
      }
    } else {
      for (const auto& r : rig->ecu().requests()) v.push_back({r.opcode, r.args});
    }
    return v;
  }
  // The requests after the entry, which ends with the closing command 12.
  std::vector<Frame> DopoLettura() {
    std::vector<Frame> v = Tutte();
    for (std::size_t k = 0; k < v.size(); ++k)
      if (v[k] == chiudi) return std::vector<Frame>(v.begin() + static_cast<long>(k) + 1, v.end());
    ADD_FAILURE() << "the entry never ended";
    return {};
  }
  // Only the frames that change the ECU, after the entry.
  std::vector<Frame> Scritture() {
    std::vector<Frame> v;
    for (const Frame& f : DopoLettura())
      if (f.op == 5 || f.op == 8 || f.op == 12) v.push_back(f);
    return v;
  }

  // The value shown on table line `riga`.
  std::string Valore(int riga) const { return Da(colonna_valore, prima_riga + riga); }
  std::string Da(int x, int y) const {
    std::string t = rig->text_at(x, y, 79 - x);
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
  }
  bool TabellaInVista() const { return rig->row(2).find(testi->titolo_vettura.s) != std::string::npos; }

  std::unique_ptr<harness::Rig> rig;
  CentralinaMuta centralina;
  std::size_t inizio_muta = 0;

 private:
  bool centralina_in_uso() const { return inizio_muta != 0; }
};
