// The EEPROM file: round trip, a missing file, malformed files, the atomic replace, and what
// a save must never replace.
#include "ecusim/eeprom_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "scratch/folder.h"

namespace ecusim {
namespace {

namespace fs = std::filesystem;

// Writes and reads EEPROM files in a fresh scratch folder and checks what is kept, what is refused
// and what is left on the disk. The fixture names one file there, which does not exist until a
// test writes or saves it. changed_image() gives contents unlike the factory defaults, so a load
// that fell back to the defaults would be noticed. The malformed cases alter one line of a good
// file and expect an EepromError with its path, line number and reason.
class EepromFile : public ::testing::Test {
 protected:
  void write(const std::string& text) { std::ofstream(path()) << text; }
  fs::path path() const { return dir_ / "eeprom.txt"; }

  scratch::Folder scratch_{"ecusim-eeprom"};
  // Must stay below `scratch_`, since members are initialised in the order of their declaration.
  fs::path dir_ = scratch_.path();
};

// Touches both ends of the data, 0 and 255, and the last setting, 21, where a wrong count or
// offset would show first. 0xFF and 0xAB test values above 127.
MemoryImage changed_image() {
  MemoryImage image = factory_defaults();
  image.settings[4] = 3;
  image.settings[21] = 0xFF;
  image.data[0] = 1;
  image.data[204] = 19;
  image.data[255] = 0xAB;
  return image;
}

TEST_F(EepromFile, RoundTripKeepsEveryByteAndLeavesNoTemporaryFile) {
  save_eeprom(path(), changed_image());
  EXPECT_EQ(load_eeprom(path()), changed_image());
  save_eeprom(path(), factory_defaults());  // replaces the old file
  EXPECT_EQ(load_eeprom(path()), factory_defaults());
  // One entry is the EEPROM file alone; a temporary file left by either save would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);
}

TEST_F(EepromFile, MissingFileGivesFactoryDefaults) { EXPECT_EQ(load_eeprom(path()), factory_defaults()); }

TEST_F(EepromFile, SaveIntoAMissingFolderFailsClearly) {
  EXPECT_THROW(save_eeprom(dir_ / "no-such-folder" / "eeprom.txt", factory_defaults()), EepromError);
  // The check must refuse the same path as the save, so a caller can find out before there is
  // anything to lose.
  EXPECT_THROW(check_eeprom_savable(dir_ / "no-such-folder" / "eeprom.txt"), EepromError);
  EXPECT_NO_THROW(check_eeprom_savable(path()));
  EXPECT_FALSE(fs::exists(path())) << "the check leaves nothing behind";
  EXPECT_TRUE(fs::is_empty(dir_));
}

// A save renames a new file over the old one: it must not replace what is no regular file,
// nor a file made read-only (root included, whom the permissions would not stop).
TEST_F(EepromFile, SaveNeverReplacesAReadOnlyFileOrAFifo) {
  const fs::path read_only = dir_ / "read-only.txt";
  // Saved while still writable; once it is read-only the save itself would be refused.
  save_eeprom(read_only, changed_image());
  fs::permissions(read_only, fs::perms::owner_read);
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (const fs::path& p : {read_only, fifo}) {
    // The save is asked to write other contents than the file holds, so the load below can tell
    // whether anything was replaced.
    EXPECT_THROW(save_eeprom(p, factory_defaults()), EepromError) << p;
    EXPECT_THROW(check_eeprom_savable(p), EepromError) << p;
  }
  EXPECT_EQ(load_eeprom(read_only), changed_image());
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 2)
      << "no temporary file left";
}

struct Malformed {
  const char* what;
  std::string line;  // replaces line `number` (1-based) of a good file; empty: remove it
  int number;
  std::string message;  // part of the error
};

// Takes the folder and path from EepromFile and adds one Malformed case for each run.
class MalformedEeprom : public EepromFile, public ::testing::WithParamInterface<Malformed> {};

TEST_P(MalformedEeprom, IsRefusedWithTheLineAndTheReason) {
  std::string good = format_eeprom(factory_defaults());
  std::vector<std::string> lines;
  // Relies on the text ending in a newline: `end + 1` then reaches good.size() after the last line
  // and the loop stops.
  for (std::size_t at = 0; at < good.size();) {
    std::size_t end = good.find('\n', at);
    lines.push_back(good.substr(at, end - at));
    at = end + 1;
  }
  const Malformed& m = GetParam();
  if (m.line.empty())
    lines.erase(lines.begin() + (m.number - 1));
  else
    lines[static_cast<std::size_t>(m.number - 1)] = m.line;
  std::string text;
  for (auto& l : lines) text += l + "\n";
  write(text);
  try {
    load_eeprom(path());
    // Reached only if the load accepted the file.
    FAIL() << m.what << ": accepted";
  } catch (const EepromError& e) {
    std::string what = e.what();
    EXPECT_NE(what.find(path().string() + ":" + std::to_string(m.number) + ":"), std::string::npos) << what;
    EXPECT_NE(what.find(m.message), std::string::npos) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedEeprom,
    ::testing::Values(Malformed{"not ours", "hello", 1, "not an ECU EEPROM file"},
                      Malformed{"short settings", "settings 01 02", 2, "holds 2 bytes, expected 22"},
                      Malformed{"bad byte", "data 10: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 zz", 4,
                                "'zz' in data 10: is not a hex byte"},
                      Malformed{"three digits", "data 10: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 100",
                                4, "is not a hex byte"},
                      Malformed{"lines out of order",
                                "data 20: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", 4,
                                "expected 'data 10:'"},
                      Malformed{"truncated", "", 18, "the file ends early"}));

TEST_F(EepromFile, TrailingTextIsRefused) {
  // The good part is complete, so the error can come only from a check that nothing follows the
  // last row.
  write(format_eeprom(factory_defaults()) + "data 00: 01\n");
  EXPECT_THROW(load_eeprom(path()), EepromError);
}

}  // namespace
}  // namespace ecusim
