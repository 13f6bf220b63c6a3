#include "configurator/parametri_software.h"

#include <algorithm>

#include "configurator/protocollo.h"
#include "configurator/schermo.h"
#include "configurator/tabella_settaggi.h"
#include "cost.h"
#include "messages/catalogo.h"

namespace {

constexpr float MINIMO_RIFERIMENTO = 26;
constexpr float MASSIMO_BYTE = 255;
// The references' limit stands this many counts above the larger reference.
constexpr int MARGINE_LIMITE = 2;

}  // namespace

Esito ImmettiDato(const char* titolo, const char* prompt, Forma forma, float minimo, float massimo,
                  std::uint8_t slot, std::uint8_t indirizzo) {
  const bool tensione = forma == Forma::Tensione;
  float numero = 0;
  if (SchermoValore(titolo, COLORE_ROSSO_CHIARO, prompt, tensione ? 1 : 0, 0, numero) != 0)
    return Esito::Ridisegna;
  buffer_dati[slot] = ByteEntro(tensione ? ConteggioTensione(numero, true) : numero, minimo, massimo);
  return EsitoDi(SendDato(buffer_dati[slot], indirizzo));
}

// The prompt names no upper limit: a count above 255 (about 4.99 V and more), or a larger
// reference of 254 or 255 plus 2, would wrap round in the byte and send a tiny reference
// or limit. Both are held at 255 instead.
Esito CambiaRiferimento(const char* titolo, std::initializer_list<std::uint8_t> indirizzi,
                        std::uint8_t slot_altro) {
  float numero = 0;
  if (SchermoValore(titolo, COLORE_ROSSO_CHIARO, testi->immettere_oltre_05_v, 1, 0, numero) != 0)
    return Esito::Ridisegna;
  const std::uint8_t riferimento =
      ByteEntro(ConteggioTensione(numero, true), MINIMO_RIFERIMENTO, MASSIMO_BYTE);
  buffer_dati[0] = riferimento;
  const int limite = std::min(std::max(riferimento, buffer_dati[slot_altro]) + MARGINE_LIMITE, 255);
  // A failure inside the group ends the menu once the group is closed.
  return EsitoDi(InGruppo([indirizzi, riferimento, limite] {
    for (std::uint8_t indirizzo : indirizzi)
      if (SendDato(riferimento, indirizzo) != 0) return std::int16_t{1};
    return SendDato(static_cast<std::uint8_t>(limite), DATO_LIMITE_RIFERIMENTI);
  }));
}

Esito PosizioneDisinseribile(const char* titolo, std::uint8_t slot, std::uint8_t indirizzo) {
  if (buffer_dati[slot] != POSIZIONE_DISINSERITA) {
    buffer_dati[slot] = POSIZIONE_DISINSERITA;
    return EsitoDi(SendDato(POSIZIONE_DISINSERITA, indirizzo));
  }
  std::uint8_t posizione = 0;
  if (SchermoPosizioneConSegno(titolo, posizione) != 0) return Esito::Ridisegna;
  buffer_dati[slot] = posizione;
  return EsitoDi(SendDato(posizione, indirizzo));
}
