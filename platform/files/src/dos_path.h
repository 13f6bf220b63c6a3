#pragma once
// A DOS path as typed, split into its drive letter and steps: "c:\zel\dati", "..\a.zel", "a:".
#include <string_view>
#include <vector>

namespace platform::dos {

struct PathText {
  char drive = 0;                       // upper-case letter, or 0 when the path names none
  bool from_root = false;               // the steps start at the drive's root, not its current directory
  std::vector<std::string_view> steps;  // as typed, empty steps (doubled separators) dropped
};

PathText split_path(std::string_view text);

}  // namespace platform::dos
