#pragma once
// The square wave of the lambda-sensor emulation: loading the standard wave or building
// one value by value, and the summary of the wave defined (its value texts are in
// testi_valori.h).
#include <cstdint>

#include "configurator/testi_valori.h"

// The emulation type (setting 1) of the square wave.
inline constexpr std::uint8_t EMULAZIONE_ONDA_QUADRA = 1;

// The square-wave menu: the standard wave or the built one, then the emulation type set
// to the square wave (setting 1 = 1, `attive`[5] its name). ESC at the first choice
// returns with nothing sent. The wave is mirrored in slots 25 to 29 of buffer_dati.
void CostruzioneOnda();

// The wave in slots 25 to 29 on a cleared, framed screen: the high and low times, and,
// when there is a disconnected-sensor phase, its length and the waves before it.
void StampaValoriOnda();
