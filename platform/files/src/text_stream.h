#pragma once
// DOS text-mode streams over a host file descriptor: "\n" is written as "\r\n", "\r\n" reads as
// "\n", and a Ctrl-Z ends the text. The stream owns the descriptor.
#include <cstdio>

namespace platform::dos {

// `mode` is a C mode without 'b' or 't' ("r", "w+", "a"). Null when the stream cannot be made
// (the descriptor is then closed).
std::FILE* open_text_stream(int fd, const char* mode);

}  // namespace platform::dos
