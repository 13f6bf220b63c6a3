/*
 * The descriptor calls over the Windows C runtime; _O_BINARY keeps each '\n' a single byte.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>

#include "log_file.h"

namespace platform::log_file {

int open_appending(const std::string& path) {
  return ::_open(path.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                 _S_IREAD | _S_IWRITE);
}

long write_some(int fd, const char* data, std::size_t size) {
  // _write takes an unsigned count, so one call offers at most 1 GiB and the caller loops.
  return ::_write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}

void close(int fd) { ::_close(fd); }

}  // namespace platform::log_file
