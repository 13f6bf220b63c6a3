/*
 * Checks, folds and matches 8.3 names in plain ASCII. Validity is decided part by part around the
 * first dot. A find pattern and a candidate name are laid out as the same 11 characters, eight for
 * the base and three for the extension, padded with spaces, and compared position by position.
 * Matching expects a name that has already passed is_dos_name, or "." or "..", because fixed_form
 * silently cuts longer parts.
 */
#include "dos_name.h"

#include <algorithm>

#include "platform/dosfiles.h"

namespace platform::dos {
namespace {

constexpr std::size_t kBaseLength = 8;
constexpr std::size_t kExtensionLength = 3;

bool is_name_char(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  constexpr std::string_view kPunctuation = "!#$%&'()-@^_`{}~";
  return kPunctuation.find(c) != std::string_view::npos;
}

bool is_name_part(std::string_view part, std::size_t longest) {
  return !part.empty() && part.size() <= longest && std::all_of(part.begin(), part.end(), is_name_char);
}

// Only a to z change, whatever the locale; a byte above 127 passes through as it is.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string fold_case(std::string_view text) {
  std::string folded(text);
  std::transform(folded.begin(), folded.end(), folded.begin(), upper);
  return folded;
}

bool same_name(std::string_view a, std::string_view b) { return fold_case(a) == fold_case(b); }

bool is_dos_name(std::string_view name) {
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return is_name_part(name, kBaseLength);
  // The split is at the first dot, so "A.B.C" fails on the dot left in its extension, and "A."
  // fails because a part may not be empty.
  return is_name_part(name.substr(0, dot), kBaseLength) &&
         is_name_part(name.substr(dot + 1), kExtensionLength);
}

std::optional<NamePattern> NamePattern::parse(std::string_view pattern) {
  std::size_t dot = pattern.find('.');
  std::string_view base = pattern.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? std::string_view{} : pattern.substr(dot + 1);
  auto valid = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(),
                       [](char c) { return c == '*' || c == '?' || is_name_char(c); });
  };
  // Unlike in a name, a part may be empty here: "A." and "A" give the same pattern. A second dot
  // is refused.
  if (pattern.empty() || !valid(base) || !valid(extension)) return std::nullopt;

  NamePattern result;
  result.fixed_.fill(' ');
  auto fill = [&](std::string_view part, std::size_t offset, std::size_t width) {
    for (std::size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        std::fill(result.fixed_.begin() + static_cast<long>(offset + i),
                  result.fixed_.begin() + static_cast<long>(offset + width), '?');
        return;
      }
      result.fixed_[offset + i] = upper(part[i]);
    }
  };
  fill(base, 0, kBaseLength);
  fill(extension, kBaseLength, kExtensionLength);
  return result;
}

NamePattern::Fixed NamePattern::fixed_form(std::string_view name) {
  Fixed fixed;
  fixed.fill(' ');
  // "." and ".." keep their dots in the name part, as DOS stores them.
  std::size_t dot = (name == "." || name == "..") ? std::string_view::npos : name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  for (std::size_t i = 0; i < base.size() && i < kBaseLength; ++i) fixed[i] = upper(base[i]);
  for (std::size_t i = 0; i < extension.size() && i < kExtensionLength; ++i)
    fixed[kBaseLength + i] = upper(extension[i]);
  return fixed;
}

bool NamePattern::matches(std::string_view name) const {
  Fixed candidate = fixed_form(name);
  for (std::size_t i = 0; i < fixed_.size(); ++i)
    if (fixed_[i] != '?' && fixed_[i] != candidate[i]) return false;
  return true;
}

}  // namespace platform::dos
