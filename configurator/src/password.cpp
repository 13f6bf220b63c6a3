#include "configurator/password.h"

#include <array>
#include <cstring>

#include "configurator/impostazioni_build.h"
#include "platform/key_derivation.h"

int VerificaPassword(const char* testo) {
  if (testo == nullptr || std::strlen(testo) != impostazioni_build::lunghezza_password) return 0;
  std::array<std::uint8_t, sizeof(impostazioni_build::impronta_password)> impronta{};
  if (!platform::derive_key_pbkdf2_sha256(testo, impostazioni_build::sale_password,
                                          impostazioni_build::giri_password, impronta))
    return 0;
  return platform::equal_in_constant_time(impronta, impostazioni_build::impronta_password) ? 1 : 0;
}
