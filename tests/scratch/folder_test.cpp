// The scratch folder: a new empty folder of its own, gone with its contents when it goes, and
// an error that says which folder could not be made.
#include "scratch/folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

TEST(ScratchFolder, IsANewEmptyFolderOfTheOwnersUnderTheTemporaryFolderNamedAfterItsPrefix) {
  scratch::Folder folder("zel-scratch-test");
  ASSERT_TRUE(fs::is_directory(folder.path()));
  EXPECT_TRUE(fs::is_empty(folder.path()));
  EXPECT_EQ(folder.path().parent_path(), fs::temp_directory_path());
  const std::string name = folder.path().filename();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(name.rfind("zel-scratch-test-", 0), 0u) << name;
  EXPECT_EQ(name.size(), std::string("zel-scratch-test-XXXXXX").size()) << name;
  EXPECT_EQ(fs::status(folder.path()).permissions(), fs::perms::owner_all);
}

TEST(ScratchFolder, TwoWithTheSamePrefixAreTwoFoldersAndOneGoingLeavesTheOther) {
  scratch::Folder kept("zel-scratch-test");
  // The temporary stream is destroyed at the end of the statement, so the file is closed and
  // written before anything checks it.
  std::ofstream(kept.path() / "file") << "kept";
  {
    scratch::Folder other("zel-scratch-test");
    EXPECT_NE(other.path(), kept.path());
    EXPECT_TRUE(fs::is_empty(other.path()));
  }
  EXPECT_TRUE(fs::exists(kept.path() / "file"));
}

TEST(ScratchFolder, GoesWithEverythingInItButNotWhatALinkInItPointsAt) {
  scratch::Folder outside("zel-scratch-test");
  std::ofstream(outside.path() / "file") << "outside";
  // Declared outside the block because the path is still needed after the folder object has been
  // destroyed.
  fs::path gone;
  {
    scratch::Folder folder("zel-scratch-test");
    gone = folder.path();
    fs::create_directories(gone / "a" / "b");
    std::ofstream(gone / "a" / "b" / "file") << "inside";
    fs::create_directory_symlink(outside.path(), gone / "a" / "link");
  }
  // symlink_status does not follow links, so even a dangling link left at this path would count as
  // still existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(gone)));
  EXPECT_TRUE(fs::exists(outside.path() / "file"));
  // Nor is it an error when the folder has gone already.
  EXPECT_NO_THROW({
    scratch::Folder folder("zel-scratch-test");
    fs::remove(folder.path());
  });
}

TEST(ScratchFolder, APrefixUnderAFolderThatIsNotThereThrowsNamingThePattern) {
  scratch::Folder parent("zel-scratch-test");
  // The prefix is relative to the temporary folder, so only the parent's last component goes in,
  // giving something like zel-scratch-test-k3Rz9Q/missing/inner. The parent exists but "missing"
  // does not, and mkdtemp creates no intermediate folders, so it fails with ENOENT.
  const std::string prefix = (parent.path().filename() / "missing" / "inner").string();
  try {
    scratch::Folder folder(prefix);
    ADD_FAILURE() << "made " << folder.path();
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    // The message must carry the pattern with its X's intact, which is why the constructor lets
    // mkdtemp write into a separate copy.
    const std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    EXPECT_NE(std::string(e.what()).find(pattern), std::string::npos) << e.what();
  }
  EXPECT_FALSE(fs::exists(parent.path() / "missing"));
}

}  // namespace
