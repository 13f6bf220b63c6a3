// The password's key derivation: PBKDF2-HMAC-SHA256, checked against published vectors, so
// that every host backend is held to the same bytes.
#include "platform/key_derivation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Checks the PBKDF2 key derivation against known results, then its refusal of zero rounds, and the
// byte comparison that goes with it. The known keys are written in hex, turned into bytes two
// digits at a time, and their length sets how long a key is asked for. Each vector runs as a test
// of its own.
std::vector<std::uint8_t> Bytes(const std::string& hex) {
  std::vector<std::uint8_t> b;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    b.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return b;
}

struct Vector {
  // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  std::string password;
  std::string salt;
  std::uint32_t iterations;
  // Both keys are 64 bytes, twice what one SHA-256 result gives, so the derivation has to join two
  // blocks.
  std::string key_hex;
};

class Pbkdf2 : public ::testing::TestWithParam<Vector> {};

TEST_P(Pbkdf2, GivesThePublishedKey) {
  const Vector& v = GetParam();
  const std::vector<std::uint8_t> expected = Bytes(v.key_hex);
  // The 0xAA filling makes bytes that the derivation leaves unwritten show up in the comparison.
  std::vector<std::uint8_t> key(expected.size(), 0xAA);
  const std::vector<std::uint8_t> salt(v.salt.begin(), v.salt.end());
  ASSERT_TRUE(platform::derive_key_pbkdf2_sha256(v.password, salt, v.iterations, key));
  EXPECT_EQ(key, expected);
}

// A TEST_P body runs only for values supplied here; a new vector is added to this list.
INSTANTIATE_TEST_SUITE_P(Vectors, Pbkdf2,
                         ::testing::Values(
                             // RFC 7914, section 11.
                             Vector{"one_round", "passwd", "salt", 1,
                                    "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9ccc"
                                    "f179b645991664b39d77ef317c"
                                    "71b845b1e30bd509112041d3a19783"},
                             Vector{"many_rounds", "Password", "NaCl", 80000,
                                    "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1"
                                    "225833549adb841b51c9b3176a"
                                    "272bdebba1d078478f62b397f33c8d"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Pbkdf2Refusals, ZeroRoundsIsAFailureWithAZeroKey) {
  // Starting from 0xAA proves that the refusal itself clears the key, rather than leaving the
  // caller's bytes in place.
  std::vector<std::uint8_t> key(32, 0xAA);
  const std::vector<std::uint8_t> salt = {1, 2, 3};
  EXPECT_FALSE(platform::derive_key_pbkdf2_sha256("x", salt, 0, key));
  EXPECT_EQ(key, std::vector<std::uint8_t>(32, 0));
}

TEST(ConstantTimeComparison, EqualOnlyWithTheSameLengthAndEveryByte) {
  // The cases differ in the first byte, in the last byte and in length, so a comparison that skips
  // either end or accepts a mere prefix fails. Two empty sequences count as equal.
  const std::vector<std::uint8_t> a = {1, 2, 3, 4};
  EXPECT_TRUE(platform::equal_in_constant_time(a, std::vector<std::uint8_t>{1, 2, 3, 4}));
  EXPECT_FALSE(platform::equal_in_constant_time(a, std::vector<std::uint8_t>{0, 2, 3, 4}));
  EXPECT_FALSE(platform::equal_in_constant_time(a, std::vector<std::uint8_t>{1, 2, 3, 5}));
  EXPECT_FALSE(platform::equal_in_constant_time(a, std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_TRUE(platform::equal_in_constant_time(std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{}));
}

}  // namespace
