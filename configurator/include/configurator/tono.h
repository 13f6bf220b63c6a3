#pragma once
// The PC speaker's answer to a refused key: a 50 ms tone whose pitch tells what was
// refused.
#include <cstdint>

constexpr unsigned DURATA_TONO_MS = 50;
// A character a numeric field would take but has no room for.
constexpr unsigned TONO_CAMPO_PIENO = 200;

// A 50 ms tone of `frequenza` Hz.
void Tono(unsigned frequenza);

// A key a menu or the file browser refuses: 4 x code + 10 Hz.
void TonoMenu(std::uint8_t tasto);

// A key a text field refuses: 2 x code + 10 Hz, the code taken as a signed byte.
void TonoCampo(char tasto);
