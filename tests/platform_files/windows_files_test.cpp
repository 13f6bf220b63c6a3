// The DOS file services on Windows: the real drives by default, a drive mapped to a folder by
// its variable, DOS names over a file system that ignores case, and DOS text files through the
// C runtime's text mode.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "drive_fixture.h"
#include "platform/dosfiles.h"
#include "scratch/environment.h"

namespace {

namespace dos = platform::dos;
using dos::Error;

// A letter Windows has no drive for.
char missing_drive() {
  // One bit for each letter, A in bit 0: a machine with only C and D gives binary 1100.
  DWORD drives = ::GetLogicalDrives();
  // Searches from the end of the alphabet and stops at E, so A to D are never offered as missing.
  for (char letter = 'Z'; letter >= 'E'; --letter)
    if ((drives & (1u << (letter - 'A'))) == 0) return letter;
  // Each letter from E to Z is in use; the caller must treat 0 as no answer.
  return 0;
}

TEST_F(DriveTest, UnmappedLettersAreTheRealDrivesAndNoOthers) {
  scratch::unset_variable("ZEL_DRIVE_C");
  // The table of drives is read again here, so the change to the variable takes effect.
  dos::reload_drives();
  EXPECT_EQ(dos::drive_folder('C'), fs::path("C:\\"));
  char missing = missing_drive();
  // On a machine with no free letter the test stops here, before 0 is used as a drive.
  ASSERT_NE(missing, 0);
  EXPECT_EQ(dos::drive_folder(missing), std::nullopt);
  EXPECT_EQ(dos::set_current_drive(missing), Error::invalid_drive);
}

TEST_F(DriveTest, UnmappedDriveAIsTheFolderThatHoldsTheProgram) {
  scratch::unset_variable("ZEL_DRIVE_A");
  dos::reload_drives();
  wchar_t program[MAX_PATH];
  // The call returns 0 when it fails; a null module means the running program itself.
  ASSERT_GT(::GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
  EXPECT_EQ(dos::drive_folder('A'), fs::path(program).parent_path());
}

TEST_F(DriveTest, AMappedDriveIsItsFolderAndTheStartDirectoryKeepsItsOwnLetter) {
  EXPECT_EQ(dos::drive_folder('C'), c());
  // The directory has to come first, as the file is made inside it.
  ASSERT_EQ(dos::make_directory("C:\\ZEL"), Error::ok);
  ASSERT_EQ(dos::create_new_file("C:\\ZEL\\NEW.ZEL"), Error::ok);
  EXPECT_TRUE(fs::is_regular_file(c() / "ZEL" / "NEW.ZEL"));
  EXPECT_EQ(dos::create_new_file("C:\\ZEL\\NEW.ZEL"), Error::file_exists);
  // A name held by a directory is refused with access_denied, while the file above gave
  // file_exists.
  EXPECT_EQ(dos::make_directory("C:\\ZEL"), Error::access_denied);
  // The scratch tree lies on no mapped drive: the program starts on the first free letter.
  char start = dos::current_drive();
  EXPECT_GE(start, 'D');
  EXPECT_EQ(dos::drive_folder(start), work());
}

TEST_F(DriveTest, HostNamesInAnyCaseAreFoundUnderTheirDosNames) {
  write_host(c() / "Mixed.Txt", "x");
  write_host(c() / "long file name.text", "y");
  dos::FindData found{};
  ASSERT_EQ(dos::find_first("C:\\*.*", 0, found), Error::ok);
  EXPECT_EQ(found.name, "MIXED.TXT");
  EXPECT_EQ(found.size, 1u);
  EXPECT_EQ(dos::find_next(found), Error::no_more_files) << "a name DOS cannot spell is not listed";
  // Drive letter and name are both typed in lower case, while the host has "Mixed.Txt".
  std::FILE* file = dos::open_file("c:\\mixed.txt", "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::fgetc(file), 'x');
  std::fclose(file);
}

TEST_F(DriveTest, TextFilesHaveDosLinesAndEndAtCtrlZ) {
  std::FILE* out = dos::open_file("C:\\LINES.TXT", "w");
  ASSERT_NE(out, nullptr);
  std::fputs("one\ntwo\n", out);
  std::fclose(out);
  // Text mode writes each line feed as two bytes, so the 8 characters become 10.
  EXPECT_EQ(read_host(c() / "LINES.TXT"), "one\r\ntwo\r\n");

  // The literal is split after \x1A because a hex escape takes every hex digit that follows: the
  // 'a' of "after" would become part of the number.
  write_host(c() / "READ.TXT",
             "a\r\nb\x1A"
             "after the end");
  std::FILE* in = dos::open_file("C:\\READ.TXT", "r");
  ASSERT_NE(in, nullptr);
  std::string text;
  // ch is an int so that EOF stays distinct from every byte value.
  for (int ch; (ch = std::fgetc(in)) != EOF;) text += static_cast<char>(ch);
  std::fclose(in);
  EXPECT_EQ(text, "a\nb");

  // The same file in binary mode keeps its carriage return, which shows that the mode and not the
  // file made the difference above.
  std::FILE* binary = dos::open_file("C:\\READ.TXT", "rb");
  ASSERT_NE(binary, nullptr);
  char bytes[4] = {};
  ASSERT_EQ(std::fread(bytes, 1, 4, binary), 4u);
  std::fclose(binary);
  // The length is given because the four bytes fill the array and leave no terminator.
  EXPECT_EQ(std::string(bytes, 4), "a\r\nb");
}

TEST_F(DriveTest, AFileIsReplacedWholeAndAReadOnlyOneIsRefused) {
  write_host(c() / "DATA.ZEL", "old content");
  const std::vector<std::uint8_t> bytes = {'n', 'e', 'w'};
  ASSERT_EQ(dos::replace_file("C:\\DATA.ZEL", bytes), Error::ok);
  EXPECT_EQ(read_host(c() / "DATA.ZEL"), "new");
  // The drive's folder must hold DATA.ZEL and nothing more.
  EXPECT_EQ(std::distance(fs::directory_iterator(c()), fs::directory_iterator()), 1)
      << "no scratch file left";

  // Windows has a single read-only attribute, set once no write permission is left, so all three
  // go together.
  fs::permissions(c() / "DATA.ZEL", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(dos::replace_file("C:\\DATA.ZEL", bytes), Error::access_denied);
  EXPECT_EQ(dos::delete_file("C:\\DATA.ZEL"), Error::access_denied);
  // Writable again, so that the deletion can succeed; the one after it finds the name gone.
  fs::permissions(c() / "DATA.ZEL", fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(dos::delete_file("C:\\DATA.ZEL"), Error::ok);
  EXPECT_EQ(dos::delete_file("C:\\DATA.ZEL"), Error::not_found);
}

}  // namespace
