#pragma once
// The value texts of the settings tables and of the square wave's summary that no single
// conversion routine writes (conversioni.h has those), each into `testo` (room for
// `dimensione` characters, terminating zero included), and the option texts of the lists.
// The configurator's screens and zel-file both show the values through these.
#include <cstddef>
#include <cstdint>

#include "configurator/conversioni.h"
#include "messages/catalogo.h"

// Option `indice` of an option list, or the not-applicable mark when the byte lies beyond
// the list, so that a byte the ECU sent can never index past a list. Also for the menus
// that fill `attive` from the bytes they read.
inline const char* TestoOpzione(const Testo* lista, std::size_t numero, std::size_t indice) {
  return indice < numero ? lista[indice].s : comuni.non_attivo.s;
}
template <std::size_t N>
const char* TestoOpzione(const Testo (&lista)[N], std::size_t indice) {
  return TestoOpzione(lista, N, indice);
}

// The tables' value texts:
// - the lambda-sensor read delay, a byte counting units of 5 s, with four significant
//   digits and the second unit;
void TestoRitardoSonda(char* testo, std::size_t dimensione, std::uint8_t valore);
// - a signed position in sign-and-magnitude form: negative when bit 7 is set;
void TestoPosizioneConSegno(char* testo, std::size_t dimensione, std::uint8_t valore);
// - the position taken when idle begins or ends: a signed position, or the off text for
//   the byte 127 that switches it off.
void TestoPosizioneDisinseribile(char* testo, std::size_t dimensione, std::uint8_t valore);
// The deceleration margin of the cut-off, bytes 1 ("50%") to 6 ("1.5%"); any other byte
// names none of them and reads as the not-applicable mark.
const char* TestoMargineDecelerata(std::uint8_t valore);

// The time units of the two table lines that show a time in seconds: the overlap time
// counts 4 ms, the wait between two lean tests at full load 20 ms.
inline constexpr std::uint8_t BASE_SOVRAPPOSIZIONE_MS = 4;
inline constexpr std::uint8_t BASE_ATTESA_POTENZA_MS = 20;

// The square wave's times count 20 ms steps; its disconnected-sensor time counts whole
// periods of 256 steps (5.12 s) in H and the remainder in L, L = 0 standing for a whole period.
inline constexpr std::uint8_t MS_PER_PASSO_ONDA = 20;
inline constexpr double SECONDI_PER_PERIODO_ONDA = 5.12;

// The summary's value texts, into `testo` (room for `dimensione` characters, terminating
// zero included): a level time of `passi` 20 ms steps; the disconnected-sensor time of the
// pair (H, L), for H above 0 (H = 0 means no disconnected-sensor phase, which the summary
// leaves out); the number of waves before it, 0 reading as 1.
void TestoLivelloOnda(char* testo, std::size_t dimensione, std::uint8_t passi);
void TestoSconnessa(char* testo, std::size_t dimensione, std::uint8_t h, std::uint8_t l);
void TestoNumeroOnde(char* testo, std::size_t dimensione, std::uint8_t numero);
