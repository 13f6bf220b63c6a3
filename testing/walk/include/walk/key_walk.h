#pragma once
// Every key on every screen: a random walk of keys through the whole configurator
// (solka_main on the test rig, against the ECU model, in virtual time), one program session
// after another, each in one of the four layouts of the build settings (reduced or full main
// menu, file lists with or without subdirectories).
//
// The keys are made up as the program asks for them. When it waits for a key, the next one
// comes at once; when it only looks for one (a transaction's wait, the live view, the
// maximum-power refresh), the key comes a moment later, now and then so soon that it cuts a
// transaction short. The keys are every key the console can deliver (printable characters,
// control codes, ENTER, ESC, Backspace, the arrows, F1 to F12, Home, End, Page Up/Down,
// Insert, Del) and resizes of the terminal; where the screen asks for typing (a number, the
// password, a file name), often what it asks for.
//
// Every write the ECU model carries out goes through EcuLimits. A session ends with "q" in the
// main menu (the next starts afresh), and the walk ends when its keys are spent. Anything
// else that ends a session is a finding: the program ending by itself, an exception, or a
// session whose virtual clock runs on for ten minutes without the program taking a key (a
// hang).
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "scratch/folder.h"

namespace walk {

// Where the walk's choices come from.
class Choices {
 public:
  virtual ~Choices() = default;
  // A number from 0 to n - 1 (n at least 1).
  virtual std::uint32_t below(std::uint32_t n) = 0;
  // True once no more choices are to be had: the walk then ends.
  virtual bool exhausted() const = 0;
  // For the findings: how to make the same choices again.
  virtual std::string origin() const = 0;
};

// Choices from a seed, without end.
class SeededChoices final : public Choices {
 public:
  explicit SeededChoices(std::uint64_t seed) : seed_(seed), state_(seed) {}
  std::uint32_t below(std::uint32_t n) override;
  bool exhausted() const override { return false; }
  std::string origin() const override { return "seed " + std::to_string(seed_); }

 private:
  std::uint64_t seed_;
  std::uint64_t state_;
};

// Choices read from bytes (a fuzzer's input), until they run out.
class ByteChoices final : public Choices {
 public:
  explicit ByteChoices(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint32_t below(std::uint32_t n) override;
  bool exhausted() const override { return next_ >= bytes_.size(); }
  std::string origin() const override { return "the fuzzer's input"; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t next_ = 0;
};

struct Layout {
  std::uint8_t ridotto = 1;
  std::uint8_t con_directory = 0;
};

struct Options {
  std::uint64_t keys = 10'000;  // keys to press in all
  // The layouts the sessions take in turn.
  std::vector<Layout> layouts{{1, 0}, {0, 0}, {1, 1}, {0, 1}};
  // Where the configuration files a load may read are (the walk's drive folders).
  std::vector<std::filesystem::path> folders;
};

struct Figures {
  std::uint64_t keys = 0;     // keys the program took
  std::uint64_t cut_ins = 0;  // of them, keys that came while the program was busy
  std::uint64_t resizes = 0;
  std::uint64_t sessions = 0;  // program runs, each ended with "q" but perhaps the last
  std::uint64_t writes_checked = 0;
  std::map<std::string, std::uint64_t> targets;  // the writes checked, by setting or address
  std::uint64_t loads_checked = 0;
  std::map<std::string, std::uint64_t> screens;  // the title row of each screen a key was read on
  std::vector<std::string> findings;
  double virtual_seconds = 0;
};

// Walks in the current directory and drives (see ScratchDrives).
Figures run(const Options& options, Choices& choices);

// A scratch tree standing for the drives, made from a seed: <tmp>/a is drive A, <tmp>/c
// drive C, <tmp>/work the start directory (drive D) with configuration files in it and in
// two levels of subdirectories (one file too short to load, one read-only, one whose name
// DOS cannot see). The environment, the working directory and the drive table are put back
// when it goes.
class ScratchDrives {
 public:
  explicit ScratchDrives(std::uint64_t seed);
  ~ScratchDrives();
  ScratchDrives(const ScratchDrives&) = delete;
  ScratchDrives& operator=(const ScratchDrives&) = delete;

  // Makes the files again as they were made first.
  void reset();
  const std::filesystem::path& root() const { return root_; }
  std::vector<std::filesystem::path> folders() const { return {root_ / "a", root_ / "c", root_ / "work"}; }

 private:
  std::uint64_t seed_;
  scratch::Folder folder_;
  std::filesystem::path root_;
  std::filesystem::path previous_directory_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_environment_;
};

}  // namespace walk
