// Every key on every screen (walk/key_walk.h) on fixed seeds: in each of the four layouts the
// walk reaches the screens the layout has, and nothing it does makes the ECU receive a value
// outside its row, crashes, hangs or ends the program. The million keys are key_walk's.
#include "walk/key_walk.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "harness/thread_sanitizer.h"
#include "messages/catalogo.h"

namespace {

std::string listed(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

struct LayoutCase {
  walk::Layout layout;
  std::uint64_t seed;
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
  *out << "ridotto " << int{c.layout.ridotto} << ", con_directory " << int{c.layout.con_directory}
       << ", seed " << c.seed;
}

class KeyWalk : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(KeyWalk, EveryWriteStaysInItsRowAndNothingBreaks) {
  if (harness::kThreadSanitizer)
    GTEST_SKIP() << "one thread on the virtual clock: nothing for ThreadSanitizer";
  const LayoutCase& c = GetParam();
  walk::ScratchDrives drives(c.seed);
  walk::Options options;
  options.keys = 1500;
  options.layouts = {c.layout};
  options.folders = drives.folders();
  walk::SeededChoices choices(c.seed);
  const walk::Figures f = walk::run(options, choices);

  EXPECT_TRUE(f.findings.empty()) << listed(f.findings);
  EXPECT_GE(f.keys, options.keys);
  EXPECT_GT(f.cut_ins, 0u) << "some keys come while a transaction runs";
  EXPECT_GT(f.resizes, 0u);
  EXPECT_GT(f.loads_checked, 0u);
  EXPECT_GT(f.targets.size(), 25u) << "settings and addresses written";
  auto seen = [&](const char* title) { return f.screens.contains(title); };
  EXPECT_TRUE(seen(catalogo_it.titolo_menu_iniziale));
  EXPECT_TRUE(seen(catalogo_it.menu_gen[3]));  // file management
  EXPECT_TRUE(seen("MENU DI CONFIGURAZIONE VETTURA"));
  EXPECT_EQ(seen(catalogo_it.menu_gen[2]), c.layout.ridotto == 0) << "the software menu";
  EXPECT_EQ(seen("LISTA FILE DELLA DIRECTORY D:\\SOTTO\\"), c.layout.con_directory != 0) << "a subdirectory";
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeyWalk,
                         ::testing::Values(LayoutCase{{1, 0}, 11}, LayoutCase{{0, 0}, 12},
                                           LayoutCase{{1, 1}, 17}, LayoutCase{{0, 1}, 14}),
                         [](const ::testing::TestParamInfo<LayoutCase>& p) {
                           return "ridotto" + std::to_string(p.param.layout.ridotto) + "_con_directory" +
                                  std::to_string(p.param.layout.con_directory);
                         });

}  // namespace
