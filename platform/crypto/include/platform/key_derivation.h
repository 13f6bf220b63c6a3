#pragma once
// A slow key derivation for checking a password against a stored hash: PBKDF2 with
// HMAC-SHA-256. Each host backend (libcrypto, CNG) gives the same bytes for the same input,
// so a hash made at build time on one host checks on every other.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

// Derives `key.size()` bytes from `password` and `salt` with `iterations` rounds. False when
// the backend fails (the key is then all zeros).
bool derive_key_pbkdf2_sha256(std::string_view password, std::span<const std::uint8_t> salt,
                              std::uint32_t iterations, std::span<std::uint8_t> key);

// Whether the two byte runs are equal, in a time that depends on their length only, so that
// the time a comparison takes says nothing about where a typed password's hash differs.
bool equal_in_constant_time(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

}  // namespace platform
