#pragma once
// What end-to-end tests read back from the files a program left: a file whole, and how often a
// text stands in it (a trace's requests, for one).
#include <filesystem>
#include <string>

namespace e2e {

// The file's bytes; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);
// How many times `what` stands in `text`, overlapping ones included.
int count_of(const std::string& text, const std::string& what);

}  // namespace e2e
