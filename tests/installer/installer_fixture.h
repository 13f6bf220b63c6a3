#pragma once
// The installer in virtual time: drives A and C on scratch folders (drive_fixture.h), keys
// from a script, tones recorded, and the graphics screen on a display in memory that keeps
// what the user saw each time the installer looked for a key.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "drive_fixture.h"
#include "graphics_fixture.h"
#include "installer/polacco.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/memory_console.h"
#include "platform/png_file.h"
#include "platform/program.h"

namespace installer_test {

using platform::graphics::Framebuffer;

// Program files of the disk: bytes a text-mode copy would change (CR LF, Ctrl-Z, NUL).
inline std::string program_bytes(const std::string& language) {
  std::string bytes = "MZ program " + language + "\r\n\x1A";
  for (int k = 0; k < 256; ++k) bytes += static_cast<char>(k);
  return bytes;
}

// A disk that fills up: the host refuses to let a file grow past a size limit.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t previous_;
};

class InstallerTest : public DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    platform::set_ending(platform::throw_program_ended);
    write_host(a() / "FUTURAL.JHF", graphics_test::host_file_bytes(ZEL_TEST_FONT));
  }
  void TearDown() override {
    closegraph();
    graphresult();
    platform::set_ending(nullptr);
    DriveTest::TearDown();
  }

  // The disk of a release: the three builds and the read-me.
  void release_disk() {
    for (const char* language : {"IT", "IN", "PL"})
      write_host(a() / "file" / (std::string("SOLKA_") + language + ".EXE"), program_bytes(language));
    write_host(a() / "file" / "LEGGIMI.TXT", "Leggimi\r\n");
  }

  // The installer's whole run with the keys scripted so far: its exit status.
  int run() {
    try {
      return polacco_main();
    } catch (const platform::ProgramEnded& ended) {
      return ended.status;
    }
  }

  // Drive C's install directory made and current, as the installer leaves it before copying.
  void in_install_directory() {
    std::filesystem::create_directories(c() / "ZEL");
    ASSERT_EQ(platform::dos::set_current_drive('C'), platform::dos::Error::ok);
    ASSERT_EQ(platform::dos::change_directory("C:\\ZEL"), platform::dos::Error::ok);
  }

  // The graphics mode on, as the installer starts it.
  void graphics_on() {
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "a:\\");
    ASSERT_EQ(graphresult(), grOk);
  }

  // Names in a host folder.
  static std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    if (std::filesystem::is_directory(folder))
      for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Compares a screen with its golden PNG; ZEL_UPDATE_GOLDEN=1 writes the golden file instead.
  static void expect_golden(const Framebuffer& screen, const std::string& name) {
    std::filesystem::path golden = std::filesystem::path(ZEL_TEST_GOLDEN_DIR) / (name + ".png");
    if (std::getenv("ZEL_UPDATE_GOLDEN") != nullptr) {
      ASSERT_TRUE(platform::graphics::write_png(screen, golden));
      return;
    }
    std::optional<graphics_test::Picture> picture = graphics_test::read_png(golden);
    ASSERT_TRUE(picture) << golden << " cannot be read (ZEL_UPDATE_GOLDEN=1 writes it)";
    graphics_test::Picture shown = graphics_test::colours_of(screen);
    if (picture->rgb == shown.rgb) return;
    std::size_t differ = 0;
    for (std::size_t k = 0; k < shown.rgb.size() && k < picture->rgb.size(); k += 3)
      differ += shown.rgb[k] != picture->rgb[k] || shown.rgb[k + 1] != picture->rgb[k + 1] ||
                shown.rgb[k + 2] != picture->rgb[k + 2];
    std::filesystem::path actual = std::filesystem::temp_directory_path() / (name + "-actual.png");
    platform::graphics::write_png(screen, actual);
    ADD_FAILURE() << name << ": " << differ << " pixels differ from " << golden << "; the screen is in "
                  << actual;
  }

  platform::VirtualClock clock_;
  platform::ScopedClock use_clock_{clock_};
  platform::MemoryConsole console_;
  platform::ScopedConsole use_console_{console_};
  graphics_test::ShownScreens shown_;
  graphics_test::ScopedRecordingDisplay use_display_{shown_};
};

}  // namespace installer_test
