// The software-configuration password: only its salted hash is built in.
#include "configurator/password.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "password_di_prova.h"

namespace {

// Checks the password test against the build's own password, then searches the generated header
// and the program's bytes for it in clear. Files are read in binary, zero bytes included; one that
// cannot be opened gives an empty string, so each search first makes sure that something was read.
std::string contents(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(Password, OnlyTheBuildPasswordItselfIsAccepted) {
  const std::string password = ZEL_TEST_PASSWORD;
  ASSERT_EQ(password.size(), 7u);
  EXPECT_EQ(VerificaPassword(password.c_str()), 1);
  std::string other = password;
  // Changes only the last character, and surely to another one: 'A' becomes 'B', anything else
  // becomes 'A'.
  other[6] = static_cast<char>(other[6] == 'A' ? 'B' : 'A');
  EXPECT_EQ(VerificaPassword(other.c_str()), 0);
  EXPECT_EQ(VerificaPassword((password + "X").c_str()), 0);
  EXPECT_EQ(VerificaPassword(password.substr(0, 6).c_str()), 0);
  EXPECT_EQ(VerificaPassword(""), 0);
  EXPECT_EQ(VerificaPassword(nullptr), 0);
}

TEST(Password, NeitherTheGeneratedSettingsNorTheProgramHoldItInClear) {
  const std::string password = ZEL_TEST_PASSWORD;
  std::string header = contents(ZEL_TEST_SETTINGS_HEADER);
  ASSERT_NE(header.find("impronta_password"), std::string::npos);
  EXPECT_EQ(header.find(password), std::string::npos);
  std::string program = contents(ZEL_TEST_PROGRAM);
  ASSERT_GT(program.size(), 1000u);
  EXPECT_EQ(program.find(password), std::string::npos);
}

}  // namespace
