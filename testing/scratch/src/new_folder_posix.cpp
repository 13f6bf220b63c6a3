#include <stdlib.h>

#include <cerrno>
#include <system_error>

#include "new_folder.h"

namespace scratch {

std::filesystem::path make_new_folder(const std::string& pattern) {
  // mkdtemp writes the name it chose over the X's, even when it fails.
  std::string name = pattern;
  if (::mkdtemp(name.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "cannot make a scratch folder " + pattern);
  return name;
}

}  // namespace scratch
