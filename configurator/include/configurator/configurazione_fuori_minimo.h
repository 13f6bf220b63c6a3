#pragma once
// The cruise configuration (item 2 of the software menu): the part-load lambda reference, step
// times, the reaction to the first lean and rich readings, actuator travel and the position taken
// when idle ends.
#include <cstdint>

// Returns non-zero after a failed ECU operation.
std::int16_t ConfigurazioneFuoriMinimo();
