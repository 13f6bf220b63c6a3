// The main menu: its two layouts, the keys of the main loop and their tones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "configurator/solka.h"
#include "harness/rig.h"
#include "messages/catalogo.h"
#include "platform/console.h"

namespace {

using harness::Options;
using harness::Rig;

// Checks the main menu in two ways: by drawing it and reading the screen back, and by feeding keys
// to its loop and counting redraws and tones. The layout flag decides between three and four
// items, and so what the keys 3 and 4 do; most tests therefore fix it instead of taking the
// build's. Tests of the loop skip solka_main, so they connect the rig themselves first, and their
// scripts end with a q because the loop returns on nothing else shown here.
constexpr std::uint8_t kWhite = 0x0F, kLightRed = 0x0C;
constexpr platform::Micros kTone = 50'000;

Options layout(std::uint8_t reduced) {
  Options options;
  options.ridotto = reduced;
  return options;
}

// One value of the flag with the item lines it must show; line i belongs on row 8 + 2i, and rows
// beyond the last line must be blank.
struct Layout {
  std::uint8_t ridotto;
  std::vector<std::string> lines;  // rows 8, 10, 12, 14
};

class MenuLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(MenuLayout, ShowsTheTitleTheItemsAndTheExitLine) {
  Rig rig(layout(GetParam().ridotto));
  DisegnaMenuIniziale();
  EXPECT_EQ(rig.text_at(29, 3, 22), "AUTOREGISTRANTE Z.E.L.");
  EXPECT_EQ(rig.attr(29, 3), kLightRed);
  EXPECT_EQ(rig.attr(50, 3), kLightRed);
  const auto& lines = GetParam().lines;
  for (std::size_t i = 0; i < 4; ++i) {
    int row = 8 + 2 * static_cast<int>(i);
    if (i < lines.size()) {
      EXPECT_EQ(rig.text_at(10, row, static_cast<int>(lines[i].size())), lines[i]);
      EXPECT_EQ(rig.ch(9, row), ' ');
      EXPECT_EQ(rig.attr(12, row), kWhite);
      // First column after the item. The 17 characters of " 3. GESTIONE FILE" end at column 26, so
      // columns 27 to 78, 52 cells, must be blank up to the frame in column 79.
      int after = 10 + static_cast<int>(lines[i].size());
      EXPECT_EQ(rig.text_at(after, row, 79 - after), std::string(79 - after, ' '));
    } else {
      EXPECT_EQ(rig.text_at(2, row, 77), std::string(77, ' '));
    }
  }
  EXPECT_EQ(rig.text_at(10, 23, 9), "Q. USCITA");
  EXPECT_EQ(rig.attr(10, 23), kLightRed);
  EXPECT_EQ(rig.ch(1, 1), 218);
  EXPECT_EQ(rig.ch(79, 25), 217);
  // The exit line is light red, yet the current colour is white again afterwards, so later text
  // does not inherit the red.
  EXPECT_EQ(rig.screen().attribute(), kWhite);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MenuLayout,
    ::testing::Values(
        Layout{1, {" 1. VISUALIZZAZIONE PARAMETRI", " 2. MENU DI CONFIGURAZIONE", " 3. GESTIONE FILE"}},
        Layout{0,
               {" 1. VISUALIZZAZIONE PARAMETRI", " 2. MENU DI CONFIGURAZIONE",
                " 3. MENU DI CONFIGURAZIONE SOFTWARE", " 4. GESTIONE FILE"}}));

TEST(MenuLayout, FollowsTheBuildLanguage) {
  // The reduced layout is fixed so that file management is item 3 on row 12 in any build.
  Options options = layout(1);
  options.language = &catalogo_in;
  Rig rig(options);
  DisegnaMenuIniziale();
  // "SELF-LEARNING FEEDBACK Z.E.L." has 29 characters: centred from column 26.
  EXPECT_EQ(rig.text_at(26, 3, 29), "SELF-LEARNING FEEDBACK Z.E.L.");
  EXPECT_EQ(rig.text_at(10, 12, 19), " 3. FILE MANAGEMENT");
  EXPECT_EQ(rig.text_at(10, 23, 7), "Q. QUIT");
}

// One key of the main loop, followed by "q".
struct KeyCase {
  std::string name;
  std::uint8_t ridotto;
  std::vector<platform::Key> keys;
  int redraws;                  // main-menu redraws the keys caused
  // A refused key sounds at 4 times its code plus 10: a space, code 32, gives 138. Capitals are
  // folded first, so 'X' sounds like 'x'. Keys the menu acts on, and those it ignores silently,
  // add nothing.
  std::vector<unsigned> tones;  // frequencies, 50 ms each
};

class MainLoop : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MainLoop, ActsOnEachKeyAsTheLayoutSays) {
  const KeyCase& c = GetParam();
  Rig rig(layout(c.ridotto));
  rig.connect();
  DisegnaMenuIniziale();
  // Taken after the first drawing, so that only what the loop itself draws is counted.
  std::uint32_t drawn = rig.screen().writes(29, 3);
  for (const platform::Key& key : c.keys) {
    if (key.extended) {
      rig.keys().extended(key.code);
    } else {
      rig.keys().press(key.code);
    }
  }
  rig.keys().press('q');
  EXPECT_EQ(rig.run(CicloMenuIniziale), std::nullopt);
  // Nothing may be left over: each scripted key was read by the loop or by a screen it opened.
  EXPECT_TRUE(rig.keys().empty());
  // Each redraw clears the screen and writes the title: two writes of the title's first cell.
  EXPECT_EQ((rig.screen().writes(29, 3) - drawn) / 2, static_cast<std::uint32_t>(c.redraws));
  std::vector<unsigned> frequencies;
  for (const platform::Tone& tone : rig.tones()) {
    frequencies.push_back(tone.frequency);
    EXPECT_EQ(tone.duration, kTone);
  }
  EXPECT_EQ(frequencies, c.tones);
  EXPECT_EQ(rig.text_at(29, 3, 22), "AUTOREGISTRANTE Z.E.L.");
}

platform::Key key(int code) { return {code, false}; }
// The loop reads this key as two codes, 0 and then 72. The first gives 4 * 0 + 10 = 10; 72 is also
// the code of 'H', folded to 'h', 104, which gives 4 * 104 + 10 = 426.
platform::Key arrow_up() { return {72, true}; }

// The file-management screen stays open until ESC.
INSTANTIATE_TEST_SUITE_P(
    Keys, MainLoop,
    ::testing::Values(KeyCase{"reduced_2_settings", 1, {key('2')}, 1, {}},
                      KeyCase{"reduced_3_file_management", 1, {key('3'), key(27)}, 1, {}},
                      KeyCase{"reduced_4_ignored_silently", 1, {key('4')}, 0, {}},
                      // ESC leaves the password prompt. The software configuration clears the screen, and
                      // the prompt clears it again: two more writes of the title's cell, one more count.
                      KeyCase{"full_3_software_configuration", 0, {key('3'), key(27)}, 2, {}},
                      KeyCase{"full_4_file_management", 0, {key('4'), key(27)}, 1, {}},
                      KeyCase{"escape_ignored_silently", 1, {key(27)}, 0, {}},
                      KeyCase{"digit_5_refused", 1, {key('5')}, 0, {4 * '5' + 10}},
                      KeyCase{"letter_refused", 0, {key('x')}, 0, {4 * 'x' + 10}},
                      KeyCase{"capital_folded", 0, {key('X')}, 0, {4 * 'x' + 10}},
                      KeyCase{"space_refused", 1, {key(' ')}, 0, {138}},
                      KeyCase{"arrow_gives_two_tones", 1, {arrow_up()}, 0, {10, 426}},
                      KeyCase{"several_items",
                              0,
                              {key('2'), key('5'), key('3'), key(27), key('4'), key(27)},
                              4,
                              {4 * '5' + 10}}),
    [](const auto& test) { return test.param.name; });

TEST(MainLoop, ItemOneOpensTheLiveViewAndTheMenuComesBack) {
  Rig rig;
  rig.connect();
  DisegnaMenuIniziale();
  std::size_t before = rig.ecu().requests().size();
  // The space leaves the live view and the later q quits the menu. Both are timed from now, since
  // the connection comes before them on the same clock.
  rig.keys().press('1').at(rig.now() + 500'000, ' ').at(rig.now() + 600'000, 'q');
  EXPECT_EQ(rig.run(CicloMenuIniziale), std::nullopt);
  bool live_frames = false;
  for (std::size_t i = before; i < rig.ecu().requests().size(); ++i) {
    // Opcode 11 asks for a live frame; requests made while connecting lie before the starting
    // index and do not count.
    live_frames = live_frames || rig.ecu().requests()[i].opcode == 11;
  }
  EXPECT_TRUE(live_frames);
  EXPECT_EQ(rig.text_at(10, 8, 29), " 1. VISUALIZZAZIONE PARAMETRI");
  EXPECT_TRUE(rig.tones().empty());
}

TEST(MainLoop, TheMenuIsRedrawnAfterATimeOutInsideAnItem) {
  Options options = layout(1);
  options.com = {harness::Wiring::kScripted, harness::Wiring::kNothing};
  Rig rig(options);
  rig.connect();
  // Silenced only after connecting, which needs the replies.
  rig.peer(0).respond([](const harness::Bytes&) { return std::nullopt; });
  std::size_t connected = rig.peer(0).requests().size();
  // The live view's first read finds the ECU silent: the time-out screen waits for its key.
  rig.keys().press('1').at(rig.now() + 10'000'000, ' ');
  // One microsecond after the space, so the time-out screen takes the space and the menu gets the
  // q. Both come late enough for the repeated requests to run out first.
  rig.keys().at(rig.now() + 10'000'001, 'q');
  DisegnaMenuIniziale();
  EXPECT_EQ(rig.run(CicloMenuIniziale), std::nullopt);
  EXPECT_EQ(rig.text_at(29, 3, 22), "AUTOREGISTRANTE Z.E.L.");
  EXPECT_EQ(rig.text_at(10, 8, 29), " 1. VISUALIZZAZIONE PARAMETRI");
  // The message stood on this row, so finding no trace of it shows that the menu was really
  // redrawn over it.
  EXPECT_EQ(rig.row(12).find("ERRORE DI TIMEOUT"), std::string::npos);
  // The silent ECU was asked 21 times before the message took its key.
  EXPECT_GE(rig.peer(0).requests().size() - connected, 21u);
  EXPECT_TRUE(rig.keys().empty());
}

TEST(MainLoop, CapitalQQuitsLikeSmallQ) {
  Rig rig;
  rig.connect();
  rig.keys().press('Q');
  EXPECT_EQ(rig.run(CicloMenuIniziale), std::nullopt);
  EXPECT_TRUE(rig.keys().empty());
  EXPECT_TRUE(rig.tones().empty());
}

}  // namespace
