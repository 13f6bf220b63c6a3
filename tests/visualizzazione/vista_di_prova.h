#pragma once
// The live view on the virtual-time rig, connected to a CentralinaFinta through the
// scripted peer on COM1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "centralina_finta.h"
#include "configurator/protocollo.h"
#include "configurator/visualizzazione.h"
#include "harness/rig.h"
#include "messages/catalogo.h"

class VistaDiProva : public ::testing::Test {
 protected:
  static constexpr int colonna_valori = 46;
  static constexpr std::uint8_t giallo = 0x0E;
  static constexpr std::uint8_t ciano = 0x03;

  // Connects to an ECU that gives `codice` (the build's own code unless told otherwise).
  void Avvia(std::optional<std::uint8_t> codice = std::nullopt) {
    harness::Options opzioni;
    opzioni.com = {harness::Wiring::kScripted, harness::Wiring::kNothing};
    opzioni.ecu_code = codice;
    rig.reset();  // one rig at a time: each installs the clock and the console
    ecu = CentralinaFinta{};
    rig = std::make_unique<harness::Rig>(opzioni);
    harness::ScriptedPeer& peer = rig->peer();
    peer.respond([this, &peer](const harness::Bytes& richiesta) -> std::optional<harness::Bytes> {
      const bool di_linea = richiesta.size() == 2 && richiesta[0] == richiesta[1] &&
                            (richiesta[0] == 1 || richiesta[0] == 9 || richiesta[0] == 10);
      return di_linea ? peer.default_reply(richiesta) : ecu(richiesta);
    });
    rig->connect();
  }

  void Apri() { ASSERT_EQ(rig->run(VisualizzazioneParametri), std::nullopt); }

  // The value on row `riga` (0..5) of the view, without the blanks after it.
  std::string Valore(int riga) const {
    std::string testo = rig->text_at(colonna_valori, 7 + 2 * riga, 14);
    testo.erase(testo.find_last_not_of(' ') + 1);
    return testo;
  }
  std::uint8_t AttributoValore(int riga) const { return rig->attr(colonna_valori, 7 + 2 * riga); }

  // The live requests the ECU received.
  std::vector<harness::Request> RichiesteVivo() const { return rig->peer().requests_with(11); }

  std::unique_ptr<harness::Rig> rig;
  CentralinaFinta ecu;
};
