#pragma once
// The characters of the text screen's cells, code page 437 bytes, as the consoles of the hosts
// draw them.
#include <cstdint>
#include <optional>

namespace platform {

// The Unicode character of a code page 437 byte. The control range 0..31 and 127 give a
// blank: the console's own control codes never reach a cell as glyphs.
char32_t cp437_to_unicode(std::uint8_t byte);
// The code page 437 byte (128..255) of a character outside ASCII, as the DOS keyboard delivers
// it; nothing for a character code page 437 does not have.
std::optional<std::uint8_t> unicode_to_cp437(char32_t character);

}  // namespace platform
