#pragma once
// The settings table every configuration menu shows: the title, the column headings, one
// line per setting (its name on the left, its current value on the right) and the footer.
// It is drawn only from what the owning menu has already read into memory; drawing it
// never talks to the ECU.
#include <cstddef>
#include <cstdint>

#include "configurator/testi_valori.h"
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

// Whether an `attive` text reads as the off text (compared by content; a text never set
// is not off).
bool Disinserito(const char* testo);
