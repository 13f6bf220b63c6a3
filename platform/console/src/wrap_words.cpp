/*
 * Packs words greedily into lines, joining them with single blanks, so an empty or all-blank text
 * yields no lines.
 */
#include "wrap_words.h"

namespace platform {

std::vector<std::string> wrap_words(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  // With zero width the cutting loop below would never shorten its word or end.
  if (width == 0) return lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    std::size_t end = text.find(' ', at);
    std::string_view word =
        text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at += word.size();
    if (!line.empty() && line.size() + 1 + word.size() <= width) {
      line += ' ';
      line += word;
      continue;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    line.clear();
    // The rest is never empty: at width 4, "abcdefgh" pushes "abcd" and leaves "abcd" open for
    // following words.
    while (word.size() > width) {
      lines.emplace_back(word.substr(0, width));
      word.remove_prefix(width);
    }
    line = word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace platform
