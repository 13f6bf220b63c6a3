/*
 * Turns setting bytes into display text in the caller's buffer, adding the special cases (off,
 * zero, sign) before handing over to the general conversions. TestoMargineDecelerata instead
 * returns a catalogue text.
 */
#include "configurator/testi_valori.h"

#include <cstdio>

#include "configurator/conversioni.h"
#include "messages/catalogo.h"

namespace {

// A signed position is held in sign-and-magnitude form; 127 marks a function that is off.
constexpr std::uint8_t BIT_SEGNO = 0x80;
constexpr std::uint8_t POSIZIONE_DISINSERITA = 127;

constexpr int CIFRE_RITARDO_SONDA = 4;
constexpr unsigned SECONDI_PER_UNITA_RITARDO = 5;

constexpr int PASSI_PER_PERIODO_ONDA = 256;
constexpr double SECONDI_PER_PASSO_ONDA = 0.02;
constexpr int CIFRE_SCONNESSA = 4;

}  // namespace

// One unit is 5 seconds, so a byte of 12 is formatted as 60.
void TestoRitardoSonda(char* testo, std::size_t dimensione, std::uint8_t valore) {
  char numero[LUNGHEZZA_NUMERO];
  FormattaNumero(numero, sizeof numero, valore * SECONDI_PER_UNITA_RITARDO, CIFRE_RITARDO_SONDA);
  std::snprintf(testo, dimensione, comuni.formato_ss, numero, testi->unita_secondi.s);
}

// Bit 7 becomes the sign flag, 0 or 1; the byte itself is passed on with that bit still set.
void TestoPosizioneConSegno(char* testo, std::size_t dimensione, std::uint8_t valore) {
  TestoPosizione(testo, dimensione, valore, static_cast<std::uint8_t>((valore & BIT_SEGNO) != 0));
}

void TestoPosizioneDisinseribile(char* testo, std::size_t dimensione, std::uint8_t valore) {
  // Tested on the whole byte, so 255, which has the sign bit set, is not taken for off.
  if (valore == POSIZIONE_DISINSERITA)
    std::snprintf(testo, dimensione, comuni.formato_s, testi->scelte_on_off[0].s);
  else
    TestoPosizioneConSegno(testo, dimensione, valore);
}

// The deceleration margins count from 1; a byte of 0 names none of them.
const char* TestoMargineDecelerata(std::uint8_t valore) {
  // Zero must be caught first, since 0 - 1u would wrap to a huge index; 3 picks entry 2.
  return valore == 0 ? comuni.non_attivo.s : TestoOpzione(comuni.tipo_decelerata, valore - 1u);
}

void TestoLivelloOnda(char* testo, std::size_t dimensione, std::uint8_t passi) {
  TestoTempo(testo, dimensione, passi, MS_PER_PASSO_ONDA);
}

void TestoSconnessa(char* testo, std::size_t dimensione, std::uint8_t h, std::uint8_t l) {
  // A low byte of 0 stands for a full 256 steps. With h = 1 and l = 50 the result is 1 second;
  // with l = 0 it is 5.12.
  const int passi = l != 0 ? l : PASSI_PER_PERIODO_ONDA;
  char numero[LUNGHEZZA_NUMERO];
  FormattaNumero(numero, sizeof numero, (h - 1) * SECONDI_PER_PERIODO_ONDA + passi * SECONDI_PER_PASSO_ONDA,
                 CIFRE_SCONNESSA);
  std::snprintf(testo, dimensione, comuni.formato_ss, numero, testi->unita_secondi.s);
}

void TestoNumeroOnde(char* testo, std::size_t dimensione, std::uint8_t numero) {
  // A count of 0 is shown as 1.
  FormattaNumero(testo, dimensione, numero != 0 ? numero : 1, CIFRE_SCONNESSA);
}
