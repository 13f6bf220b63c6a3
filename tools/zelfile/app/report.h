#pragma once
// What zel-file prints: the list of a file's bytes, the differences of two files, as text or
// as JSON.
#include <string>
#include <utility>
#include <vector>

#include "options.h"
#include "zelfile/entries.h"

namespace zelfile::app {

std::string show_text(const std::string& path, const std::vector<Entry>& entries,
                      const Assumptions& assumptions);
std::string diff_text(const std::string& path_a, const std::string& path_b,
                      const std::vector<Difference>& differences, const Assumptions& assumptions);

std::string show_json(const std::string& path, const std::vector<Entry>& entries, const Options& options);
std::string diff_json(const std::string& path_a, const std::string& path_b,
                      const std::vector<Difference>& differences, const Options& options);

}  // namespace zelfile::app
