/*
 * Checks CopiaFile on scratch drives: which files of the disk it installs in C:\ZEL for a
 * language, under what name, and what is left there when a copy fails. A test puts a source file
 * in the `file` folder of drive A, calls CopiaFile with its bare name and a language number, then
 * looks at the host folder behind C:\ZEL. Two results are read besides the files: the return
 * value, 0 or 1, and the global `file`, which receives the installed name of a program.
 */
#include <functional>

#include "installer_fixture.h"

namespace fs = std::filesystem;
using installer_test::FileSizeLimit;
using installer_test::program_bytes;

namespace {

class CopiaFileTest : public installer_test::InstallerTest {
 protected:
  void SetUp() override {
    // The base set-up comes first: in_install_directory works on the drives it prepares.
    InstallerTest::SetUp();
    in_install_directory();
    // `file` outlives a test, so it is emptied here; an empty string afterwards then means that
    // CopiaFile put no program name in it.
    file[0] = '\0';
  }
};

TEST_F(CopiaFileTest, CopyRulesByLanguage) {
  struct Case {
    // 1 takes the _IT programs, 2 the _IN ones, 3 the _PL ones. The suffix matches in either case
    // and is dropped, the rest of the name keeps its case and the extension becomes upper case:
    // "Tool_In.Exe" with 2 gives "Tool.EXE".
    int lingua;
    const char* s;          // as the listing gives it, or typed in another case
    const char* installed;  // the host name in C:\ZEL, or null when left out
    const char* shown;      // `file` afterwards
  } cases[] = {
      {3, "SOLKA_PL.EXE", "SOLKA.EXE", "SOLKA.EXE"},
      {3, "SOLKA_IT.EXE", nullptr, ""},
      {3, "SOLKA_IN.EXE", nullptr, ""},
      {1, "SOLKA_IT.EXE", "SOLKA.EXE", "SOLKA.EXE"},
      {1, "SOLKA_PL.EXE", nullptr, ""},
      {2, "solka_in.exe", "solka.EXE", "solka.EXE"},
      {2, "Tool_In.Exe", "Tool.EXE", "Tool.EXE"},
      {2, "SOLKA_IT.EXE", nullptr, ""},
      {3, "LEGGIMI.TXT", "LEGGIMI.TXT", ""},
      {1, "DATI_PL.ZEL", "DATI_PL.ZEL", ""},  // a language suffix on a file that is no program
      {2, "README", "README", ""},            // no '.'
      {3, "TOOL.EXE", nullptr, ""},           // a program without a language
      {3, "SOLKA_PL.EX", "SOLKA_PL.EX", ""},
  };
  for (const Case& t : cases) {
    fs::remove_all(c() / "ZEL");
    fs::create_directories(c() / "ZEL");
    fs::remove_all(a() / "file");
    write_host(a() / "file" / t.s, program_bytes(t.s));
    file[0] = '\0';
    // A file left out for its language also returns 0: skipping is not a failure.
    EXPECT_EQ(CopiaFile(t.s, t.lingua), 0) << t.s;
    EXPECT_STREQ(file, t.shown) << t.s;
    std::vector<std::string> expected;
    if (t.installed) expected.push_back(t.installed);
    EXPECT_EQ(names_in(c() / "ZEL"), expected) << t.s << " for language " << t.lingua;
    if (t.installed) {
      EXPECT_EQ(read_host(c() / "ZEL" / t.installed), program_bytes(t.s)) << t.s;
    }
  }
}

TEST_F(CopiaFileTest, AnInstalledProgramCanBeRunAlsoWhenItReplacesOneThatCouldNot) {
  write_host(a() / "file" / "SOLKA_PL.EXE", program_bytes("PL"));
  for (bool there_before : {false, true}) {
    fs::remove_all(c() / "ZEL");
    fs::create_directories(c() / "ZEL");
    if (there_before) {
      write_host(c() / "ZEL" / "SOLKA.EXE", "old");
      // Without the execute bit on the old file, a copy that merely kept the permissions it found
      // would fail the check below.
      fs::permissions(c() / "ZEL" / "SOLKA.EXE", fs::perms::owner_read | fs::perms::owner_write);
    }
    ASSERT_EQ(CopiaFile("SOLKA_PL.EXE", 3), 0);
    EXPECT_NE(fs::status(c() / "ZEL" / "SOLKA.EXE").permissions() & fs::perms::owner_exec, fs::perms::none)
        << (there_before ? "replacing" : "new");
    EXPECT_EQ(read_host(c() / "ZEL" / "SOLKA.EXE"), program_bytes("PL"));
  }
}

TEST_F(CopiaFileTest, ACopyReplacesAFileOfTheSameNameWholeAndLeavesTheOthers) {
  // Longer than the 272 bytes of the new program: overwriting without truncating would leave 4728
  // old bytes at the end.
  write_host(c() / "ZEL" / "SOLKA.EXE", std::string(5000, 'x'));
  write_host(c() / "ZEL" / "MIO.ZEL", "mine");
  write_host(a() / "file" / "SOLKA_IT.EXE", program_bytes("IT"));
  ASSERT_EQ(CopiaFile("SOLKA_IT.EXE", 1), 0);
  EXPECT_EQ(read_host(c() / "ZEL" / "SOLKA.EXE"), program_bytes("IT"));
  EXPECT_EQ(read_host(c() / "ZEL" / "MIO.ZEL"), "mine");
}

TEST_F(CopiaFileTest, AWriteProtectedDiskInstalls) {
  write_host(a() / "file" / "LEGGIMI.TXT", "read me\r\n");
  fs::permissions(a() / "file" / "LEGGIMI.TXT",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(CopiaFile("LEGGIMI.TXT", 1), 0);
  EXPECT_EQ(read_host(c() / "ZEL" / "LEGGIMI.TXT"), "read me\r\n");
}

TEST_F(CopiaFileTest, ACopyThatCannotBeMadeWholeFails) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& zel)> prepare;
    const char* left;  // what the destination holds afterwards; null: no file is there
  } cases[] = {
      {"the destination name is a directory",
       [](const fs::path& zel) { fs::create_directory(zel / "SOLKA.EXE"); }, nullptr},
      {"the destination is read-only",
       [](const fs::path& zel) {
         write_host(zel / "SOLKA.EXE", "old");
         fs::permissions(zel / "SOLKA.EXE", fs::perms::owner_read);
       },
       "old"},
      {"the source is missing: the destination made for it goes",
       [this](const fs::path&) { fs::remove(a() / "file" / "SOLKA_PL.EXE"); }, nullptr},
      {"the source is missing: a destination already there stays",
       [this](const fs::path& zel) {
         fs::remove(a() / "file" / "SOLKA_PL.EXE");
         write_host(zel / "SOLKA.EXE", "old");
       },
       "old"},
  };
  for (const Case& t : cases) {
    fs::remove_all(c() / "ZEL");
    fs::create_directories(c() / "ZEL");
    write_host(a() / "file" / "SOLKA_PL.EXE", program_bytes("PL"));
    // Runs last, so that it can take away the source just written.
    t.prepare(c() / "ZEL");
    EXPECT_EQ(CopiaFile("SOLKA_PL.EXE", 3), 1) << t.what;
    if (t.left) {
      EXPECT_EQ(read_host(c() / "ZEL" / "SOLKA.EXE"), t.left) << t.what;
    } else {
      // Not a plain existence check: in the first case the directory of that name is still there.
      EXPECT_FALSE(fs::is_regular_file(c() / "ZEL" / "SOLKA.EXE")) << t.what;
    }
  }
}

// A copy cut short leaves no partial file: a truncated program would still start.
TEST_F(CopiaFileTest, AFullDiskFailsTheCopyAndLeavesNoPartialFile) {
  struct Case {
    const char* what;
    const char* s;
    const char* destination;
    bool there_before;
  } cases[] = {
      {"a new data file", "GRANDE.DAT", "GRANDE.DAT", false},
      {"a new program", "SOLKA_IT.EXE", "SOLKA.EXE", false},
      {"a program that replaces one", "SOLKA_IT.EXE", "SOLKA.EXE", true},
  };
  std::string large(200'000, 'z');
  for (const Case& t : cases) {
    fs::remove_all(c() / "ZEL");
    fs::create_directories(c() / "ZEL");
    write_host(a() / "file" / t.s, large);
    if (t.there_before) write_host(c() / "ZEL" / t.destination, "old program");
    int result;
    {
      // The limit lasts for the copy alone, since the next pass writes its 200,000-byte source
      // through the same process. The copy can store 65,536 bytes before a write fails.
      FileSizeLimit full(64 * 1024);
      result = CopiaFile(t.s, 1);
    }
    EXPECT_EQ(result, 1) << t.what;
    // Empty for the replaced program too: once writing has begun the old one is not kept, unlike
    // when the source is missing.
    EXPECT_EQ(names_in(c() / "ZEL"), std::vector<std::string>{}) << t.what;
  }
}

}  // namespace
