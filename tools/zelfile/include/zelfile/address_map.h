#pragma once
// Which configurator row each byte of a settings file belongs to, and how that row shows the
// byte. The file holds the ECU's data addresses 162 to 220; settings (read by number) are
// not in it.
#include <cstdint>
#include <span>

namespace zelfile {

// The screens that show the file's bytes: the vehicle table, the four tables of the software
// configuration, and the square-wave emulation.
enum class Screen { vehicle, idle, cruise, power, other, wave };

struct Row {
  Screen screen;
  int line;  // from 0, as the table or the wave's questions count them
};

// How a row turns the byte into the text it shows.
enum class Kind {
  raw,                  // no screen shows the byte; the rows named are the ones that write it
  volts,                // an analogue byte as volts
  tps_volts,            // a TPS byte as volts, by the TPS type and the mono-Bosch hysteresis
  milliseconds,         // a byte of milliseconds
  steps,                // an actuator position in steps
  signed_position,      // a position in sign-and-magnitude form
  switchable_position,  // the same, with 127 for off
  engine_speed,         // a period byte as rpm, by the ignition type
  overlap_time,         // units of 4 ms as seconds
  lean_test_wait,       // units of 20 ms as seconds
  sensor_delay,         // units of 5 s as seconds
  deceleration_margin,  // 1..6, the margin options
  wave_level,           // 20 ms steps of the square wave as seconds
  wave_disconnected,    // one half of the disconnected-sensor time (H at 173, L at 171)
  wave_count,           // the number of waves before the disconnected-sensor phase
};

struct AddressUse {
  std::uint8_t address;
  Kind kind;
  Row rows[2];
  int row_count;
  std::span<const Row> row_list() const { return {rows, static_cast<std::size_t>(row_count)}; }
};

inline constexpr std::uint8_t kFirstAddress = 162;
inline constexpr std::uint8_t kLastAddress = 220;

// The use of `address` (kFirstAddress .. kLastAddress).
const AddressUse& address_use(std::uint8_t address);

// The screen's title and the row's name in the catalogue the program shows (`testi`).
const char* screen_title(Screen screen);
const char* row_name(Row row);

}  // namespace zelfile
