// A settings file as the simulator's starting memory: its block at 162 to 220, the rest the
// factory defaults, and what is not a settings file refused with the file's name.
#include "ecusim/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "scratch/folder.h"

namespace ecusim {
namespace {

namespace fs = std::filesystem;

class SettingsFile : public ::testing::Test {
 protected:
  // Binary mode keeps "\r\n" and "\n\n" as the exact bytes given. The temporary stream closes at
  // the end of its statement, so the file is complete before the path is returned.
  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // One byte for each address from 162 to 220. Values wrap at 256 (k = 20 gives 261, stored as 5)
  // but none repeats within the 59, so a shifted or swapped byte shows.
  static std::string block() {
    std::string bytes;
    for (int k = 0; k < 59; ++k) bytes.push_back(static_cast<char>(k * 13 + 1));
    return bytes;
  }

  // Must stay declared before dir_, which is initialised from it.
  scratch::Folder scratch_{"ecusim-settings-file"};
  fs::path dir_ = scratch_.path();
};

TEST_F(SettingsFile, TheBlockFillsAddresses162To220AndTheRestIsTheFactoryDefaults) {
  const MemoryImage image = memory_from_settings_file(write("car.zel", block() + "\n\n"));
  MemoryImage expected = factory_defaults();
  for (int k = 0; k < 59; ++k) expected.data[162 + k] = static_cast<std::uint8_t>(k * 13 + 1);
  EXPECT_EQ(image, expected);
}

TEST_F(SettingsFile, WhatIsNoSettingsFileIsRefusedWithItsNameAndWhy) {
  // Opening a pipe for reading blocks while it has no writer, so the type has to be checked before
  // the open.
  const fs::path fifo = dir_ / "fifo.zel";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The sizes are 60, 62 and 61: the third is right, so only its ending can refuse it.
  const struct {
    fs::path path;
    const char* why;
  } cases[] = {
      {write("short.zel", block().substr(1) + "\n\n"), "61 bytes"},
      {write("long.zel", block() + "\n\n\n"), "61 bytes"},
      {write("nofeeds.zel", block() + "\r\n"), "line feeds"},
      {dir_ / "missing.zel", "such file"},
      {dir_, "not a regular file"},
      {fifo, "not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    try {
      memory_from_settings_file(c.path);
      ADD_FAILURE() << "accepted";
    } catch (const SettingsFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.path.string() + ": "), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace ecusim
