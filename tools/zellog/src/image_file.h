#pragma once
// The file a plot is written to, through cairo's stream interface so that a failure keeps
// its errno. A file that was not finished is removed; a device (such as a full one) is
// never removed.
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace zellog {

class ImageFile {
 public:
  // Opens `path` for writing; throws std::runtime_error naming it when it cannot be.
  explicit ImageFile(const std::filesystem::path& path);
  ~ImageFile();
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  // A cairo_write_func_t; `closure` is the ImageFile.
  static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length);

  // Closes the file; `status` is cairo's verdict on what it wrote. Throws std::runtime_error
  // naming the file and the reason when something went wrong.
  void finish(cairo_status_t status);

 private:
  [[noreturn]] void fail(int error);
  [[noreturn]] void fail_with(const std::string& why);

  std::filesystem::path path_;
  std::FILE* file_;
  int error_ = 0;
  bool done_ = false;
};

}  // namespace zellog
