/*
 * Thin wrappers over the POSIX calls; O_APPEND puts each write at the file's end as it then
 * stands.
 */
#include <fcntl.h>
#include <unistd.h>

#include "log_file.h"

namespace platform::log_file {

int open_appending(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
}

long write_some(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }

void close(int fd) { ::close(fd); }

}  // namespace platform::log_file
