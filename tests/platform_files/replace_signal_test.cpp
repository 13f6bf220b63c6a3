// What happens while a new content is flushed to the disk, the last step before it takes its
// name: this binary's own fsync runs a hook there, and its own link() can act as a filesystem
// without hard links. A fatal signal in the middle of a replace leaves the old file whole and
// takes the scratch file that held the new content; a file that takes the name of a file being
// made keeps it, with hard links or without.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <vector>

#include "platform/dosfiles.h"
#include "platform/fatal_signals.h"
#include "scratch/folder.h"

namespace {
std::function<void()> during_fsync;
bool without_hard_links = false;  // link() refused, as a FAT filesystem refuses it
}  // namespace

extern "C" int fsync(int fd) {
  if (during_fsync) during_fsync();
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int link(const char* from, const char* to) {
  if (without_hard_links) {
    errno = EPERM;
    return -1;
  }
  return ::linkat(AT_FDCWD, from, AT_FDCWD, to, 0);
}

namespace {

namespace fs = std::filesystem;
namespace dos = platform::dos;

std::set<std::string> host_names(const fs::path& dir) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

std::string read_host(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Works in a scratch folder that stands for drive D.
class FlushTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    ::unsetenv("ZEL_DRIVE_A");
    ::unsetenv("ZEL_DRIVE_C");
    dos::reload_drives();
  }
  void TearDown() override {
    during_fsync = nullptr;
    without_hard_links = false;
    ASSERT_EQ(::chdir("/"), 0);
  }
  const scratch::Folder folder_{"zel-flush"};
  const fs::path dir_ = folder_.path();
};

TEST_F(FlushTest, ASignalWhileTheNewContentIsFlushedLeavesTheOldFileAndNoScratchFile) {
  GTEST_FLAG_SET(death_test_style, "fast");
  std::ofstream(dir_ / "OLD.ZEL", std::ios::binary) << "old content";
  const std::vector<std::uint8_t> bytes(61, 'n');
  for (int signal_number : {SIGINT, SIGTERM}) {
    EXPECT_EXIT(
        {
          platform::fatal_signals::install();
          during_fsync = [signal_number] { ::raise(signal_number); };
          dos::replace_file("OLD.ZEL", bytes);
          std::_Exit(0);
        },
        ::testing::KilledBySignal(signal_number), "");
  }
  EXPECT_EQ(host_names(dir_), std::set<std::string>{"OLD.ZEL"});
  EXPECT_EQ(read_host(dir_ / "OLD.ZEL"), "old content");
  // Without the signal the same replace goes through.
  EXPECT_EQ(dos::replace_file("OLD.ZEL", bytes), dos::Error::ok);
}

TEST_F(FlushTest, AFileThatTakesTheNameWhileANewFileIsMadeKeepsIt) {
  const std::vector<std::uint8_t> bytes(61, 'n');
  // The same spelling, and spellings that differ only in case: before ours in byte order (it
  // would be the file every service reaches) and after it (ours stays the file).
  struct Case {
    const char* other;
    dos::Error expected;
    std::set<std::string> left;
  };
  const Case cases[] = {
      {"New.zel", dos::Error::file_exists, {"New.zel"}},
      {"NEW.ZEL", dos::Error::file_exists, {"NEW.ZEL"}},
      {"new.zel", dos::Error::ok, {"New.zel", "new.zel"}},
  };
  for (bool hard_links : {true, false}) {
    without_hard_links = !hard_links;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.other) + (hard_links ? "" : ", without hard links"));
      during_fsync = [&] {
        during_fsync = nullptr;
        std::ofstream(dir_ / c.other, std::ios::binary) << "theirs";
      };
      EXPECT_EQ(dos::create_file("New.zel", bytes), c.expected);
      EXPECT_EQ(host_names(dir_), c.left);
      EXPECT_EQ(read_host(dir_ / c.other), "theirs");
      for (const std::string& name : c.left) fs::remove(dir_ / name);
    }
  }
  // Without hard links a name still free is taken all the same.
  EXPECT_EQ(dos::create_file("free.zel", bytes), dos::Error::ok);
  EXPECT_EQ(host_names(dir_), std::set<std::string>{"free.zel"});
  EXPECT_EQ(read_host(dir_ / "free.zel"), std::string(61, 'n'));
}

}  // namespace

// A program's own files may meet the host's file-size limit (ulimit -f): once it has taken its
// drives, a write past the limit is a refused write that leaves nothing behind, not SIGXFSZ.
TEST_F(FlushTest, AWritePastTheFileSizeLimitIsRefusedOnceTheDrivesAreTaken) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, its signals as at start
  EXPECT_EXIT(
      {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 512;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        dos::start_drives();
        const std::vector<std::uint8_t> bytes(4096, 'x');
        const bool refused = dos::create_file("BIG.ZEL", bytes) != dos::Error::ok;
        std::_Exit(refused && host_names(dir_).empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
