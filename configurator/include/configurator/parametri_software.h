#pragma once
// What the four parameter menus of the software configuration share on top of the settings
// menus' loop (menu_parametri.h): the rows that write one data byte, the lambda references
// and the positions that can be switched off.
#include <cstdint>
#include <initializer_list>

#include "configurator/menu_parametri.h"

// A signed actuator position of 127 stands for the function switched off.
inline constexpr std::uint8_t POSIZIONE_DISINSERITA = 127;

// How a row's typed number becomes its byte.
enum class Forma {
  Intero,    // digits only, the number itself
  Tensione,  // a decimal point allowed, volts as a count of 5/256 V rounded to the nearest
};

// The value screen of a row that writes one data byte: `titolo` (the row's label) in light
// red, `prompt`, then the number in `forma`, held to `minimo`..`massimo` and truncated,
// goes to slot `slot` and to data `indirizzo`. Nothing is sent when the entry is left.
Esito ImmettiDato(const char* titolo, const char* prompt, Forma forma, float minimo, float massimo,
                  std::uint8_t slot, std::uint8_t indirizzo);

// A lambda reference typed on row 0 of the idle or the cruise menu, in volts (at least
// 26 counts, at most 255), written to each of `indirizzi` inside one group, and then the
// references' limit (data 198): the larger of this reference and the other menu's (slot
// `slot_altro`) plus 2, at most 255.
Esito CambiaRiferimento(const char* titolo, std::initializer_list<std::uint8_t> indirizzi,
                        std::uint8_t slot_altro);

// A signed position that can be switched off (slot `slot`, data `indirizzo`): ENTER on a
// position switches it off at once; ENTER while it is off asks for the new position.
Esito PosizioneDisinseribile(const char* titolo, std::uint8_t slot, std::uint8_t indirizzo);
