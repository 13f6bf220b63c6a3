#pragma once
// The idle configuration (item 1 of the software menu): the lambda reference, step times, actuator
// travel around the default position, the position taken when idle begins, the fixed minimum TPS
// and the two TPS hysteresis values.
#include <cstdint>

// Returns non-zero after a failed ECU operation.
std::int16_t ConfigurazioneMinimo();
