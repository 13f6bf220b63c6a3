/*
 * Cuts a typed path into views of the caller's text, which must outlive the result. "c:\zel\\dati"
 * gives drive 'C' (clearing bit 0x20 upper-cases the letter), `from_root` true and the steps "zel"
 * and "dati"; dots stay as steps.
 */
#include "dos_path.h"

namespace platform::dos {
namespace {
bool is_separator(char c) { return c == '\\' || c == '/'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
}  // namespace

PathText split_path(std::string_view text) {
  PathText path;
  if (text.size() >= 2 && text[1] == ':' && is_letter(text[0])) {
    path.drive = static_cast<char>(text[0] & ~0x20);
    text.remove_prefix(2);
  }
  path.from_root = !text.empty() && is_separator(text.front());
  while (!text.empty()) {
    std::size_t end = 0;
    while (end < text.size() && !is_separator(text[end])) ++end;
    if (end > 0) path.steps.push_back(text.substr(0, end));
    text.remove_prefix(end < text.size() ? end + 1 : end);
  }
  return path;
}

}  // namespace platform::dos
