// A fatal signal in the middle of a replace: the old file stays whole and the scratch file
// that held the new content goes. The signal comes while the new content is flushed to the
// disk, the last step before it takes the old file's place: this binary's own fsync raises it.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "platform/dosfiles.h"
#include "platform/fatal_signals.h"
#include "scratch/folder.h"

namespace {
int signal_in_fsync = 0;
}

extern "C" int fsync(int fd) {
  if (signal_in_fsync != 0) ::raise(signal_in_fsync);
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

namespace fs = std::filesystem;
namespace dos = platform::dos;

TEST(ReplaceFileSignal, ASignalWhileTheNewContentIsFlushedLeavesTheOldFileAndNoScratchFile) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const scratch::Folder folder("zel-replace-signal");
  const fs::path dir = folder.path();
  std::ofstream(dir / "OLD.ZEL", std::ios::binary) << "old content";
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  ::unsetenv("ZEL_DRIVE_A");
  ::unsetenv("ZEL_DRIVE_C");
  dos::reload_drives();
  const std::vector<std::uint8_t> bytes(61, 'n');
  for (int signal_number : {SIGINT, SIGTERM}) {
    EXPECT_EXIT(
        {
          platform::fatal_signals::install();
          signal_in_fsync = signal_number;
          dos::replace_file("OLD.ZEL", bytes);
          std::_Exit(0);
        },
        ::testing::KilledBySignal(signal_number), "");
  }
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  EXPECT_EQ(names, std::set<std::string>{"OLD.ZEL"});
  std::ifstream in(dir / "OLD.ZEL", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old content");
  // Without the signal the same replace goes through.
  EXPECT_EQ(dos::replace_file("OLD.ZEL", bytes), dos::Error::ok);
  ASSERT_EQ(::chdir("/"), 0);
}

}  // namespace
