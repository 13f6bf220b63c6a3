// Creating, opening, deleting files and making directories, and the error classes they report.
#include <cerrno>

#include "drive_fixture.h"

namespace dos = platform::dos;
using dos::Error;

namespace {

// Writes `bytes` through a DOS stream opened with `mode`; false when the open failed.
bool write_dos(const char* path, const char* mode, const std::string& bytes, Error* error = nullptr) {
  // The caller may leave error null when the reason for a failure does not matter.
  std::FILE* file = dos::open_file(path, mode, error);
  if (file == nullptr) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  // Writes are buffered, so a failure to store the bytes may surface only at the close; its result
  // therefore decides.
  return std::fclose(file) == 0;
}

std::string read_dos(const char* path, const char* mode) {
  std::FILE* file = dos::open_file(path, mode);
  // A marker instead of an empty string keeps a failed open apart from an empty file.
  if (file == nullptr) return "<no file>";
  std::string text;
  // c must be an int: in a char, the byte 0xFF could not be told from EOF and would end the
  // reading early.
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

}  // namespace

TEST(DosErrorClasses, HostErrorsFallIntoTheClassesTheScreensTellApart) {
  // Several host errors share one class, so callers cannot tell EACCES from EROFS. Errors without
  // a class of their own, such as a full disk, become other.
  const std::pair<int, Error> cases[] = {
      {0, Error::ok},
      {ENOENT, Error::not_found},
      {ENOTDIR, Error::not_found},
      {EACCES, Error::access_denied},
      {EPERM, Error::access_denied},
      {EROFS, Error::access_denied},
      {EISDIR, Error::access_denied},
      {EEXIST, Error::file_exists},
      {ENOSPC, Error::other},
      {EIO, Error::other},
  };
  for (auto [err, expected] : cases) EXPECT_EQ(dos::error_from_errno(err), expected) << err;
}

TEST_F(DriveTest, CreateNewFailsWhenTheNameIsTakenInAnyCase) {
  ASSERT_EQ(dos::create_new_file("Prova.zel"), Error::ok);
  EXPECT_TRUE(fs::exists(work() / "Prova.zel"));  // made with the name as typed
  EXPECT_EQ(read_host(work() / "Prova.zel"), "");
  EXPECT_EQ(dos::create_new_file("Prova.zel"), Error::file_exists);
  // The host may treat the two spellings as different files, so the name has to be matched without
  // regard to case before creating.
  EXPECT_EQ(dos::create_new_file("PROVA.ZEL"), Error::file_exists);
  fs::create_directory(work() / "dir");
  // A directory in the way is access_denied, not file_exists, and a missing parent is not_found.
  EXPECT_EQ(dos::create_new_file("DIR"), Error::access_denied);
  EXPECT_EQ(dos::create_new_file("nodir\\x.zel"), Error::not_found);
}

TEST_F(DriveTest, BinaryModesPassBytesUnchanged) {
  // The length 5 is needed because the literal starts with a zero byte, at which it would
  // otherwise end. The bytes include line feed, carriage return and 0x1A, which text mode treats
  // specially.
  const std::string bytes = std::string("\x00\x0a\x0d\x1a\xff", 5) + "\n\n";
  ASSERT_TRUE(write_dos("conf.zel", "w+b", bytes));
  EXPECT_EQ(read_host(work() / "conf.zel"), bytes);
  EXPECT_EQ(read_dos("CONF.ZEL", "r+b"), bytes);
  ASSERT_TRUE(write_dos("conf.zel", "w+b", "xy"));  // truncates
  EXPECT_EQ(read_host(work() / "conf.zel"), "xy");
}

TEST_F(DriveTest, TextModesUseDosLineEnds) {
  ASSERT_EQ(dos::set_current_drive('C'), Error::ok);
  ASSERT_EQ(dos::change_directory("C:\\"), Error::ok);
  write_host(c() / "autoexec.bat", "@ECHO OFF\r\n");
  // Two rounds show that appending adds after the earlier text and leaves its line ends as they
  // are. Each \n written becomes \r\n on the host.
  for (int run = 0; run < 2; ++run)
    ASSERT_TRUE(write_dos("AUTOEXEC.BAT", "at", "\nSET PATH=%PATH%;C:\\ZEL;\n"));
  EXPECT_EQ(read_host(c() / "autoexec.bat"),
            "@ECHO OFF\r\n\r\nSET PATH=%PATH%;C:\\ZEL;\r\n\r\nSET PATH=%PATH%;C:\\ZEL;\r\n");
  ASSERT_TRUE(write_dos("NEW.BAT", "a", "one\n"));  // append makes a missing file
  EXPECT_EQ(read_host(c() / "NEW.BAT"), "one\r\n");

  write_host(c() / "read.txt", "a\r\nb\rc\r\r\nd\x1aignored");
  // Only the pair \r\n becomes \n. A lone \r stays, \r\r\n loses just its second \r, and the byte
  // 0x1A ends the text, so "ignored" is not read.
  EXPECT_EQ(read_dos("read.txt", "rt"), "a\nb\rc\r\nd");
  write_host(c() / "cr.txt", "end\r");
  // A \r as the very last byte has no \n to pair with and must not be lost. Mode "r" without a
  // letter for the type reads as text.
  EXPECT_EQ(read_dos("cr.txt", "r"), "end\r");
}

TEST_F(DriveTest, OpenRefusesWhatADosFileCannotBe) {
  write_host(work() / "locked.zel", "keep");
  // Owner-read only: reading works, while the modes that write are refused.
  fs::permissions(work() / "locked.zel", fs::perms::owner_read);
  fs::create_directory(work() / "dir");
  struct OpenCase {
    const char* path;
    const char* mode;
    Error expected;
  };
  // A directory is access_denied even for reading, a malformed mode is other, and a letter without
  // a drive is invalid_drive.
  const OpenCase cases[] = {
      {"missing.zel", "r+b", Error::not_found},
      {"missing.zel", "rb", Error::not_found},
      {"locked.zel", "r+b", Error::access_denied},
      {"locked.zel", "w+b", Error::access_denied},
      {"locked.zel", "ab", Error::access_denied},
      {"dir", "rb", Error::access_denied},
      {"dir", "w+b", Error::access_denied},
      {"x.zel", "q", Error::other},
      {"x.zel", "rz", Error::other},
      {"b:x.zel", "w+b", Error::invalid_drive},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.mode);
    Error error = Error::ok;
    // Nothing is written even if the open succeeds, so any damage could come only from the open
    // itself.
    EXPECT_FALSE(write_dos(c.path, c.mode, "", &error));
    EXPECT_EQ(error, c.expected);
  }
  // The refused "w+b" must not have emptied the file first, and the malformed modes must not have
  // created x.zel.
  EXPECT_EQ(read_dos("locked.zel", "rb"), "keep");
  EXPECT_FALSE(fs::exists(work() / "x.zel"));
}

TEST_F(DriveTest, DeleteRemovesOnlyWritableFiles) {
  write_host(work() / "old.zel", "x");
  write_host(work() / "locked.zel", "x");
  fs::permissions(work() / "locked.zel", fs::perms::owner_read);
  fs::create_directory(work() / "dir");
  EXPECT_EQ(dos::delete_file("OLD.ZEL"), Error::ok);
  EXPECT_FALSE(fs::exists(work() / "old.zel"));
  EXPECT_EQ(dos::delete_file("old.zel"), Error::not_found);
  // A POSIX host decides on deletion by the folder's permissions, not the file's, so the refusal
  // of a read-only file has to come from the DOS layer.
  EXPECT_EQ(dos::delete_file("locked.zel"), Error::access_denied);
  EXPECT_TRUE(fs::exists(work() / "locked.zel"));
  EXPECT_EQ(dos::delete_file("dir"), Error::access_denied);
  EXPECT_TRUE(fs::is_directory(work() / "dir"));
}

TEST_F(DriveTest, TruncateCutsAFileBackAndRefusesWhatCannotBeWritten) {
  // The text is 13 bytes long: size 5 leaves PROMP, and size 40 must not stretch the file with
  // zero bytes.
  struct Case {
    const char* what;
    std::uint32_t size;
    Error result;
    const char* left;
  } cases[] = {
      {"cut back", 5, Error::ok, "PROMP"},
      {"to nothing", 0, Error::ok, ""},
      {"already that short: unchanged", 40, Error::ok, "PROMPT $P$G\r\n"},
  };
  for (const Case& t : cases) {
    // Written anew for each row, as the row before has shortened it.
    write_host(c() / "autoexec.bat", "PROMPT $P$G\r\n");
    EXPECT_EQ(dos::truncate_file("C:\\AUTOEXEC.BAT", t.size), t.result) << t.what;
    EXPECT_EQ(read_host(c() / "autoexec.bat"), t.left) << t.what;
  }
  EXPECT_EQ(dos::truncate_file("C:\\NONE.BAT", 0), Error::not_found);
  fs::create_directory(c() / "DIR");
  EXPECT_EQ(dos::truncate_file("C:\\DIR", 0), Error::access_denied);
  // Comes after the rows above because they still need to write the file. The refusal must leave
  // all 13 bytes.
  fs::permissions(c() / "autoexec.bat", fs::perms::owner_read);
  EXPECT_EQ(dos::truncate_file("C:\\AUTOEXEC.BAT", 0), Error::access_denied);
  EXPECT_EQ(read_host(c() / "autoexec.bat"), "PROMPT $P$G\r\n");
}

TEST_F(DriveTest, MakeDirectoryReportsANameInUseAsAccessDenied) {
  EXPECT_EQ(dos::make_directory("C:\\ZEL"), Error::ok);
  EXPECT_TRUE(fs::is_directory(c() / "ZEL"));
  // A name in use is access_denied here, whereas create_new_file answers file_exists for a taken
  // file name. The class is the same whether a directory, a file or the root holds the name.
  EXPECT_EQ(dos::make_directory("C:\\ZEL"), Error::access_denied);
  EXPECT_EQ(dos::make_directory("c:\\zel"), Error::access_denied);
  write_host(work() / "file.txt", "x");
  EXPECT_EQ(dos::make_directory("FILE.TXT"), Error::access_denied);
  // Only the last step of a path is made; a missing parent is an error.
  EXPECT_EQ(dos::make_directory("C:\\NONE\\ZEL"), Error::not_found);
  EXPECT_EQ(dos::make_directory("C:\\"), Error::access_denied);
}

TEST_F(DriveTest, NewProgramFilesCanBeRunOnTheHost) {
  // The extension decides, in either case of letters and by either way of creating the file.
  // C:\EXE has no extension and .EX is not a program's, so neither gets the permission.
  struct Case {
    const char* name;
    bool created_new;  // create_new_file, else open_file "wb"
    bool runnable;
  } cases[] = {
      {"C:\\SOLKA.EXE", true, true},  {"C:\\tool.com", true, true}, {"C:\\LEGGIMI.TXT", true, false},
      {"C:\\COPIA.EXE", false, true}, {"C:\\EXE", false, false},    {"C:\\DATI.EX", false, false},
  };
  for (const Case& t : cases) {
    if (t.created_new) {
      ASSERT_EQ(dos::create_new_file(t.name), Error::ok) << t.name;
    } else {
      std::FILE* file = dos::open_file(t.name, "wb");
      ASSERT_NE(file, nullptr) << t.name;
      std::fclose(file);
    }
    fs::path host;
    // host_path gives the name under which the file really lies on the host, where its permissions
    // can be read.
    ASSERT_EQ(dos::host_path(t.name, host), Error::ok) << t.name;
    EXPECT_EQ((fs::status(host).permissions() & fs::perms::owner_exec) != fs::perms::none, t.runnable)
        << t.name;
  }
}

TEST_F(DriveTest, AProgramWrittenAnewOverAFileWithoutTheRunPermissionGetsIt) {
  // The run permission follows the read permission: 0600 becomes 0700, and 0640 becomes 0750, so
  // the group gets it only where it may read.
  struct Case {
    const char* mode;
    fs::perms before;
    fs::perms after;
  } cases[] = {
      {"w+b", fs::perms::owner_read | fs::perms::owner_write,
       fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec},
      {"wb", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
       fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_read |
           fs::perms::group_exec},
      // Appending or updating keeps what the program file was: it is not written anew.
      {"ab", fs::perms::owner_read | fs::perms::owner_write, fs::perms::owner_read | fs::perms::owner_write},
      {"r+b", fs::perms::owner_read | fs::perms::owner_write, fs::perms::owner_read | fs::perms::owner_write},
  };
  for (const Case& t : cases) {
    write_host(c() / "SOLKA.EXE", "old");
    // Set after the file is written, so the starting permissions do not depend on the host's
    // defaults.
    fs::permissions(c() / "SOLKA.EXE", t.before);
    // The lower-case name must reach the existing SOLKA.EXE; a second file beside it would leave
    // the permissions checked below unchanged.
    ASSERT_TRUE(write_dos("C:\\solka.exe", t.mode, "new")) << t.mode;
    EXPECT_EQ(fs::status(c() / "SOLKA.EXE").permissions(), t.after) << t.mode;
  }
  // Writing anew adds nothing to a file that is not a program: the text file keeps 0600.
  write_host(c() / "LEGGIMI.TXT", "old");
  fs::permissions(c() / "LEGGIMI.TXT", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(write_dos("C:\\LEGGIMI.TXT", "wb", "new"));
  EXPECT_EQ(fs::status(c() / "LEGGIMI.TXT").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}
