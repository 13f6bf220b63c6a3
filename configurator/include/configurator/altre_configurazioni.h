#pragma once
// The other configurations (item 4 of the software menu): the opening limit just after idle, the
// cut-off type and its engine-speed margin, the learning band's TPS voltage and the cold-sensor
// position.
#include <cstdint>

// Returns non-zero after a failed ECU operation.
std::int16_t AltreConfigurazioni();
