#pragma once
// Every byte of a settings file as the configurator's screens show it, in the catalogue the
// program shows (`testi`), with the screens' own conversion and formatting routines.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zelfile/address_map.h"
#include "zelfile/settings_file.h"

namespace zelfile {

// The two ECU settings that some values need and the file does not hold: the ignition type
// (setting 4) for engine speeds, the TPS type (setting 3) for TPS voltages. `given` tells
// whether the user chose the code or the default stands in for it.
struct OutsideSetting {
  std::uint8_t code = 0;
  bool given = false;
};
struct Assumptions {
  OutsideSetting ignition;  // 0: four cylinders
  OutsideSetting tps;       // 0: linear 0-5 V
};

// What a value depends on beyond the file.
enum class Depends { nothing, ignition, tps };

struct Entry {
  std::uint8_t address = 0;
  std::uint8_t raw = 0;
  const AddressUse* use = nullptr;
  // The text the rows show; nothing for a byte that no screen shows.
  std::optional<std::string> value;
  Depends depends = Depends::nothing;
};

Depends depends_on(Kind kind);

// The entry of `address` in `file`.
Entry describe(const SettingsFile& file, std::uint8_t address, const Assumptions& assumptions);
// Every address of the file, in address order.
std::vector<Entry> describe_all(const SettingsFile& file, const Assumptions& assumptions);

// The addresses whose bytes differ between `a` and `b`, in address order, each as both files
// show it.
struct Difference {
  Entry a, b;
};
std::vector<Difference> differences(const SettingsFile& a, const SettingsFile& b,
                                    const Assumptions& assumptions);

// The setting an assumption stands for, and the text of its code, in `testi`: the ignition
// type's row name and option (as on the vehicle table), likewise the TPS type's.
const char* setting_name(Depends depends);
const char* option_text(Depends depends, std::uint8_t code);
inline constexpr std::uint8_t kLastTypeCode = 5;  // both types have the codes 0..5

}  // namespace zelfile
