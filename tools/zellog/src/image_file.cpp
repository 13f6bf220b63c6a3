/*
 * Writes cairo's output to a file and removes the file unless finish succeeds. The write callback
 * can only hand cairo a status, so it keeps errno in error_, and finish reports that ahead of
 * cairo's own verdict.
 */
#include "image_file.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace zellog {

// When this throws, the destructor does not run, so a file that could not be opened is not
// removed.
ImageFile::ImageFile(const std::filesystem::path& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
  if (!file_) fail(errno);
}

ImageFile::~ImageFile() {
  if (file_) std::fclose(file_);
  std::error_code ignored;
  if (!done_ && std::filesystem::is_regular_file(path_, ignored)) std::filesystem::remove(path_, ignored);
}

cairo_status_t ImageFile::write(void* closure, const unsigned char* data, unsigned int length) {
  auto* self = static_cast<ImageFile*>(closure);
  if (std::fwrite(data, 1, length, self->file_) == length) return CAIRO_STATUS_SUCCESS;
  self->error_ = errno;
  return CAIRO_STATUS_WRITE_ERROR;
}

void ImageFile::finish(cairo_status_t status) {
  if (error_ != 0) fail(error_);
  if (status != CAIRO_STATUS_SUCCESS) fail_with(cairo_status_to_string(status));
  // Cleared before closing, so that the destructor does not close the file again when a failed
  // close throws.
  std::FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0) fail(errno);
  done_ = true;
}

void ImageFile::fail(int error) { fail_with(std::strerror(error)); }

void ImageFile::fail_with(const std::string& why) {
  throw std::runtime_error("cannot write " + path_.string() + ": " + why);
}

}  // namespace zellog
