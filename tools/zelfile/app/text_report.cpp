/*
 * Lays out the show and diff reports as plain text. Each report feeds its entries to a Columns for
 * alignment and to a Marks, which remembers the special cases that occurred. Once all entries are
 * in, the finished list is followed by notes() explaining just those marks. Row names and option
 * texts come from the catalogue in `testi`.
 */
#include <algorithm>
#include <cstdio>

#include "report.h"

namespace zelfile::app {

namespace {

// A list in columns, each as wide as its widest cell, two blanks apart; the last column is
// not padded.
class Columns {
 public:
  void add(std::vector<std::string> cells) { lines_.push_back(std::move(cells)); }
  // Works in two passes, since a column's width is known only after every line has been seen.
  std::string text() const {
    std::vector<std::size_t> widths;
    for (const auto& line : lines_)
      for (std::size_t c = 0; c < line.size(); ++c) {
        // Lines may differ in length; the width list grows to the longest one.
        if (widths.size() <= c) widths.push_back(0);
        widths[c] = std::max(widths[c], line[c].size());
      }
    std::string out;
    for (const auto& line : lines_) {
      std::string row;
      for (std::size_t c = 0; c < line.size(); ++c) {
        row += line[c];
        // The width is at least the cell's size, so the subtraction can't wrap below zero. In a
        // column headed "ADDR", the cell "162" gets 4 - 3 + 2 = 3 blanks.
        if (c + 1 < line.size()) row += std::string(widths[c] - line[c].size() + 2, ' ');
      }
      // Empty last cells would leave padding at the end of the line. For a row of blanks only, the
      // search gives npos, which plus 1 is 0, and the whole row is erased.
      row.erase(row.find_last_not_of(' ') + 1);
      out += row + "\n";
    }
    return out;
  }

 private:
  std::vector<std::vector<std::string>> lines_;
};

// The values and the notes share these marks, so a changed mark stays the same in both places.
constexpr const char* kIgnitionMark = "(*)";
constexpr const char* kTpsMark = "(+)";
constexpr const char* kNotShown = "-";

// Both numbers have a fixed width, so they line up within the column: 10 gives "0x0A  10" and 200
// gives "0xC8 200".
std::string byte_text(std::uint8_t b) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X %3u", b, unsigned{b});
  return text;
}

std::string value_text(const Entry& e) {
  // This test comes first because the cases below read the value.
  if (!e.value) return kNotShown;
  switch (e.depends) {
    case Depends::ignition:
      return *e.value + " " + kIgnitionMark;
    case Depends::tps:
      return *e.value + " " + kTpsMark;
    case Depends::nothing:
      break;
  }
  return *e.value;
}

std::vector<std::string> row_texts(const Entry& e) {
  std::vector<std::string> rows;
  for (const Row& r : e.use->row_list())
    rows.push_back(std::string(screen_title(r.screen)) + ": " + row_name(r));
  // Callers use rows[0] without a test, so an entry without rows gets one empty text.
  if (rows.empty()) rows.emplace_back();
  return rows;
}

// What the marks in the list mean, for the marks used: the bytes no screen shows, and the
// type the values of the other two were worked out for.
struct Marks {
  // The flags only ever go from false to true, so one entry is enough to call for a note.
  bool not_shown = false, ignition = false, tps = false;
  void add(const Entry& e) {
    not_shown |= !e.value;
    ignition |= e.depends == Depends::ignition;
    tps |= e.depends == Depends::tps;
  }
};

std::string notes(const Marks& marks, const Assumptions& assumptions) {
  std::string out;
  if (marks.not_shown)
    out += std::string(kNotShown) +
           "   no screen shows the byte; the rows named beside it are the ones that write it\n";
  // Writes one note for either type. The setting's number and the option's name are passed in; the
  // code comes from the same assumptions the values were worked out with, so these must be the
  // ones given to describe_all or differences.
  auto note = [&](const char* mark, Depends depends, const OutsideSetting& s, int setting,
                  const char* option) {
    out += std::string(mark) + " as shown with " + setting_name(depends) + " = " +
           option_text(depends, s.code) + ": ECU setting " + std::to_string(setting) +
           ", which the file does not hold; " +
           (s.given ? std::string("given with ") + option
                    : std::string("assumed, ") + option + " N chooses another") +
           "\n";
  };
  if (marks.ignition) note(kIgnitionMark, Depends::ignition, assumptions.ignition, 4, "--ignition");
  if (marks.tps) note(kTpsMark, Depends::tps, assumptions.tps, 3, "--tps");
  // The blank line that sets the notes apart is added only when there is a note.
  return out.empty() ? out : "\n" + out;
}

}  // namespace

std::string show_text(const std::string& path, const std::vector<Entry>& entries,
                      const Assumptions& assumptions) {
  Columns list;
  list.add({"ADDR", "BYTE", "VALUE", "MENU: ROW"});
  Marks marks;
  for (const Entry& e : entries) {
    const std::vector<std::string> rows = row_texts(e);
    list.add({std::to_string(e.address), byte_text(e.raw), value_text(e), rows[0]});
    // A byte with several rows gets a line for each; the empty cells keep the further rows under
    // the first.
    for (std::size_t k = 1; k < rows.size(); ++k) list.add({"", "", "", rows[k]});
    marks.add(e);
  }
  return path + ": settings file, addresses " + std::to_string(kFirstAddress) + " to " +
         std::to_string(kLastAddress) + "\n\n" + list.text() + notes(marks, assumptions);
}

std::string diff_text(const std::string& path_a, const std::string& path_b,
                      const std::vector<Difference>& differences, const Assumptions& assumptions) {
  // The paths are enough here: with no difference there is neither a list nor a mark to explain.
  if (differences.empty()) return path_a + " and " + path_b + " hold the same settings\n";
  Columns list;
  list.add({"ADDR", "BYTE A", "VALUE A", "BYTE B", "VALUE B", "MENU: ROW"});
  Marks marks;
  for (const Difference& d : differences) {
    const std::vector<std::string> rows = row_texts(d.a);
    list.add({std::to_string(d.a.address), byte_text(d.a.raw), value_text(d.a), byte_text(d.b.raw),
              value_text(d.b), rows[0]});
    for (std::size_t k = 1; k < rows.size(); ++k) list.add({"", "", "", "", "", rows[k]});
    // Side A is enough for the marks, as for the rows above: both sides describe the same address.
    marks.add(d.a);
  }
  const std::size_t n = differences.size();
  return "A: " + path_a + "\nB: " + path_b + "\n" + std::to_string(n) +
         (n == 1 ? " address differs" : " addresses differ") + "\n\n" + list.text() +
         notes(marks, assumptions);
}

}  // namespace zelfile::app
