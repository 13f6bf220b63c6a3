#pragma once
// The columns of the live view's data log (ZEL_LOG) after its time column, in the order of a
// row: the six values of the view as the screen shows them, then the states of the two
// indicators. Shared by the configurator, which writes the log, and zel-log, which reads it.
#include <cstddef>
#include <string_view>

enum ColonnaRegistro : std::size_t {
  REG_GIRI,         // engine speed, rpm
  REG_LAMBDA,       // lambda-sensor voltage, V
  REG_TPS,          // TPS voltage, V
  REG_MINIMO_TPS,   // minimum TPS voltage, V
  REG_POSIZIONE,    // actuator position, steps
  REG_DEFAULT,      // default position, steps
  REG_SPIA_LAMBDA,  // lambda indicator state 0..2; empty while no cell is lit
  REG_SPIA_TPS,     // TPS indicator state 0..3; empty while no cell is lit
  NUMERO_COLONNE_REGISTRO
};

inline constexpr std::string_view COLONNE_REGISTRO[NUMERO_COLONNE_REGISTRO] = {
    "rpm",           "lambda_v",         "tps_v",        "tps_min_v", "actuator_steps",
    "default_steps", "lambda_indicator", "tps_indicator"};
