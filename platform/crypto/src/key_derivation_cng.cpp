// The key derivation on Windows' CNG (bcrypt.dll), which every Windows since Vista has.
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <algorithm>
#include <climits>

#include "platform/key_derivation.h"

namespace platform {

bool derive_key_pbkdf2_sha256(std::string_view password, std::span<const std::uint8_t> salt,
                              std::uint32_t iterations, std::span<std::uint8_t> key) {
  std::fill(key.begin(), key.end(), std::uint8_t{0});
  if (password.size() > ULONG_MAX || salt.size() > ULONG_MAX || key.size() > ULONG_MAX || iterations == 0)
    return false;
  BCRYPT_ALG_HANDLE hmac = nullptr;
  if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&hmac, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                    BCRYPT_ALG_HANDLE_HMAC_FLAG)))
    return false;
  // CNG takes the password as bytes, unchanged: the same bytes as libcrypto's.
  auto* password_bytes = reinterpret_cast<PUCHAR>(const_cast<char*>(password.data()));
  const NTSTATUS status = ::BCryptDeriveKeyPBKDF2(
      hmac, password_bytes, static_cast<ULONG>(password.size()), const_cast<PUCHAR>(salt.data()),
      static_cast<ULONG>(salt.size()), iterations, key.data(), static_cast<ULONG>(key.size()), 0);
  ::BCryptCloseAlgorithmProvider(hmac, 0);
  if (BCRYPT_SUCCESS(status)) return true;
  std::fill(key.begin(), key.end(), std::uint8_t{0});
  return false;
}

}  // namespace platform
