// The text screen's code page 437 bytes as the characters the consoles draw.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(Cp437Glyphs, CodePage437BytesBecomeTheirCharacters) {
  const std::pair<int, char32_t> cases[] = {
      {'A', U'A'}, {' ', U' '},      {'~', U'~'}, {196, U'─'}, {179, U'│'}, {218, U'┌'}, {191, U'┐'},
      {192, U'└'}, {217, U'┘'},      {128, U'Ç'}, {138, U'è'}, {133, U'à'}, {225, U'ß'}, {248, U'°'},
      {254, U'■'}, {255, U'\u00A0'}, {0, U' '},   {7, U' '},   {127, U' '},
  };
  for (auto [byte, unicode] : cases) {
    EXPECT_EQ(platform::cp437_to_unicode(static_cast<std::uint8_t>(byte)), unicode) << "byte " << byte;
  }
}

}  // namespace
