#include "platform/stroke_font.h"

#include <algorithm>
#include <charconv>

namespace platform::graphics {
namespace {

constexpr char kFirstCharacter = ' ';
constexpr char kOrigin = 'R';  // the coordinate character that stands for 0

// Reads a record's fields, skipping the line breaks that split a long record.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  void skip_line_breaks() {
    while (at_ < text_.size() && (text_[at_] == '\n' || text_[at_] == '\r')) ++at_;
  }
  bool done() {
    skip_line_breaks();
    return at_ >= text_.size();
  }
  // The next `count` characters of the record, or nothing when the text ends or a line breaks first.
  std::optional<std::string_view> take(std::size_t count) {
    skip_line_breaks();
    if (text_.size() - at_ < count) return std::nullopt;
    std::string_view piece = text_.substr(at_, count);
    if (piece.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    at_ += count;
    return piece;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

std::optional<int> count_of(std::string_view field) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  int value = 0;
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc{} || end != field.data() + field.size() || value < 1) return std::nullopt;
  return value;
}

bool printable(char c) { return c >= ' ' && c <= '~'; }

std::optional<Glyph> read_glyph(Reader& reader) {
  if (!reader.take(5)) return std::nullopt;  // the glyph number: the position in the file counts
  std::optional<std::string_view> count_field = reader.take(3);
  if (!count_field) return std::nullopt;
  std::optional<int> pairs = count_of(*count_field);
  if (!pairs) return std::nullopt;

  Glyph glyph;
  bool pen_down = false;
  for (int k = 0; k < *pairs; ++k) {
    // A long record breaks its line between two pairs.
    std::optional<std::string_view> pair = reader.take(2);
    if (!pair || !printable((*pair)[0]) || !printable((*pair)[1])) return std::nullopt;
    int x = (*pair)[0] - kOrigin, y = (*pair)[1] - kOrigin;
    if (k == 0) {  // the cell's edges, not a point
      glyph.left = x;
      glyph.right = y;
    } else if (*pair == " R") {
      pen_down = false;
    } else {
      if (!pen_down) glyph.strokes.emplace_back();
      glyph.strokes.back().push_back({x, y});
      pen_down = true;
    }
  }
  return glyph;
}

}  // namespace

std::optional<StrokeFont> StrokeFont::parse(std::string_view text) {
  StrokeFont font;
  Reader reader(text);
  while (!reader.done()) {
    std::optional<Glyph> glyph = read_glyph(reader);
    if (!glyph) return std::nullopt;
    font.glyphs_.push_back(std::move(*glyph));
  }
  const Glyph* h = font.glyph('H');
  if (h == nullptr || h->strokes.empty()) return std::nullopt;
  font.cap_top_ = font.baseline_ = h->strokes.front().front().y;
  for (const auto& stroke : h->strokes)
    for (FontPoint point : stroke) {
      font.cap_top_ = std::min(font.cap_top_, point.y);
      font.baseline_ = std::max(font.baseline_, point.y);
    }
  return font;
}

const Glyph* StrokeFont::glyph(char c) const {
  int k = static_cast<unsigned char>(c) - kFirstCharacter;
  if (k < 0 || static_cast<std::size_t>(k) >= glyphs_.size()) return nullptr;
  return &glyphs_[static_cast<std::size_t>(k)];
}

}  // namespace platform::graphics
