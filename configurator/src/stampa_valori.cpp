/*
 * Prints a raw byte at the cursor as readable text: each routine has its conversion fill a local
 * buffer and sends that through the shared string format, so the caller must set cursor and colour
 * first.
 */
#include "configurator/stampa_valori.h"

#include "configurator/conversioni.h"
#include "messages/catalogo.h"
#include "platform/console.h"

void StampaAnalogico(std::uint8_t value) {
  char testo[LUNGHEZZA_VALORE];
  TestoAnalogico(testo, sizeof testo, value);
  cprintf(comuni.formato_s, testo);
}

void StampaPosizione(std::uint8_t value, std::uint8_t segno) {
  char testo[LUNGHEZZA_VALORE];
  TestoPosizione(testo, sizeof testo, value, segno);
  cprintf(comuni.formato_s, testo);
}

void StampaMilli(std::uint8_t value) {
  char testo[LUNGHEZZA_VALORE];
  TestoMilli(testo, sizeof testo, value);
  cprintf(comuni.formato_s, testo);
}

void StampaTempo(std::uint8_t value, std::uint8_t base_ms) {
  char testo[LUNGHEZZA_VALORE];
  TestoTempo(testo, sizeof testo, value, base_ms);
  cprintf(comuni.formato_s, testo);
}
