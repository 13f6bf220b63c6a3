// The key derivation on libcrypto.
#include <openssl/evp.h>

#include <algorithm>
#include <climits>

#include "platform/key_derivation.h"

namespace platform {

bool derive_key_pbkdf2_sha256(std::string_view password, std::span<const std::uint8_t> salt,
                              std::uint32_t iterations, std::span<std::uint8_t> key) {
  // Cleared before the checks, so a refused call also leaves zeros.
  std::fill(key.begin(), key.end(), std::uint8_t{0});
  // libcrypto takes these as int; a larger value would change in the casts below.
  if (password.size() > INT_MAX || salt.size() > INT_MAX || key.size() > INT_MAX || iterations == 0 ||
      iterations > INT_MAX)
    return false;
  const int ok = PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                                   static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                                   static_cast<int>(key.size()), key.data());
  if (ok == 1) return true;
  // A failed derivation may have written part of the key, so it is cleared again.
  std::fill(key.begin(), key.end(), std::uint8_t{0});
  return false;
}

}  // namespace platform
