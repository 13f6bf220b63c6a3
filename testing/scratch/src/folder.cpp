/*
 * Creates the folder on construction and deletes its whole tree on destruction.
 */
#include "scratch/folder.h"

#include <system_error>

#include "new_folder.h"

namespace scratch {

Folder::Folder(const std::string& prefix) {
  const std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  path_ = make_new_folder(pattern);
}

Folder::~Folder() {
  // With an error_code, remove_all reports a failure there instead of throwing from the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace scratch
