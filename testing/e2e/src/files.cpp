/*
 * Reads whole files as raw bytes and counts occurrences of one text in another.
 */
#include "e2e/files.h"

#include <fstream>
#include <iterator>

namespace e2e {

std::string read_file(const std::filesystem::path& path) {
  // A file that cannot be opened reads as an empty string, not as an error.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  // Moving on by one byte counts overlapping matches too: "aa" occurs twice in "aaa".
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace e2e
