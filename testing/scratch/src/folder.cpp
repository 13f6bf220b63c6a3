#include "scratch/folder.h"

#include <stdlib.h>

#include <cerrno>
#include <system_error>

namespace scratch {

Folder::Folder(const std::string& prefix) {
  const std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp writes the name it chose over the X's, even when it fails.
  std::string name = pattern;
  if (::mkdtemp(name.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "cannot make a scratch folder " + pattern);
  path_ = name;
}

Folder::~Folder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace scratch
