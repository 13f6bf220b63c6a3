/*
 * Checks a password by hashing the build's salt followed by the text with SHA-256 and comparing
 * digests; a null pointer, wrong length or failed hash gives 0, like a mismatch.
 */
#include "configurator/password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <cstring>
#include <string>

#include "configurator/impostazioni_build.h"

int VerificaPassword(const char* testo) {
  if (testo == nullptr || std::strlen(testo) != impostazioni_build::lunghezza_password) return 0;
  std::string salato = std::string(impostazioni_build::sale_password) + testo;
  std::array<unsigned char, EVP_MAX_MD_SIZE> impronta{};
  unsigned int lunghezza = 0;
  if (EVP_Digest(salato.data(), salato.size(), impronta.data(), &lunghezza, EVP_sha256(), nullptr) != 1)
    return 0;
  // The comparison below reads this many bytes from both arrays, so the sizes must agree first.
  if (lunghezza != sizeof(impostazioni_build::impronta_password)) return 0;
  // Compared in constant time, so that the time taken says nothing about the password.
  return CRYPTO_memcmp(impronta.data(), impostazioni_build::impronta_password, lunghezza) == 0 ? 1 : 0;
}
