#pragma once
// Breaks a text into lines of at most `width` characters at its blanks; a word longer than a
// line is cut.
#include <string>
#include <string_view>
#include <vector>

namespace platform {
std::vector<std::string> wrap_words(std::string_view text, std::size_t width);
}
