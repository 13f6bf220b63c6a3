#pragma once
// Makes a new folder from `pattern`, whose last six characters are X's replaced so that the
// name is new; readable and writable by the owner alone. Throws std::system_error naming the
// pattern when it cannot. The host's own call: mkdtemp on POSIX.
#include <filesystem>
#include <string>

namespace scratch {
std::filesystem::path make_new_folder(const std::string& pattern);
}
