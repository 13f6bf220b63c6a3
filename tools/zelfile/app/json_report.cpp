/*
 * Builds the JSON forms of the show and diff reports. Both assemble one document from entries
 * already worked out, using shared helpers for a byte's rows, value and dependence, and hand it to
 * text() for writing. The ordered JSON type keeps keys in the order they are written here. Names
 * and option texts come from the catalogue in `testi`, which must be set before either report is
 * built.
 */
#include <nlohmann/json.hpp>

#include "report.h"

namespace zelfile::app {

namespace {

using Json = nlohmann::ordered_json;

Json rows(const Entry& e) {
  // Starting from an explicit array makes an entry without rows come out as [] and not as null.
  Json list = Json::array();
  for (const Row& r : e.use->row_list())
    list.push_back({{"menu", screen_title(r.screen)}, {"row", row_name(r)}});
  return list;
}

Json depends(const Entry& e) {
  switch (e.depends) {
    case Depends::ignition:
      return "ignition";
    case Depends::tps:
      return "tps";
    case Depends::nothing:
      break;
  }
  // A null tells the reader that the value follows from the file alone.
  return nullptr;
}

// Paths are bytes; one that is not UTF-8 is written with replacement characters.
std::string text(const Json& document) {
  // With false, non-ASCII letters stay as UTF-8 and are not escaped. The library's default error
  // handler would throw on a path that is not UTF-8.
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// A byte that no screen shows gets null, where the text list prints a dash.
Json value(const Entry& e) { return e.value ? Json(*e.value) : Json(nullptr); }

// Both assumptions are written even when no listed value depends on them; "given" tells a user's
// choice from the default code 0.
Json assumed(const Options& o) {
  auto one = [](Depends d, const OutsideSetting& s, int setting) {
    return Json{{"setting", setting},
                {"name", setting_name(d)},
                {"code", s.code},
                {"text", option_text(d, s.code)},
                {"given", s.given}};
  };
  return {{"ignition", one(Depends::ignition, o.assumptions.ignition, 4)},
          {"tps", one(Depends::tps, o.assumptions.tps, 3)}};
}

}  // namespace

std::string show_json(const std::string& path, const std::vector<Entry>& entries, const Options& options) {
  // Offsets count from the first address, so address 204 has offset 42 in the file.
  Json settings = Json::array();
  for (const Entry& e : entries)
    settings.push_back({{"address", e.address},
                        {"offset", e.address - kFirstAddress},
                        {"raw", e.raw},
                        {"value", value(e)},
                        {"rows", rows(e)},
                        {"depends_on", depends(e)}});
  const Json document = {{"file", path},
                         {"language", options.language},
                         {"assumed", assumed(options)},
                         {"settings", std::move(settings)}};
  return text(document);
}

std::string diff_json(const std::string& path_a, const std::string& path_b,
                      const std::vector<Difference>& differences, const Options& options) {
  Json list = Json::array();
  // Address, rows and dependence are taken from side A, because both entries of a difference
  // describe the same address. Only the raw byte and the value are written for each side.
  for (const Difference& d : differences)
    list.push_back({{"address", d.a.address},
                    {"offset", d.a.address - kFirstAddress},
                    {"rows", rows(d.a)},
                    {"depends_on", depends(d.a)},
                    {"a", {{"raw", d.a.raw}, {"value", value(d.a)}}},
                    {"b", {{"raw", d.b.raw}, {"value", value(d.b)}}}});
  // "equal" is true exactly when the list is empty, the same test that decides diff's exit status.
  const Json document = {{"a", path_a},
                         {"b", path_b},
                         {"language", options.language},
                         {"assumed", assumed(options)},
                         {"equal", differences.empty()},
                         {"differences", std::move(list)}};
  return text(document);
}

}  // namespace zelfile::app
