#pragma once
// The characters of the text screen's cells, code page 437 bytes, as the consoles of the hosts
// draw them.
#include <cstdint>

namespace platform {

// The Unicode character of a code page 437 byte. The control range 0..31 and 127 give a
// blank: the console's own control codes never reach a cell as glyphs.
char32_t cp437_to_unicode(std::uint8_t byte);

}  // namespace platform
