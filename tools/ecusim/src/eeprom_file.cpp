#include "ecusim/eeprom_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace ecusim {

namespace {

constexpr std::string_view kMagic = "zel-ecu-eeprom 1";
constexpr std::size_t kDataPerLine = 16;
// The file as saved is about 1 KB; blanks added by hand cannot honestly make it bigger than
// this. Anything larger is not an EEPROM file and is not read.
constexpr std::size_t kLargestFile = 64 * 1024;

std::string data_label(std::size_t address) {
  char label[16];
  std::snprintf(label, sizeof label, "data %02x:", static_cast<unsigned>(address & 0xFF));
  return label;
}

std::string hex_bytes(const std::uint8_t* bytes, std::size_t count) {
  std::string out;
  char cell[4];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(cell, sizeof cell, " %02x", bytes[i]);
    out += cell;
  }
  return out;
}

class Parser {
 public:
  Parser(std::string_view text, const std::string& origin) : text_(text), origin_(origin) {}

  std::string_view line() {
    ++line_number_;
    if (text_.empty()) fail("the file ends early");
    std::size_t end = text_.find('\n');
    std::string_view l = text_.substr(0, end);
    text_ = end == std::string_view::npos ? std::string_view{} : text_.substr(end + 1);
    if (l.ends_with('\r')) l.remove_suffix(1);
    return l;
  }

  // Reads `count` hex bytes separated by blanks from the rest of a line.
  void bytes(std::string_view rest, std::uint8_t* out, std::size_t count, std::string_view what) {
    std::size_t got = 0;
    while (true) {
      while (rest.starts_with(' ') || rest.starts_with('\t')) rest.remove_prefix(1);
      if (rest.empty()) break;
      std::size_t end = rest.find_first_of(" \t");
      std::string_view word = rest.substr(0, end);
      unsigned value = 0;
      auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
#if defined(__GNUC__) && !defined(__clang__)
      // GCC 12 at -O2 and above sees the literal + temporary std::string below copy onto
      // itself and reports -Wrestrict (GCC bug 105329); the concatenation is sound.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
      if (ec != std::errc{} || p != word.data() + word.size() || word.size() > 2)
        fail("'" + std::string(word) + "' in " + std::string(what) + " is not a hex byte");
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
      if (got == count) fail("more than " + std::to_string(count) + " bytes in " + std::string(what));
      out[got++] = static_cast<std::uint8_t>(value);
      rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    }
    if (got != count)
      fail(std::string(what) + " holds " + std::to_string(got) + " bytes, expected " + std::to_string(count));
  }

  bool at_end() const { return text_.find_first_not_of(" \t\r\n") == std::string_view::npos; }

  [[noreturn]] void fail(const std::string& why) const {
    throw EepromError(origin_ + ":" + std::to_string(line_number_) + ": " + why);
  }

 private:
  std::string_view text_;
  const std::string& origin_;
  int line_number_ = 0;
};

[[noreturn]] void system_error(const std::string& what, const std::filesystem::path& path) {
  throw EepromError(what + " " + path.string() + ": " + std::strerror(errno));
}

[[noreturn]] void refuse(const std::filesystem::path& path, const std::string& why) {
  throw EepromError(path.string() + ": " + why);
}

// A save replaces the file by renaming a new one over it: that must never overwrite a
// device or a folder, nor a file its owner made read-only (not even for root, whom the
// permissions would not stop).
void check_replaceable(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return;
    system_error("cannot look at", path);
  }
  if (!S_ISREG(st.st_mode)) refuse(path, "not a regular file");
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) refuse(path, "the file is read-only");
  if (::access(path.c_str(), W_OK) != 0) system_error("cannot write", path);
}

std::filesystem::path folder_of(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : ".";
}

// A new file beside `path`, for a save to rename over it; its descriptor and name.
std::pair<int, std::string> make_temporary(const std::filesystem::path& path) {
#if defined(__GNUC__) && !defined(__clang__)
  // GCC 12 at -O2 and above sees the literal + temporary std::string below copy onto
  // itself and reports -Wrestrict (GCC bug 105329); the concatenation is sound.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
  std::string temp = (folder_of(path) / ("." + path.filename().string() + ".XXXXXX")).string();
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) system_error("cannot create a temporary file next to", path);
  return {fd, std::string(name.data())};
}

}  // namespace

std::string format_eeprom(const MemoryImage& image) {
  std::string out(kMagic);
  out += "\nsettings" + hex_bytes(image.settings.data(), image.settings.size()) + "\n";
  for (std::size_t a = 0; a < image.data.size(); a += kDataPerLine) {
    out += data_label(a) + hex_bytes(image.data.data() + a, kDataPerLine) + "\n";
  }
  return out;
}

MemoryImage parse_eeprom(std::string_view text, const std::string& origin) {
  Parser p(text, origin);
  MemoryImage image;
  if (p.line() != kMagic)
    p.fail("not an ECU EEPROM file (the first line must be '" + std::string(kMagic) + "')");
  std::string_view settings = p.line();
  if (!settings.starts_with("settings")) p.fail("expected the 'settings' line");
  p.bytes(settings.substr(8), image.settings.data(), image.settings.size(), "settings");
  for (std::size_t a = 0; a < image.data.size(); a += kDataPerLine) {
    const std::string label = data_label(a);
    std::string_view l = p.line();
    if (!l.starts_with(label)) p.fail("expected '" + label + "'");
    p.bytes(l.substr(label.size()), image.data.data() + a, kDataPerLine, label);
  }
  if (!p.at_end()) p.fail("unexpected text after the data memory");
  return image;
}

MemoryImage load_eeprom(const std::filesystem::path& path) {
  // Not blocking in the open: a FIFO given by mistake is refused below, not waited on.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return factory_defaults();
    system_error("cannot read", path);
  }
  auto give_up = [&](const std::string& why) {
    ::close(fd);
    refuse(path, why);
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int saved = errno;
    ::close(fd);
    errno = saved;
    system_error("cannot read", path);
  }
  // Checked before a byte is read: a device such as /dev/zero never ends.
  if (!S_ISREG(st.st_mode)) give_up("not a regular file");
  const std::string too_large =
      "larger than an EEPROM file can be (" + std::to_string(kLargestFile) + " bytes)";
  if (static_cast<std::size_t>(st.st_size) > kLargestFile) give_up(too_large);
  std::string text;
  char chunk[4096];
  while (true) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int saved = errno;
      ::close(fd);
      errno = saved;
      system_error("cannot read", path);
    }
    if (n == 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
    if (text.size() > kLargestFile) give_up(too_large);  // it grew while being read
  }
  ::close(fd);
  return parse_eeprom(text, path.string());
}

void check_eeprom_savable(const std::filesystem::path& path) {
  check_replaceable(path);
  const std::pair<int, std::string> trial = make_temporary(path);
  ::close(trial.first);
  ::unlink(trial.second.c_str());
}

void save_eeprom(const std::filesystem::path& path, const MemoryImage& image) {
  const std::string text = format_eeprom(image);
  check_replaceable(path);
  const std::pair<int, std::string> temp = make_temporary(path);
  const int fd = temp.first;
  const std::string& temp_name = temp.second;

  auto give_up = [&](const std::string& what) {
    int saved = errno;
    ::close(fd);
    ::unlink(temp_name.c_str());
    errno = saved;
    system_error(what, path);
  };
  for (std::size_t done = 0; done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) give_up("cannot write");
    done += static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0) give_up("cannot write");
  if (::close(fd) != 0) {
    ::unlink(temp_name.c_str());
    system_error("cannot write", path);
  }
  if (::rename(temp_name.c_str(), path.c_str()) != 0) {
    int saved = errno;
    ::unlink(temp_name.c_str());
    errno = saved;
    system_error("cannot replace", path);
  }
  // The rename itself must reach the disk too.
  int dir = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace ecusim
