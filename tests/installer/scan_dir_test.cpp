/*
 * Runs ScanDir on a scratch drive A and checks its status and what it leaves in the globals
 * num_file and file_buffer.
 */
#include <cstdio>

#include "installer_fixture.h"

namespace fs = std::filesystem;

namespace {

class ScanDirTest : public installer_test::InstallerTest {
 protected:
  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    for (int k = 0; k < num_file; ++k) names.emplace_back(file_buffer[k]);
    return names;
  }
};

TEST_F(ScanDirTest, ListsTheFilesOfTheSourceDirectoryAndNoDirectory) {
  // The lower-case host name comes back as SOLKA_IT.EXE, and last, since the names are expected in
  // sorted order.
  write_host(a() / "file" / "solka_it.exe", "it");
  write_host(a() / "file" / "LEGGIMI.TXT", "");
  write_host(a() / "file" / "README", "");
  write_host(a() / "file" / "DATI" / "X.ZEL", "");
  write_host(a() / "FUORI.TXT", "");
  fs::permissions(a() / "file" / "README", fs::perms::owner_read);
  EXPECT_EQ(ScanDir(), 0);
  EXPECT_EQ(listed(), (std::vector<std::string>{"LEGGIMI.TXT", "README", "SOLKA_IT.EXE"}));
}

TEST_F(ScanDirTest, AMissingOrEmptySourceDirectoryListsNothing) {
  // A leftover count: the 0 checked below can then only come from ScanDir resetting it.
  num_file = 7;
  EXPECT_EQ(ScanDir(), 0);
  EXPECT_EQ(num_file, 0);
  fs::create_directories(a() / "file");
  EXPECT_EQ(ScanDir(), 0);
  EXPECT_EQ(num_file, 0);
}

TEST_F(ScanDirTest, FiftyFilesFitAndAFurtherOneIsRefusedWithoutOverrunningTheTable) {
  char name[16];
  for (int k = 0; k < 50; ++k) {
    std::snprintf(name, sizeof name, "F%02d.DAT", k);
    write_host(a() / "file" / name, "");
  }
  EXPECT_EQ(ScanDir(), 0);
  EXPECT_EQ(num_file, 50);
  // The 51st file sorts after F49.DAT, so the status turns to 1 while the count stays 50 and slot
  // 49 keeps its name.
  write_host(a() / "file" / "Z.DAT", "");
  EXPECT_EQ(ScanDir(), 1);
  EXPECT_EQ(num_file, 50);
  EXPECT_STREQ(file_buffer[49], "F49.DAT");
}

}  // namespace
