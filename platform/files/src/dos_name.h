#pragma once
// DOS 8.3 names: which host names are DOS names, how DOS spells them, and how a find pattern
// matches them.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace platform::dos {

// The upper-case letters of `text` (DOS names ignore case).
std::string fold_case(std::string_view text);

// True when `name` is an 8.3 name: one to eight name characters, optionally a '.' and one to
// three more. "." and ".." are not names.
bool is_dos_name(std::string_view name);

// A find pattern for the last step of a path, in the fixed 8 + 3 form DOS compares: '*' fills
// the rest of its part with '?', '?' matches any character or the padding, characters after
// the eighth (or third) are ignored, and a pattern without '.' matches only names without an
// extension ("*.*" matches every name, "*" only names without a dot).
class NamePattern {
 public:
  static std::optional<NamePattern> parse(std::string_view pattern);
  // `name` is an 8.3 name, ".", or "..".
  bool matches(std::string_view name) const;

 private:
  using Fixed = std::array<char, 11>;
  static Fixed fixed_form(std::string_view name);
  Fixed fixed_{};
};

}  // namespace platform::dos
