#pragma once
// A customer code this build refuses, for the tests of a refused identification: neither the
// build's own code nor the universal one, whatever the build was configured with.
#include <cstdint>

#include "configurator/impostazioni_build.h"

namespace harness {

constexpr std::uint8_t foreign_customer_code() {
  std::uint8_t code = 0x33;
  while (code == impostazioni_build::cliente || code == impostazioni_build::cliente_universale) ++code;
  return code;
}

}  // namespace harness
