#pragma once
// The two keyboard routines of every configuration screen: the numeric entry field and
// the "-->" marker that walks a vertical list.
#include <cstdint>

// Text of the last numeric entry: at most 6 characters and always zero-terminated (the
// entry field never writes the last two places). The menus convert it with atof.
extern char dato[8];
// Empties `dato`.
void AzzeraImmissione();

// Reads a number typed at columns 14 to 19 of row `y` into `dato`: digits always, "." when
// `si_virgola` is non-zero, "-" when `negativo` is non-zero; everything else is refused
// with a tone. Returns 0 when a non-empty field was confirmed with ENTER, 1 on ESC or on
// ENTER with an empty field.
std::uint8_t ImmissioneValore(std::uint8_t si_virgola, std::uint8_t negativo, std::uint8_t y);

// What a list runs while it waits for a key, with the line the marker is on: 0 to go on
// to the key, non-zero to give the list up.
using AttesaCursore = std::int16_t (*)(std::uint8_t riga);
// GestioneCursore's result when its AttesaCursore gave the list up.
inline constexpr std::int16_t CURSORE_INTERROTTO = -1;

// Moves the "-->" marker over the list lines 0 to `n_righe` (the index of the last line),
// line k on screen row pos_riga1 + (n_spazi_tra_righe + 1) x k, the marker at column
// x - 3, starting on line `riga`; the arrows wrap around. Returns the line chosen with
// ENTER, 27 for ESC, or the line plus 32 for the space bar when `si_spazio` is non-zero.
// `attesa`, when given, runs before each key is read, also after the marker has moved.
std::int16_t GestioneCursore(std::uint8_t si_spazio, std::int16_t riga, std::uint8_t n_righe,
                             std::uint8_t pos_riga1, std::uint8_t x, std::uint8_t n_spazi_tra_righe,
                             AttesaCursore attesa = nullptr);
