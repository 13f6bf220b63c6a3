#pragma once
// What the ECU may receive from the configurator's screens. For each setting and data address
// that a screen writes, the bytes its row can produce: its limits and its encoding (a plain
// count, a time in units, a voltage count, an engine-speed period, a signed position, an
// option of a list). A few writes follow from others and are held to the exact value: the
// references' limit (198) from the two references, the cruise reference's copy (201), the
// idle-exit margin (195) raised with the idle hysteresis (194), the engine-speed bytes (204,
// 213) rescaled when the ignition type changes. Written from the description of the rows,
// not from the screens' code, so that each checks the other.
//
// A load of a configuration file writes the block 162..220 but 168, in order, with whatever
// the file holds: while a load runs, each write must be the byte of a configuration file the
// load could have read, at that address. Command 13 comes only after a whole block; a group of
// writes opened with 12/1 is closed with 12/0 before the session ends, unless a key cut a
// transaction short meanwhile (the screens then give up, and may leave it open).
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ecusim/ecu.h"

namespace walk {

class EcuLimits {
 public:
  // `folders`: where the configuration files a load may read are, subfolders included.
  explicit EcuLimits(std::vector<std::filesystem::path> folders);

  // The model has just carried out `x`; `before` is what a read returned just before it.
  void check(const ecusim::Exchange& x, const ecusim::Memory& before);
  // The configurator read a key: a load, which runs from one key to the next, is over,
  // whole or given up. `cut_in`: the key was waiting while the configurator was busy, so a
  // transaction may have ended on it.
  void key_read(bool cut_in);

  // One line for each write outside what its row allows, and each broken rule.
  const std::vector<std::string>& findings() const { return findings_; }
  std::uint64_t writes_checked() const { return writes_; }
  // The writes checked, by what they wrote: "setting 4", "data 204".
  const std::map<std::string, std::uint64_t>& targets() const { return targets_; }
  std::uint64_t loads_checked() const { return loads_; }

 private:
  enum class Form {
    kNever,        // no screen writes it
    kBytes,        // one of `allowed`
    kTps,          // a TPS count in the ECU's form: below 256 - hysteresis for a mono-Bosch TPS
    kRaised,       // 195: raised by the growth of 194 just written, held at 255
    kLimit,        // 198: the larger reference plus 2, at most 255
    kCopy,         // 201: the cruise reference just written
    kCutOffSpeed,  // 204: at most the period of 1200 rpm; rescaled on an ignition change
    kPowerSpeed,   // 213: any period; rescaled on an ignition change
  };
  struct Rule {
    Form form = Form::kNever;
    std::bitset<256> allowed;
  };
  struct Load {
    int next = 0;                                  // the address expected next
    std::vector<std::vector<std::uint8_t>> files;  // the blocks it may still be sending
  };
  struct Write {
    bool setting;
    std::uint8_t index;
    std::uint8_t value;
    bool operator==(const Write&) const = default;
  };

  void write(const Write& w, const ecusim::Memory& before);
  void load_write(const Write& w);
  void end_of_session(const char* how);
  void found(const std::string& what);
  std::vector<std::vector<std::uint8_t>> configuration_files() const;

  std::vector<std::filesystem::path> folders_;
  Rule settings_[ecusim::kSettingCount];
  Rule data_[ecusim::kDataSize];

  bool group_open_ = false;
  bool excused_ = false;            // a key cut in while the group was open
  bool group_just_opened_ = false;  // the last request was 12/1: a load may start
  std::optional<Load> load_;
  bool block_written_ = false;  // a load has written the whole block: 13 may follow
  std::optional<std::pair<std::uint8_t, std::uint8_t>> ignition_;  // from, to, in this group
  std::optional<int> raise_;                                       // the growth of 194 just written
  std::optional<Write> last_;                                      // the write before, for repeats and pairs
  std::vector<std::string> findings_;
  std::uint64_t writes_ = 0;
  std::map<std::string, std::uint64_t> targets_;
  std::uint64_t loads_ = 0;
};

}  // namespace walk
