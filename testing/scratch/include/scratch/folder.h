#pragma once
// A folder of a test's or a benchmark's own under the system's temporary folder: made new and
// empty, and removed with everything in it when it goes.
//
//   scratch::Folder folder("zel-signals-e2e");  // <temporary folder>/zel-signals-e2e-k3Rz9Q
#include <filesystem>
#include <string>

namespace scratch {

class Folder {
 public:
  // Makes <temporary folder>/<prefix>-XXXXXX, the X's chosen so that the name is new, readable
  // and writable by the owner alone. Throws std::system_error, with errno and the pattern,
  // when it cannot.
  explicit Folder(const std::string& prefix);
  // Removes the folder and everything in it; what cannot be removed is left, without an error.
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace scratch
