/*
 * Translates between code page 437 bytes and Unicode from a single table; the reverse lookup
 * searches through the forward one, so the two directions agree.
 */
#include "platform/cp437.h"

namespace platform {

char32_t cp437_to_unicode(std::uint8_t byte) {
  // Indexed by byte minus 128, so order matters: 'é' at index 2 is byte 130.
  static constexpr char32_t kHigh[128] = {
      U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
      U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
      U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
      U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
      U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
      U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
      U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
      U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
  };
  if (byte >= 128) return kHigh[byte - 128];
  if (byte < 32 || byte == 127) return U' ';
  return byte;
}

std::optional<std::uint8_t> unicode_to_cp437(char32_t character) {
  constexpr int kFirstHigh = 128, kLast = 255;
  // Starting at 128 means ASCII, even a plain space, finds nothing, while U+00A0 gives 255. The
  // counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
  for (int byte = kFirstHigh; byte <= kLast; ++byte)
    if (cp437_to_unicode(static_cast<std::uint8_t>(byte)) == character)
      return static_cast<std::uint8_t>(byte);
  return std::nullopt;
}

}  // namespace platform
