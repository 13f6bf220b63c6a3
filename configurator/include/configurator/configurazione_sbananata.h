#pragma once
// The maximum-power configuration (item 3 of the software menu): full-load management, its lambda
// reference and lean tests, how full load is told from the throttle, the reference engine speed,
// step times and the open-loop position.
#include <cstdint>

// Returns non-zero after a failed ECU operation.
std::int16_t ConfigurazioneSbananata();

// Countdown of the live refresh of the threshold in use: passes of 1 ms to the next read,
// 1 on entry so that the first pass reads at once.
extern std::int16_t cont_time;
// Puts the countdown back to its start value.
void AzzeraConfigurazioneSbananata();
