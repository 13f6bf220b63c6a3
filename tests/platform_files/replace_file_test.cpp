// Replacing a file's whole content, and making a new file whole: the old file (or the free
// name) stays as it was until the new content is complete on the disk, whatever fails on the
// way.
#include <signal.h>
#include <sys/resource.h>

#include <set>
#include <vector>

#include "drive_fixture.h"

namespace dos = platform::dos;
using dos::Error;

namespace {

// A view of the string's own bytes, with no copy. A temporary made from a literal lives until the
// end of the full call, so as_bytes("abc") works as an argument but must not be kept in a
// variable.
std::span<const std::uint8_t> as_bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Every host name in `dir`, the hidden ones included.
std::set<std::string> host_names(const fs::path& dir) {
  // A set, because the host gives directory entries in no fixed order; comparing it whole also
  // catches a scratch file left behind.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// Host writes beyond `limit` bytes fail (EFBIG) while it lives: a disk that fills up.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // The default action of SIGXFSZ ends the process. With the signal ignored, the write past the
    // limit returns an error instead, which is what the service has to handle.
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    // Only the soft limit goes down; the hard one keeps its value, so the destructor may raise the
    // soft limit again without privileges.
    lowered.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  // The limit goes back before the signal handler, so the default action is not restored while the
  // low limit still holds.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, old_handler_);
  }
  // A copy would restore the limit and the handler a second time, perhaps in the middle of another
  // scope.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t old_handler_;
};

}  // namespace

TEST_F(DriveTest, ReplaceGivesAFileItsNewContentAndLeavesNothingElseBehind) {
  // The length 5 is needed because the first byte is NUL, which would end the literal. Line feeds,
  // a carriage return and 0x1A are bytes that a text mode could change; all seven must arrive as
  // they are.
  const std::string content = std::string("\x00\x0a\x0d\x1a\xff", 5) + "\n\n";
  write_host(work() / "Old.zel", "previous content");
  // A mode set by hand, so the check below can tell that the new content took over the old file's
  // permissions.
  fs::permissions(work() / "Old.zel", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(dos::replace_file("OLD.ZEL", as_bytes(content)), Error::ok);
  // Read under the host's spelling: typing OLD.ZEL does not rename the file.
  EXPECT_EQ(read_host(work() / "Old.zel"), content);
  EXPECT_EQ(fs::status(work() / "Old.zel").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  ASSERT_EQ(dos::replace_file("new.zel", as_bytes("abc")), Error::ok);  // a missing file is made
  EXPECT_EQ(read_host(work() / "new.zel"), "abc");

  // A file reached through a link inside the drive is replaced where it lies.
  write_host(work() / "sub" / "target.zel", "old");
  fs::create_symlink(work() / "sub" / "target.zel", work() / "link.zel");
  ASSERT_EQ(dos::replace_file("LINK.ZEL", as_bytes("xyz")), Error::ok);
  // Putting the new file over the link itself would leave a regular file here and "old" in the
  // target.
  EXPECT_TRUE(fs::is_symlink(work() / "link.zel"));
  EXPECT_EQ(read_host(work() / "sub" / "target.zel"), "xyz");

  // Exact lists of both folders, since a scratch file could be left beside the link or beside its
  // target.
  EXPECT_EQ(host_names(work()), (std::set<std::string>{"Old.zel", "new.zel", "link.zel", "sub"}));
  EXPECT_EQ(host_names(work() / "sub"), (std::set<std::string>{"target.zel"}));
}

TEST_F(DriveTest, ReplaceRefusesWhatCannotBeWrittenAndChangesNothing) {
  write_host(work() / "locked.zel", "keep");
  fs::permissions(work() / "locked.zel", fs::perms::owner_read);
  fs::create_directory(work() / "dir");
  struct Case {
    const char* path;
    Error expected;
  };
  const Case cases[] = {
      {"locked.zel", Error::access_denied}, {"dir", Error::access_denied},
      {"none\\x.zel", Error::not_found},    {"..\\x.zel", Error::not_found},
      {"b:x.zel", Error::invalid_drive},
  };
  // The refusals differ in kind: a read-only file or a directory is access_denied, a missing
  // folder or a path above the root is not_found, an unknown drive is invalid_drive.
  for (const Case& c : cases) EXPECT_EQ(dos::replace_file(c.path, as_bytes("new")), c.expected) << c.path;
  EXPECT_EQ(read_host(work() / "locked.zel"), "keep");
  EXPECT_EQ(host_names(work()), (std::set<std::string>{"locked.zel", "dir"}));
  EXPECT_TRUE(fs::is_empty(work() / "dir"));
}

TEST_F(DriveTest, AWriteThatFailsHalfWayLeavesTheOldFileByteForByte) {
  // Old and new content have the same length, so only the bytes themselves show which one the file
  // holds.
  const std::string old_content(61, '\x5a');
  write_host(work() / "conf.zel", old_content);
  const std::string new_content(61, '\x11');
  {
    // 30 of the 61 bytes fit, so the write starts well and fails part way. The inner block ends
    // the limit before the results are checked.
    FileSizeLimit full_disk(30);
    EXPECT_EQ(dos::replace_file("conf.zel", as_bytes(new_content)), Error::other);
    // The name must still be free after this failure; otherwise create_file on the next line would
    // answer file_exists and not other.
    EXPECT_EQ(dos::replace_file("fresh.zel", as_bytes(new_content)), Error::other);
    EXPECT_EQ(dos::create_file("fresh.zel", as_bytes(new_content)), Error::other);
  }
  EXPECT_EQ(read_host(work() / "conf.zel"), old_content);
  EXPECT_EQ(host_names(work()), (std::set<std::string>{"conf.zel"}));
}

TEST_F(DriveTest, CreateMakesTheWholeFileUnderTheNameAsTypedAndNothingElse) {
  const std::string content = std::string("\x00\x0a\x0d\x1a\xff", 5) + "\n\n";
  ASSERT_EQ(dos::create_file("Prova.zel", as_bytes(content)), Error::ok);
  EXPECT_EQ(read_host(work() / "Prova.zel"), content);
  ASSERT_EQ(dos::create_file("C:\\TOOL.EXE", as_bytes("x")), Error::ok);
  // A new .EXE file must be one the host lets its owner run.
  EXPECT_NE(fs::status(c() / "TOOL.EXE").permissions() & fs::perms::owner_exec, fs::perms::none);
  // The two drives are separate host folders, so each must hold just the file made on it.
  EXPECT_EQ(host_names(work()), std::set<std::string>{"Prova.zel"});
  EXPECT_EQ(host_names(c()), std::set<std::string>{"TOOL.EXE"});
}

TEST_F(DriveTest, CreateAndItsCheckRefuseANameTakenOrUnreachableAndChangeNothing) {
  write_host(work() / "TAKEN.ZEL", "keep");
  fs::create_directory(work() / "dir");
  struct Case {
    const char* path;
    Error expected;
  };
  // A file in the way gives file_exists, a directory or the root gives access_denied, and a name
  // DOS cannot spell counts as not_found.
  const Case cases[] = {
      {"taken.zel", Error::file_exists}, {"Taken.Zel", Error::file_exists},   {"dir", Error::access_denied},
      {"\\", Error::access_denied},      {"none\\x.zel", Error::not_found},   {"..\\x.zel", Error::not_found},
      {"b:x.zel", Error::invalid_drive}, {"long name.zel", Error::not_found},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The check comes first and must give the same answer as the creation that follows, so a
    // program can ask before it has any content to write.
    EXPECT_EQ(dos::check_new_file(c.path), c.expected);
    EXPECT_EQ(dos::create_file(c.path, as_bytes("new")), c.expected);
  }
  // Nothing is created for this name, and the list below shows that the check alone leaves no
  // file.
  EXPECT_EQ(dos::check_new_file("free.zel"), Error::ok);
  EXPECT_EQ(read_host(work() / "TAKEN.ZEL"), "keep");
  EXPECT_EQ(host_names(work()), (std::set<std::string>{"TAKEN.ZEL", "dir"}));
  EXPECT_TRUE(fs::is_empty(work() / "dir"));
}
