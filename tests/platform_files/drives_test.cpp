// Drive folders, the start directory and the current directory in DOS form.
#include "drive_fixture.h"
#include "scratch/environment.h"

namespace dos = platform::dos;
using dos::Error;

// Maps DOS drives and paths onto host folders and checks both sides: what the DOS calls report,
// and what is really on the host afterwards. The tests lay out folders and links with the host's
// file functions or set the drive variables, then work through DOS names. The current drive and
// each drive's directory persist between calls, so the order of calls within a test matters. After
// a change to a variable, reload_drives must run before the drives are used.
TEST_F(DriveTest, StartDirectoryOutsideEveryDriveIsTheRootOfDriveD) {
  fs::create_directory(work() / "dati");
  EXPECT_EQ(dos::current_drive(), 'D');
  EXPECT_EQ(dos::current_directory(), "D:\\");
  // A root has no parent, so ".." is refused there instead of being quietly ignored.
  EXPECT_EQ(dos::change_directory(".."), Error::not_found);
  EXPECT_EQ(dos::current_directory(), "D:\\");
  ASSERT_EQ(dos::change_directory("dati"), Error::ok);
  EXPECT_EQ(dos::current_directory(), "D:\\DATI");
  fs::path host;
  // Nothing has made a.zel: host_path also resolves a name whose file does not exist yet, as
  // creating a file requires.
  ASSERT_EQ(dos::host_path("a.zel", host), Error::ok);
  EXPECT_EQ(host, work() / "dati" / "a.zel");
}

TEST_F(DriveTest, StartDirectoryInsideADriveFolderStartsOnThatDrive) {
  fs::create_directories(c() / "zel" / "dati");
  start_in(c() / "zel" / "dati");
  EXPECT_EQ(dos::current_drive(), 'C');
  EXPECT_EQ(dos::current_directory(), "C:\\ZEL\\DATI");
  // Drive D stands for a start directory outside the other drives; here the start lies on C, so
  // there is no D.
  EXPECT_FALSE(dos::drive_folder('D'));

  // A step below the drive folder that DOS cannot name makes the start directory drive D.
  fs::create_directories(c() / "Long Folder Name");
  start_in(c() / "Long Folder Name");
  EXPECT_EQ(dos::current_directory(), "D:\\");
}

TEST_F(DriveTest, PathsTakeEitherSeparatorDotsDoubledSeparatorsAndAnyCase) {
  fs::create_directories(c() / "zel" / "dati");
  ASSERT_EQ(dos::set_current_drive('c'), Error::ok);
  // Step by step: Zel, then dati after the doubled separator, back up to Zel, down to DATI, and
  // "." stays there. The reported path is in capitals whatever was typed.
  ASSERT_EQ(dos::change_directory("c:/Zel//dati\\..\\DATI\\."), Error::ok);
  EXPECT_EQ(dos::current_directory(), "C:\\ZEL\\DATI");
  ASSERT_EQ(dos::change_directory("\\"), Error::ok);
  EXPECT_EQ(dos::current_directory(), "C:\\");
}

TEST_F(DriveTest, ChangingTheDirectoryOfAnotherDriveLeavesTheCurrentDriveAlone) {
  fs::create_directories(a() / "file");
  write_host(a() / "file" / "prog.exe", "x");
  // Each drive remembers a directory of its own, so this moves drive A to \FILE while D stays
  // current.
  ASSERT_EQ(dos::change_directory("a:\\file"), Error::ok);
  EXPECT_EQ(dos::current_directory(), "D:\\");
  // A path on drive A without a leading separator starts in drive A's own current directory.
  EXPECT_TRUE(dos::file_exists("a:PROG.EXE"));
  ASSERT_EQ(dos::set_current_drive('A'), Error::ok);
  EXPECT_EQ(dos::current_directory(), "A:\\FILE");
}

TEST_F(DriveTest, RefusedChangesLeaveTheDirectoryAsItWas) {
  write_host(work() / "plain.txt", "x");
  // A missing directory and a plain file in its place give the same error.
  ASSERT_EQ(dos::change_directory("sub"), Error::not_found);
  ASSERT_EQ(dos::change_directory("plain.txt"), Error::not_found);
  EXPECT_EQ(dos::current_directory(), "D:\\");
  // A letter without a drive has its own error, distinct from a missing path on a drive that
  // exists.
  EXPECT_EQ(dos::set_current_drive('B'), Error::invalid_drive);
  EXPECT_EQ(dos::current_drive(), 'D');
  EXPECT_EQ(dos::change_directory("b:\\"), Error::invalid_drive);
}

TEST_F(DriveTest, DefaultFoldersLiveUnderTheUserDataDirectoryAndAreMadeWhenFirstUsed) {
  scratch::unset_variable("ZEL_DRIVE_A");
  scratch::unset_variable("ZEL_DRIVE_C");
  scratch::set_variable("XDG_DATA_HOME", (tmp() / "xdg").c_str());
  dos::reload_drives();
  EXPECT_EQ(dos::drive_folder('C'), tmp() / "xdg" / "zel" / "c");
  // Asking for the folder only works out its path. The first directory made on the drive creates
  // it, parents included.
  EXPECT_FALSE(fs::exists(tmp() / "xdg" / "zel" / "c"));
  ASSERT_EQ(dos::make_directory("C:\\ZEL"), Error::ok);
  EXPECT_TRUE(fs::is_directory(tmp() / "xdg" / "zel" / "c" / "ZEL"));

  // Without XDG_DATA_HOME the default falls back to .local/share under HOME.
  scratch::unset_variable("XDG_DATA_HOME");
  scratch::set_variable("HOME", (tmp() / "home").c_str());
  dos::reload_drives();
  EXPECT_EQ(dos::drive_folder('A'), tmp() / "home" / ".local" / "share" / "zel" / "a");
}

TEST_F(DriveTest, AFolderNamedInTheEnvironmentIsNeverCreated) {
  scratch::set_variable("ZEL_DRIVE_A", (tmp() / "no-floppy").c_str());
  dos::reload_drives();
  // Unlike a default folder, a folder named by the user is left missing, and whatever would write
  // to it fails.
  EXPECT_EQ(dos::make_directory("A:\\ZEL"), Error::not_found);
  EXPECT_EQ(dos::create_new_file("A:\\X.ZEL"), Error::not_found);
  EXPECT_FALSE(fs::exists(tmp() / "no-floppy"));
}

TEST_F(DriveTest, AFolderVariableThatNamesNoFolderLeavesADriveWithNothingOnIt) {
  write_host(tmp() / "file", "not a folder");
  // Each value makes drive C unusable in a different way, yet the start directory must still come
  // up as drive D.
  const std::string values[] = {
      "/" + std::string(5000, 'x'),  // longer than any path
      (tmp() / "file").string(),     // a file
      "/dev/null",                   // a device
      "no-such-folder",              // no path at all: a name that the start directory lacks
      "\x01\x1b[2J",                 // control characters
  };
  for (const std::string& value : values) {
    // Cut to 80 characters so that the 5000-character value does not flood the failure message.
    SCOPED_TRACE(value.substr(0, 80));
    scratch::set_variable("ZEL_DRIVE_C", value.c_str());
    dos::reload_drives();
    EXPECT_EQ(dos::current_drive(), 'D');
    EXPECT_EQ(dos::current_directory(), "D:\\");
    EXPECT_EQ(dos::change_directory("C:\\"), Error::not_found);
    EXPECT_EQ(dos::create_new_file("C:\\X.ZEL"), Error::not_found);
    EXPECT_EQ(dos::make_directory("C:\\ZEL"), Error::not_found);
    dos::FindData found{};
    EXPECT_NE(dos::find_first("C:\\*.*", 0, found), Error::ok);
  }
  // A default-made directory_iterator is the end, so equality means the folder is empty. A
  // relative value such as no-such-folder would leave its traces here if it were created.
  EXPECT_EQ(fs::directory_iterator(work()), fs::directory_iterator())
      << "nothing made where the program started";
}

TEST_F(DriveTest, AnEmptyFolderVariableMeansTheDefaultFolder) {
  // Set but empty counts as not set, so the path comes from XDG_DATA_HOME.
  scratch::set_variable("ZEL_DRIVE_A", "");
  scratch::set_variable("XDG_DATA_HOME", (tmp() / "xdg").c_str());
  dos::reload_drives();
  EXPECT_EQ(dos::drive_folder('A'), tmp() / "xdg" / "zel" / "a");
}

TEST_F(DriveTest, NoPathReachesAboveItsDriveRoot) {
  fs::create_directories(c() / "zel");
  write_host(tmp() / "secret.zel", "outside");
  // Links could lead out of the drive without any "..": one to a folder, one to an existing file
  // and one to a file not made yet.
  fs::create_directory_symlink(tmp(), c() / "link");
  fs::create_symlink(tmp() / "secret.zel", c() / "zel" / "alias.zel");
  fs::create_symlink(tmp() / "made.zel", c() / "zel" / "dangle.zel");
  ASSERT_EQ(dos::set_current_drive('C'), Error::ok);
  ASSERT_EQ(dos::change_directory("ZEL"), Error::ok);

  for (const char* path : {"..\\..\\secret.zel", "c:\\..\\secret.zel", "\\zel\\..\\..\\secret.zel",
                           "c:\\link\\secret.zel", "alias.zel", "dangle.zel"}) {
    SCOPED_TRACE(path);
    dos::Error error = Error::ok;
    // "w+b" would empty an existing file or create a missing one, so an escape would also show in
    // the checks on secret.zel and made.zel after the loop.
    std::FILE* file = dos::open_file(path, "w+b", &error);
    EXPECT_EQ(file, nullptr);
    if (file != nullptr) std::fclose(file);
    EXPECT_EQ(error, Error::not_found);
    EXPECT_FALSE(dos::file_exists(path));
    EXPECT_EQ(dos::delete_file(path), Error::not_found);
    // Only the failure is required here; which error it gives is left open.
    EXPECT_NE(dos::create_new_file(path), Error::ok);
  }
  EXPECT_EQ(dos::change_directory("c:\\link"), Error::not_found);
  EXPECT_EQ(read_host(tmp() / "secret.zel"), "outside");
  EXPECT_FALSE(fs::exists(tmp() / "made.zel"));
  EXPECT_EQ(dos::current_directory(), "C:\\ZEL");
}

TEST_F(DriveTest, NamesThatAreNotDosNamesAreNotFound) {
  write_host(work() / "longfilename.zel", "x");
  // A DOS name has up to eight characters, then a dot and up to three more. These break that by a
  // long base, a four-letter extension, a space, wildcards, a second dot and no name at all. The
  // first one exists on the host and still cannot be reached.
  for (const char* path : {"longfilename.zel", "longfile.zel2", "a b.zel", "*.zel", "a?.zel", "a.b.c", ""}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(dos::file_exists(path));
    EXPECT_EQ(dos::create_new_file(path), Error::not_found);
  }
}
