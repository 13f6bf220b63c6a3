// Find first / find next: patterns, the attribute mask, the names and details DOS reports.
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <vector>

#include "drive_fixture.h"

namespace dos = platform::dos;
using dos::Error;
using Names = std::vector<std::string>;

namespace {

// Gathers one whole search in the order the service reports it. The loop stops at the first result
// that is not ok, so a search that fails at once gives an empty list; tests that need the reason
// call find_first themselves.
Names find_all(const std::string& pattern, std::uint8_t mask) {
  Names names;
  dos::FindData found;
  for (Error e = dos::find_first(pattern, mask, found); e == Error::ok; e = dos::find_next(found))
    names.push_back(found.name);
  return names;
}

// With this mask directories and the two dot entries are listed beside the files; with 0 the same
// patterns give files only.
constexpr std::uint8_t kEverything = 0x37;

}  // namespace

class FindTest : public DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    // Three spellings of .zel show that listings come in capitals. The last four names do not fit
    // DOS's eight characters, dot and three: an empty base, twelve characters before the dot, a
    // space, a second dot. No expected list holds them.
    for (const char* name : {"A.ZEL", "b.zel", "c.Zel", "notes.txt", "NODOT", "x.ze", ".hidden.zel",
                             "longfilename.zel", "bad name.zel", "two.dots.zel"})
      write_host(work() / name, "x");
    // Makes both levels at once; "deeper" stays empty for the test that lists a folder holding
    // nothing.
    fs::create_directories(work() / "Sub" / "deeper");
    write_host(work() / "Sub" / "in.zel", "x");
  }
};

struct FindCase {
  const char* pattern;
  std::uint8_t mask;
  // Compared as a vector, so the order counts as well as the names.
  Names expected;
};

TEST_F(FindTest, PatternsAndTheMaskSelectEntries) {
  const FindCase cases[] = {
      {"*.*", 0, {"A.ZEL", "B.ZEL", "C.ZEL", "NODOT", "NOTES.TXT", "X.ZE"}},
      {"*.*", kEverything, {"A.ZEL", "B.ZEL", "C.ZEL", "NODOT", "NOTES.TXT", "SUB", "X.ZE"}},
      {"*.zel", kEverything, {"A.ZEL", "B.ZEL", "C.ZEL"}},
      {"*.ZEL", 0, {"A.ZEL", "B.ZEL", "C.ZEL"}},
      {"*", kEverything, {"NODOT", "SUB"}},  // no dot: names without an extension only
      {"?.z*", 0, {"A.ZEL", "B.ZEL", "C.ZEL", "X.ZE"}},
      {"NOTES.TXTX", 0, {"NOTES.TXT"}},      // characters past the third are ignored
      {"n*x.*", 0, {"NODOT", "NOTES.TXT"}},  // characters after '*' are ignored
      {"SUB\\*.*", kEverything, {".", "..", "DEEPER", "IN.ZEL"}},
      {"sub/*.*", 0, {"IN.ZEL"}},
      {"D:\\SUB\\..\\*.ZEL", 0, {"A.ZEL", "B.ZEL", "C.ZEL"}},
  };
  for (const FindCase& c : cases) {
    // A failure names the pattern but not the mask; the two "*.*" cases are told apart by whether
    // SUB is expected.
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(find_all(c.pattern, c.mask), c.expected);
  }
}

TEST_F(FindTest, FailedSearchesSayWhy) {
  dos::FindData found;
  EXPECT_EQ(dos::find_first("*.dat", kEverything, found), Error::not_found);
  EXPECT_EQ(dos::find_first("missing\\*.*", kEverything, found), Error::not_found);
  // D's root is the current directory here, so ".." has nowhere to go and fails like a missing
  // folder, while "SUB\.." is a valid way back.
  EXPECT_EQ(dos::find_first("..\\*.*", kEverything, found), Error::not_found);
  EXPECT_EQ(dos::find_first("b:\\*.*", kEverything, found), Error::invalid_drive);
  // A.ZEL is the only match, so the very next call must report the end.
  ASSERT_EQ(dos::find_first("A.*", kEverything, found), Error::ok);
  EXPECT_EQ(dos::find_next(found), Error::no_more_files);
  // A finished search stays finished: asking again repeats the answer and does not start over.
  EXPECT_EQ(dos::find_next(found), Error::no_more_files);
}

TEST_F(FindTest, EntriesCarryAttributesSizeAndDosDate) {
  write_host(work() / "conf.zel", std::string(61, '\x01'));
  std::tm when{};
  // tm_year counts from 1900 and tm_mon from 0, so month 2 is March, which the DOS date below
  // holds as 3.
  when.tm_year = 2024 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 15;
  when.tm_hour = 10;
  when.tm_min = 20;
  // An odd second on purpose: DOS keeps time in steps of two seconds, so 31 comes back as 31 / 2 =
  // 15.
  when.tm_sec = 31;
  // Lets mktime work out whether summer time applies, so the local time stays 10:20:31 in whatever
  // zone the test runs.
  when.tm_isdst = -1;
  timespec times[2] = {{std::mktime(&when), 0}, {std::mktime(&when), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (work() / "conf.zel").c_str(), times, 0), 0);
  write_host(work() / "locked.zel", "abc");
  // Taken away after the content is written, since the file could not be opened for writing
  // afterwards.
  fs::permissions(work() / "locked.zel", fs::perms::owner_read | fs::perms::group_read);

  dos::FindData found;
  ASSERT_EQ(dos::find_first("CONF.ZEL", 0, found), Error::ok);
  EXPECT_EQ(found.size, 61u);
  EXPECT_EQ(found.attributes, dos::attribute::kArchive);
  // Year since 1980 from bit 9, month from bit 5, day below: 44 * 512 + 3 * 32 + 15 = 22639.
  EXPECT_EQ(found.date, (2024 - 1980) << 9 | 3 << 5 | 15);
  // Hours from bit 11, minutes from bit 5, half seconds below: 20480 + 640 + 15 = 21135.
  EXPECT_EQ(found.time, 10 << 11 | 20 << 5 | 15);
  ASSERT_EQ(dos::find_first("LOCKED.ZEL", 0, found), Error::ok);
  EXPECT_EQ(found.attributes, dos::attribute::kArchive | dos::attribute::kReadOnly);
  ASSERT_EQ(dos::find_first("SUB", kEverything, found), Error::ok);
  EXPECT_EQ(found.attributes, dos::attribute::kDirectory);
  EXPECT_EQ(found.size, 0u);
}

TEST_F(FindTest, HostNamesDifferingOnlyInCaseAreOneDosFileTheFirstInByteOrder) {
  write_host(work() / "twin.zel", "lower");
  // 'T' (0x54) sorts before 't' (0x74), so this is the file DOS sees. The contents differ in
  // length, 6 and 5 bytes, so a size alone tells which one was found.
  write_host(work() / "TWIN.ZEL", "upper!");
  dos::FindData found;
  ASSERT_EQ(dos::find_first("TWIN.*", 0, found), Error::ok);
  EXPECT_EQ(found.size, 6u);
  EXPECT_EQ(dos::find_next(found), Error::no_more_files);
  // Every service reaches the file the listing described, whatever the spelling typed.
  for (const char* spelling : {"twin.zel", "TWIN.ZEL", "Twin.Zel"}) {
    SCOPED_TRACE(spelling);
    fs::path host;
    ASSERT_EQ(dos::host_path(spelling, host), Error::ok);
    EXPECT_EQ(host.filename(), "TWIN.ZEL");
    std::FILE* file = dos::open_file(spelling, "rb");
    ASSERT_NE(file, nullptr);
    // Zeroed and larger than the six bytes read, so the text is terminated for the string
    // comparison.
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, file), 6u);
    std::fclose(file);
    EXPECT_STREQ(text, "upper!");
    EXPECT_EQ(dos::check_new_file(spelling), Error::file_exists);
    EXPECT_EQ(dos::create_new_file(spelling), Error::file_exists);
  }
  const std::uint8_t bytes[] = {'n', 'e', 'w'};
  // Typed in lower case, yet the content must go to TWIN.ZEL; the host file spelled exactly as
  // typed stays untouched.
  ASSERT_EQ(dos::replace_file("twin.zel", bytes), Error::ok);
  EXPECT_EQ(read_host(work() / "TWIN.ZEL"), "new");
  EXPECT_EQ(read_host(work() / "twin.zel"), "lower");
  // Once that file is deleted the other spelling is the file.
  ASSERT_EQ(dos::delete_file("twin.zel"), Error::ok);
  EXPECT_FALSE(fs::exists(work() / "TWIN.ZEL"));
  ASSERT_EQ(dos::find_first("TWIN.*", 0, found), Error::ok);
  EXPECT_EQ(found.size, 5u);
  EXPECT_TRUE(dos::file_exists("TWIN.ZEL"));
}

TEST_F(FindTest, TheRootOfADriveListsNoDotEntries) {
  ASSERT_EQ(dos::change_directory("sub"), Error::ok);
  EXPECT_EQ(find_all("*.*", kEverything), (Names{".", "..", "DEEPER", "IN.ZEL"}));
  // "." would sort before "A.ZEL", so finding A.ZEL in front shows that the root has no dot
  // entries, even when asked from inside a subdirectory.
  EXPECT_EQ(find_all("\\*.*", kEverything).front(), "A.ZEL");
  // An empty subdirectory still lists its two dot entries.
  EXPECT_EQ(find_all("DEEPER\\*.*", kEverything), (Names{".", ".."}));
}

// One rule for names that differ only in case, for the programs' own comparisons too.
TEST(SameName, IgnoresTheCaseOfLettersAndNothingElse) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // A trailing space makes a different name, a shorter name is not a match for a longer one, and
  // two empty names are the same.
  const Case cases[] = {
      {"CARICA.ZEL", "carica.zel", true},
      {".zel", ".ZEL", true},
      {"_it.exe", "_IT.EXE", true},
      {"..", "..", true},
      {"CARICA.ZEL", "CARICA.ZE", false},
      {".zel", ".zel ", false},
      {"_it.exe", "_in.exe", false},
      {"", "", true},
      {"A", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(dos::same_name(c.a, c.b), c.same) << c.a << " / " << c.b;
}
