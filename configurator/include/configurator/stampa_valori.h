#pragma once
// The value texts of conversioni.h printed at the cursor, in the current colour, with no
// padding and no line break. The caller places the cursor and blanks an older value first.
#include <cstdint>

void StampaAnalogico(std::uint8_t value);
void StampaPosizione(std::uint8_t value, std::uint8_t segno);
void StampaMilli(std::uint8_t value);
void StampaTempo(std::uint8_t value, std::uint8_t base_ms);
