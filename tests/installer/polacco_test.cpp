// Whole runs of the installer: what it installs, what it appends to AUTOEXEC.BAT, its keys and
// tones, and every way it ends.
#include <functional>

#include "installer_fixture.h"
#include "messages/installazione.h"

namespace fs = std::filesystem;
using installer_test::Framebuffer;
using installer_test::program_bytes;

namespace {

constexpr const char* kPathLines = "\r\nSET PATH=%PATH%;C:\\ZEL;\r\n";

class PolaccoTest : public installer_test::InstallerTest {
 protected:
  // A language key 1 s from now, and the key that closes the last screen 20 s from now; keys
  // a run left unread are dropped first.
  void choose(char key) {
    while (!console_.keys().empty()) console_.keys().take();
    console_.keys().at(clock_.now() + 1'000'000, key).at(clock_.now() + 20'000'000, 13);
  }
};

TEST_F(PolaccoTest, InstallsTheChosenLanguageUnderItsBaseNameWithTheOtherFiles) {
  struct Case {
    char key;
    const char* language;
  } cases[] = {{'1', "IT"}, {'2', "IN"}, {'3', "PL"}};
  for (const Case& t : cases) {
    fs::remove_all(c() / "ZEL");
    release_disk();
    write_host(c() / "ZEL" / "MIO.ZEL", "saved settings");
    choose(t.key);
    EXPECT_EQ(run(), 0) << t.key;
    EXPECT_TRUE(console_.keys().empty()) << t.key;
    EXPECT_EQ(names_in(c() / "ZEL"), (std::vector<std::string>{"LEGGIMI.TXT", "MIO.ZEL", "SOLKA.EXE"}))
        << t.key;
    EXPECT_EQ(read_host(c() / "ZEL" / "SOLKA.EXE"), program_bytes(t.language)) << t.key;
    EXPECT_EQ(read_host(c() / "ZEL" / "LEGGIMI.TXT"), "Leggimi\r\n") << t.key;
    EXPECT_EQ(read_host(c() / "ZEL" / "MIO.ZEL"), "saved settings") << t.key;
    EXPECT_STREQ(file, "SOLKA.EXE") << t.key;
    EXPECT_EQ(platform::graphics::current_screen(), nullptr) << t.key << ": graphics closed";
  }
}

TEST_F(PolaccoTest, EveryRunAppendsTheLineBreakThePathLineAndALineBreakToAutoexec) {
  struct Case {
    const char* what;
    const char* before;  // null: no AUTOEXEC.BAT yet
    std::string after;
  } cases[] = {
      {"created when missing", nullptr, kPathLines},
      {"after a final line break: an empty line first", "PROMPT $P$G\r\n",
       std::string("PROMPT $P$G\r\n") + kPathLines},
      {"after a last line without a break", "PROMPT $P$G", std::string("PROMPT $P$G") + kPathLines},
      {"a second run appends the lines again", kPathLines, std::string(kPathLines) + kPathLines},
  };
  for (const Case& t : cases) {
    fs::remove(c() / "AUTOEXEC.BAT");
    if (t.before) write_host(c() / "AUTOEXEC.BAT", t.before);
    release_disk();
    choose('2');
    EXPECT_EQ(run(), 0) << t.what;
    EXPECT_EQ(read_host(c() / "AUTOEXEC.BAT"), t.after) << t.what;
  }
}

TEST_F(PolaccoTest, APathLineThatCannotBeWrittenWholeLeavesAutoexecAsItWas) {
  struct Case {
    const char* what;
    const char* before;  // null: no AUTOEXEC.BAT yet
    rlim_t room;         // the size the disk lets a file reach
  } cases[] = {
      {"an existing file", "PROMPT $P$G\r\n", 20},
      {"a file the installer would have made", nullptr, 5},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    fs::remove(c() / "AUTOEXEC.BAT");
    if (t.before) write_host(c() / "AUTOEXEC.BAT", t.before);
    release_disk();
    choose('1');
    int status;
    {
      installer_test::FileSizeLimit full(t.room);
      status = run();
    }
    EXPECT_EQ(status, 1);
    if (t.before) {
      EXPECT_EQ(read_host(c() / "AUTOEXEC.BAT"), t.before);
    } else {
      EXPECT_FALSE(fs::exists(c() / "AUTOEXEC.BAT"));
    }
    EXPECT_FALSE(fs::exists(c() / "ZEL"));
  }
}

TEST_F(PolaccoTest, TheLanguageScreenRefusesOtherKeysWithTonesAndWaitsOnTheSameScreen) {
  release_disk();
  console_.keys()
      .at(1'000'000, '0')
      .at(2'000'000, '4')
      .at(3'000'000, 'a')
      .extended_at(4'000'000, platform::scan::kUp);
  console_.keys().at(5'000'000, '3').at(20'000'000, 13);
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(console_.tones(), (std::vector<platform::Tone>{{4 * '0' + 10, 1'000'000, 100'000},
                                                           {4 * '4' + 10, 2'000'000, 100'000},
                                                           {4 * 'a' + 10, 3'000'000, 100'000},
                                                           {10, 4'000'000, 50'000}}));
  // Five key reads on the language screen (the arrow's scan code is read without a look at
  // the screen between), all on the same screen.
  ASSERT_GE(shown_.at_keys.size(), 6u);
  for (std::size_t k = 1; k < 5; ++k) EXPECT_TRUE(shown_.at_keys[k] == shown_.at_keys[0]) << "key " << k;
  EXPECT_STREQ(file, "SOLKA.EXE");
  EXPECT_EQ(read_host(c() / "ZEL" / "SOLKA.EXE"), program_bytes("PL"));
}

TEST_F(PolaccoTest, TheChosenDigitStaysOnScreenForEightHundredMillisecondsBeforeTheInstallation) {
  release_disk();
  choose('1');
  std::optional<Framebuffer> during_pause;
  clock_.at(1'799'000, [&] { during_pause = *platform::graphics::current_screen(); });
  ASSERT_EQ(run(), 0);
  ASSERT_TRUE(during_pause);
  // The looks for a key: the language screen at 0, the progress screen when the typed-ahead
  // keys are discarded at 1.8 s, the final screen.
  ASSERT_EQ(shown_.key_times.size(), 3u);
  EXPECT_EQ(shown_.key_times[1], 1'800'000);
  EXPECT_EQ(graphics_test::count_of(*during_pause, 15) > 0, true);  // the white digit
  EXPECT_FALSE(*during_pause == shown_.at_keys[0]);
}

TEST_F(PolaccoTest, KeysTypedDuringTheInstallationAreDiscarded) {
  release_disk();
  console_.keys().at(1'000'000, '3').at(1'100'000, 'x').extended_at(1'200'000, platform::scan::kDown);
  console_.keys().at(20'000'000, 13);
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(console_.keys().empty());
  EXPECT_GE(clock_.now(), 20'000'000);  // the final screen waited for the last key
}

// An AUTOEXEC.BAT that cannot be opened for appending is left as it is, and the program is
// installed all the same; nothing is written through the failed open.
TEST_F(PolaccoTest, AnAutoexecThatCannotBeOpenedIsLeftAsItIsAndTheInstallationGoesOn) {
  release_disk();
  write_host(c() / "AUTOEXEC.BAT", "PROMPT $P$G\r\n");
  fs::permissions(c() / "AUTOEXEC.BAT", fs::perms::owner_read);
  choose('2');
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(read_host(c() / "AUTOEXEC.BAT"), "PROMPT $P$G\r\n");
  EXPECT_EQ(read_host(c() / "ZEL" / "SOLKA.EXE"), program_bytes("IN"));
  EXPECT_STREQ(file, "SOLKA.EXE");  // the final screen says what to type
  EXPECT_TRUE(console_.keys().empty()) << "the final screen took its key";
}

// Every failure ends on the failure screen with status 1.
TEST_F(PolaccoTest, FailuresEndOnTheFailureScreenWithStatusOne) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    bool language_asked;                   // the language screen came before the failure
    std::vector<std::string> left_in_zel;  // what C:\ZEL holds afterwards
    bool path_lines;                       // AUTOEXEC.BAT got the path lines
    bool copies_done = false;              // the failure came after every copy was made
  } cases[] = {
      {"drive C has no folder",
       [this] {
         ::setenv("ZEL_DRIVE_C", (tmp() / "nowhere").c_str(), 1);
         platform::dos::reload_drives();
       },
       false,
       {},
       false},
      {"the install directory's name is a file",
       [this] { write_host(c() / "ZEL", "a file"); },
       true,
       {},
       true},
      {"a destination cannot be created: earlier copies stay",
       [this] { fs::create_directories(c() / "ZEL" / "SOLKA.EXE"); },
       true,
       {"LEGGIMI.TXT", "SOLKA.EXE"},
       true},
      {"no program for the chosen language: the other files stay",
       [this] { fs::remove(a() / "file" / "SOLKA_PL.EXE"); },
       true,
       {"LEGGIMI.TXT"},
       true,
       true},
      {"no source directory on the disk", [this] { fs::remove_all(a() / "file"); }, true, {}, true, true},
      {"more files on the disk than the listing holds",
       [this] {
         for (int k = 0; k < 50; ++k)
           write_host(a() / "file" / std::string("F").append(std::to_string(k)).append(".DAT"), "");
       },
       true,
       {},
       true},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    SavedVariable drive_c("ZEL_DRIVE_C");
    fs::remove_all(c());
    fs::create_directory(c());
    fs::remove_all(a() / "file");
    platform::dos::reload_drives();
    release_disk();
    t.prepare();
    shown_.at_keys.clear();
    choose('3');
    EXPECT_EQ(run(), 1);
    // A failure before the language screen took the language key to close it.
    EXPECT_EQ(console_.keys().size(), t.language_asked ? 0u : 1u);
    EXPECT_EQ(platform::graphics::current_screen(), nullptr);
    // The screens a key was looked for on: the language screen, the progress screen where the
    // keys typed meanwhile are discarded, the failure screen.
    ASSERT_EQ(shown_.at_keys.size(), 1u + t.language_asked + t.copies_done);
    // The failure screen: the two lines of the message centred in the middle.
    graphics_test::Box message = graphics_test::box_of(shown_.at_keys.back(), t.language_asked ? 14 : 15);
    EXPECT_NEAR(message.centre_x(), 319, 2.0);
    EXPECT_GT(message.bottom - message.top, 40);
    if (fs::is_directory(c() / "ZEL")) {
      std::vector<std::string> left = names_in(c() / "ZEL");
      EXPECT_EQ(left, t.left_in_zel);
    }
    std::string autoexec = read_host(c() / "AUTOEXEC.BAT");
    EXPECT_EQ(autoexec.find("SET PATH") != std::string::npos, t.path_lines) << autoexec;
  }
}

TEST_F(PolaccoTest, WhenGraphicsCannotStartTheTextScreenSaysSoAndAKeyEndsWithStatusOne) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
  } cases[] = {
      {"no display", [] { platform::graphics::set_display_opener([] { return nullptr; }); }},
      {"no font file in the disk's root", [this] { fs::remove(a() / "FUTURAL.JHF"); }},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    release_disk();
    t.prepare();
    console_.keys().at(1'000'000, 'x');
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(console_.keys().empty());
    EXPECT_EQ(console_.screen().text_at(5, 12, 45), testi_installazione.impossibile_grafica);
    EXPECT_EQ(console_.screen().text_at(5, 14, 25), testi_installazione.premere_un_tasto);
    EXPECT_EQ(console_.screen().text_at(1, 12, 4), "    ");
    EXPECT_FALSE(fs::exists(c() / "AUTOEXEC.BAT"));
    EXPECT_FALSE(fs::exists(c() / "ZEL"));
  }
}

}  // namespace
