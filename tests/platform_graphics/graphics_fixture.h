#pragma once
// Test helpers for the graphics mode: a display in memory that records what the program
// showed, pixel measurements on a framebuffer, and PNG files read back as colours.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/framebuffer.h"
#include "platform/graphics_display.h"

namespace graphics_test {

using platform::graphics::Framebuffer;

// What the program showed: the screen after every drawing call, and the screen each time the
// program looked for a key (getch or kbhit), which is what the user sees while asked.
struct ShownScreens {
  Framebuffer last;
  int shows = 0;
  std::vector<Framebuffer> at_keys;
  std::vector<platform::Micros> key_times;  // when each of those looks was, on the active clock
  std::deque<platform::Key> window_keys;    // keys typed into the "window", for displays that have one
  bool keyboard = false;
};

class RecordingDisplay final : public platform::graphics::Display {
 public:
  explicit RecordingDisplay(ShownScreens& shown) : shown_(shown) {}
  void show(const Framebuffer& screen) override {
    shown_.last = screen;
    ++shown_.shows;
  }
  std::optional<platform::Key> take_key(unsigned) override {
    shown_.at_keys.push_back(shown_.last);
    shown_.key_times.push_back(platform::active_clock().now());
    if (shown_.window_keys.empty()) return std::nullopt;
    platform::Key key = shown_.window_keys.front();
    shown_.window_keys.pop_front();
    return key;
  }
  bool has_keyboard() const override { return shown_.keyboard; }

 private:
  ShownScreens& shown_;
};

// Makes initgraph open a RecordingDisplay on `shown` for the lifetime of the scope.
class ScopedRecordingDisplay {
 public:
  explicit ScopedRecordingDisplay(ShownScreens& shown) {
    platform::graphics::set_display_opener([&shown] { return std::make_unique<RecordingDisplay>(shown); });
  }
  ~ScopedRecordingDisplay() { platform::graphics::set_display_opener(nullptr); }
  ScopedRecordingDisplay(const ScopedRecordingDisplay&) = delete;
  ScopedRecordingDisplay& operator=(const ScopedRecordingDisplay&) = delete;
};

// The smallest rectangle holding every pixel of `colour` inside the search area.
struct Box {
  int left = 0, top = 0, right = -1, bottom = -1;
  bool empty() const { return right < left; }
  double centre_x() const { return (left + right) / 2.0; }
  double centre_y() const { return (top + bottom) / 2.0; }
};

inline Box box_of(const Framebuffer& screen, int colour, int left = 0, int top = 0,
                  int right = platform::graphics::kWidth - 1, int bottom = platform::graphics::kHeight - 1) {
  Box box{right + 1, bottom + 1, left - 1, top - 1};
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if (screen.pixel(x, y) == colour) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
  if (box.right < box.left) return Box{};
  return box;
}

inline int count_of(const Framebuffer& screen, int colour) {
  int count = 0;
  for (std::uint8_t pixel : screen.pixels()) count += pixel == colour;
  return count;
}

// The colours of a PNG file, row by row, or nothing when it cannot be read.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

inline std::optional<Picture> read_png(const std::filesystem::path& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  Picture picture{static_cast<int>(image.width), static_cast<int>(image.height),
                  std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return std::nullopt;
  return picture;
}

// The screen as it is shown: the colour of every pixel through the palette.
inline Picture colours_of(const Framebuffer& screen) {
  Picture picture{platform::graphics::kWidth, platform::graphics::kHeight, {}};
  picture.rgb.reserve(screen.pixels().size() * 3);
  for (std::uint8_t pixel : screen.pixels()) {
    const platform::graphics::Rgb& c = screen.palette()[pixel & 15];
    picture.rgb.insert(picture.rgb.end(), {c.r, c.g, c.b});
  }
  return picture;
}

inline std::string host_file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace graphics_test
