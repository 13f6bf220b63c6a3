#pragma once
// The data log's descriptor calls, the host's own: open for appending (created when missing,
// not inherited by programs the program starts), write, close. One implementation per host,
// chosen in CMake.
#include <cstddef>
#include <string>

namespace platform::log_file {

// -1 with errno set when it cannot be opened.
int open_appending(const std::string& path);
// What write(2) returns: the bytes written, or -1 with errno set.
long write_some(int fd, const char* data, std::size_t size);
void close(int fd);

}  // namespace platform::log_file
