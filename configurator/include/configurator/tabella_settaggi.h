#pragma once
// The settings table every configuration menu shows: the title, the column headings, one
// line per setting (its name on the left, its current value on the right) and the footer.
// It is drawn only from what the owning menu has already read into memory; drawing it
// never talks to the ECU.
#include <cstddef>
#include <cstdint>

#include "messages/catalogo.h"

// Working copy of the settings of the menu on screen: slot k holds the byte of line k,
// higher slots the further bytes a menu needs but does not show.
inline constexpr std::size_t DIMENSIONE_BUFFER_DATI = 40;
extern std::uint8_t buffer_dati[DIMENSIONE_BUFFER_DATI];

// The text shown for each line of the vehicle table: the chosen option of a list line,
// the cut-off state, the off text (or the empty text when on) for lines 9 and 14, and the
// not-applicable mark for the others. A line whose entry was never set shows that mark.
inline constexpr std::size_t RIGHE_VETTURA = 18;
extern const char* attive[RIGHE_VETTURA];

// Non-zero when the idle menu's fixed minimum TPS is on (idle table, line 6).
extern std::uint8_t mintpslocked;

// Puts the tables back to their start values: the working table zeroed, no `attive` entry
// set, the fixed minimum TPS off.
void AzzeraTabellaSettaggi();

// Menu codes of StampaSettaggi.
inline constexpr std::uint8_t MENU_VETTURA = 0;
inline constexpr std::uint8_t MENU_MINIMO = 1;
inline constexpr std::uint8_t MENU_CROCIERA = 2;
inline constexpr std::uint8_t MENU_POTENZA = 3;
inline constexpr std::uint8_t MENU_ALTRE = 4;

// The parts every table shares: the framed screen with `s` centred on row 2, the column
// headings on row 4 and the key footer on row 24. The colour is white afterwards.
void ScrittaSettaggi(const char* s);

// The whole table of menu `menu` (MENU_VETTURA .. MENU_ALTRE); any other code draws nothing.
void StampaSettaggi(std::uint8_t menu);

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

// The value texts of the tables that no single conversion routine writes (conversioni.h
// has those), into `testo` (room for `dimensione` characters, terminating zero included):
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

// Whether an `attive` text reads as the off text (compared by content; a text never set
// is not off).
bool Disinserito(const char* testo);
