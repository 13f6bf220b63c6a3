#include <random>
#include <system_error>

#include "new_folder.h"

namespace scratch {

// Windows has no mkdtemp: names are drawn until one is new. A folder made under the user's
// temporary folder is the user's own.
std::filesystem::path make_new_folder(const std::string& pattern) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::mt19937 draw{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
  std::error_code ec;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = pattern.substr(0, pattern.size() - 6);
    for (int i = 0; i < 6; ++i) name += kLetters[letter(draw)];
    if (std::filesystem::create_directory(name, ec)) return name;
    if (ec) break;
  }
  throw std::system_error(ec ? ec : std::make_error_code(std::errc::file_exists),
                          "cannot make a scratch folder " + pattern);
}

}  // namespace scratch
