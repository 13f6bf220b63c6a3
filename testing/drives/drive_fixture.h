#pragma once
// A scratch host tree standing for the drives: <tmp>/a is drive A, <tmp>/c is drive C and
// <tmp>/work is where the program starts (drive D). The environment, the host working
// directory and the drive table are put back after each test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/dosfiles.h"
#include "scratch/environment.h"
#include "scratch/folder.h"

namespace fs = std::filesystem;

class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) value_ = value;
  }
  ~SavedVariable() {
    if (value_)
      scratch::set_variable(name_, value_->c_str());
    else
      scratch::unset_variable(name_);
  }
  SavedVariable(const SavedVariable&) = delete;
  SavedVariable& operator=(const SavedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> value_;
};

class DriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp_ = fs::canonical(scratch_.path());
    for (const char* folder : {"a", "c", "work"}) fs::create_directory(tmp_ / folder);
    scratch::set_variable("ZEL_DRIVE_A", (tmp_ / "a").string().c_str());
    scratch::set_variable("ZEL_DRIVE_C", (tmp_ / "c").string().c_str());
    start_in(tmp_ / "work");
  }
  void TearDown() override {
    fs::current_path(original_cwd_);
    platform::dos::reload_drives();
    // The folder goes with the fixture, after this: its removal needs the owner's rights to it.
    std::error_code ec;
    fs::permissions(tmp_, fs::perms::owner_all, fs::perm_options::add, ec);
  }

  // Starts the program (again) in host directory `dir`.
  void start_in(const fs::path& dir) {
    fs::current_path(dir);
    platform::dos::reload_drives();
  }

  fs::path a() const { return tmp_ / "a"; }
  fs::path c() const { return tmp_ / "c"; }
  fs::path work() const { return tmp_ / "work"; }
  fs::path tmp() const { return tmp_; }

  static void write_host(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string read_host(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

 private:
  SavedVariable drive_a_{"ZEL_DRIVE_A"}, drive_c_{"ZEL_DRIVE_C"}, xdg_{"XDG_DATA_HOME"}, home_{"HOME"};
  fs::path original_cwd_ = fs::current_path();
  scratch::Folder scratch_{"zel-drives"};
  fs::path tmp_;
};
