/*
 * Puts a translating layer between stdio and a host descriptor through fopencookie. Reads decode
 * one block at a time into a buffer kept in the TextStream, which text_read hands out piece by
 * piece; writes are encoded and passed straight on. The FILE owns the TextStream, and closing it
 * frees both that and the descriptor.
 */
#include "text_stream.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform::dos {
namespace {

constexpr char kEndOfText = 0x1A;  // Ctrl-Z

struct TextStream {
  int fd;
  std::string decoded;  // translated text not yet handed to the reader
  std::size_t taken = 0;
  bool carriage_return_held = false;  // a '\r' that may be the first half of "\r\n"
  bool ended = false;
};

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // write may take only part of the data, so the loop goes on from where it stopped.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Reads one host block and translates it; false on a read error.
bool decode_more(TextStream& s) {
  char raw[4096];
  ssize_t n;
  do n = ::read(s.fd, raw, sizeof raw);
  while (n < 0 && errno == EINTR);
  if (n < 0) return false;
  if (n == 0) {
    // A '\r' at the very end of the file has no '\n' to join and is kept.
    if (s.carriage_return_held) s.decoded += '\r';
    s.carriage_return_held = false;
    s.ended = true;
    return true;
  }
  for (ssize_t i = 0; i < n; ++i) {
    char c = raw[i];
    // The flag outlives the block, so a pair split between two reads still joins. "\r\r\n" gives
    // "\r\n": only the second '\r' is dropped.
    if (s.carriage_return_held) {
      s.carriage_return_held = false;
      if (c != '\n') s.decoded += '\r';
    }
    if (c == kEndOfText) {
      s.ended = true;
      break;
    }
    if (c == '\r')
      s.carriage_return_held = true;
    else
      s.decoded += c;
  }
  return true;
}

ssize_t text_read(void* cookie, char* buffer, std::size_t size) {
  auto& s = *static_cast<TextStream*>(cookie);
  // A block holding just '\r' decodes to nothing yet; returning 0 then would tell stdio the file
  // had ended, so it reads on.
  while (s.taken == s.decoded.size() && !s.ended) {
    s.decoded.clear();
    s.taken = 0;
    if (!decode_more(s)) return -1;
  }
  std::size_t n = std::min(size, s.decoded.size() - s.taken);
  s.decoded.copy(buffer, n, s.taken);
  s.taken += n;
  return static_cast<ssize_t>(n);
}

ssize_t text_write(void* cookie, const char* buffer, std::size_t size) {
  auto& s = *static_cast<TextStream*>(cookie);
  std::string encoded;
  encoded.reserve(size + size / 8);
  for (std::size_t i = 0; i < size; ++i) {
    if (buffer[i] == '\n') encoded += '\r';
    encoded += buffer[i];
  }
  // Reports the caller's count, not the encoded one: "a\n" sends 3 bytes but returns 2.
  return write_all(s.fd, encoded.data(), encoded.size()) ? static_cast<ssize_t>(size) : -1;
}

int text_close(void* cookie) {
  auto* s = static_cast<TextStream*>(cookie);
  int result = ::close(s->fd);
  delete s;
  return result;
}

}  // namespace

std::FILE* open_text_stream(int fd, const char* mode) {
  auto* stream = new TextStream{fd, {}, 0, false, false};
  // There is no seek function, as positions in the decoded text do not match those in the file.
  cookie_io_functions_t functions{text_read, text_write, nullptr, text_close};
  std::FILE* file = ::fopencookie(stream, mode, functions);
  if (file == nullptr) text_close(stream);
  return file;
}

}  // namespace platform::dos
