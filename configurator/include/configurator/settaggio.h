#pragma once
// The vehicle configuration: the ECU's installation settings (main-menu item 2).
#include <cstdint>

// Reads the 18 settings from the ECU, shows them as the vehicle table and lets the
// technician change them one line at a time; each change is written to the ECU at once.
// Returns to the main menu on ESC, after the EEPROM erase, and after a failed ECU
// operation (the time-out screen has then been shown by the link).
void Settaggio();

// Keeps the engine-speed byte in slot `n_cella` of buffer_dati at the same engine speed
// when the ignition type changes from the one in slot 0 to `indice`: the byte is scaled by
// the ratio of the two types' constants in integer arithmetic, and 255 when that exceeds
// 255. Slot 0 must still hold the old type.
void CambiaRiferimentiGiri(std::uint8_t indice, std::uint8_t n_cella);
