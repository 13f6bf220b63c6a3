/*
 * Tells how each byte of a settings file is to be read and which rows of the configurator's
 * screens it belongs to. The table is built at compile time with one entry per address, in address
 * order, so address_use needs just a range check and a subtraction to find an entry. A row in an
 * entry is a screen and a line number; screen_title and row_name turn these into text through
 * testi, which they read at each call.
 */
#include "zelfile/address_map.h"

#include <array>
#include <stdexcept>

#include "cost.h"
#include "messages/catalogo.h"

namespace zelfile {

namespace {

using enum Kind;
using enum Screen;

// A byte that no row stands for: being raw it gets no text from value_text, and the count of 0
// says that the row array holds nothing.
constexpr AddressUse none(std::uint8_t address) { return {address, raw, {}, 0}; }
// The second slot is there just to complete the array; the count of 1, not the slot's content,
// tells that it is unused.
constexpr AddressUse one(std::uint8_t address, Kind kind, Row row) { return {address, kind, {row, {}}, 1}; }
constexpr AddressUse two(std::uint8_t address, Kind kind, Row a, Row b) { return {address, kind, {a, b}, 2}; }

// In address order. The rows are those of the configurator's tables (vehicle lines 0..17,
// idle 0..8, cruise 0..7, power 0..12, other 0..6) and the four questions of the square
// wave.
constexpr std::array<AddressUse, kLastAddress - kFirstAddress + 1> kMap = {{
    none(162),
    none(163),
    none(164),
    none(165),
    one(DATO_TPS_AFFONDATA, tps_volts, {vehicle, 10}),
    one(DATO_POSIZIONE_AFFONDATA, steps, {vehicle, 9}),
    one(DATO_DEFAULT, steps, {vehicle, 14}),
    one(DATO_ONDA_ALTO, wave_level, {wave, 0}),
    one(DATO_ONDA_BASSO, wave_level, {wave, 1}),
    one(DATO_ONDA_SCONNESSA_L, wave_disconnected, {wave, 2}),
    one(DATO_ONDA_NUMERO, wave_count, {wave, 3}),
    one(DATO_ONDA_SCONNESSA_H, wave_disconnected, {wave, 2}),
    one(DATO_TEMPO_INGRASSARE_MINIMO, milliseconds, {idle, 1}),
    one(DATO_TEMPO_SMAGRIRE_MINIMO, milliseconds, {idle, 2}),
    none(176),
    one(DATO_TEMPO_INGRASSARE_CROCIERA, milliseconds, {cruise, 1}),
    one(DATO_TEMPO_SMAGRIRE_CROCIERA, milliseconds, {cruise, 2}),
    one(DATO_TEMPO_INGRASSARE_POTENZA, milliseconds, {power, 8}),
    one(DATO_TEMPO_SMAGRIRE_POTENZA, milliseconds, {power, 9}),
    one(DATO_TEMPO_SMAGRIRE_SGOLFA, milliseconds, {power, 10}),
    one(DATO_POSIZIONE_ENTRATA_MINIMO, switchable_position, {idle, 5}),
    one(DATO_POSIZIONE_USCITA_MINIMO, switchable_position, {cruise, 7}),
    one(DATO_APERTURA_OLTRE_MINIMO, steps, {idle, 3}),
    one(DATO_PASSI_OLTRE_FUORI_MINIMO, steps, {other, 1}),
    one(DATO_PASSI_SOTTO_ECONOMICA, steps, {other, 2}),
    one(DATO_APERTURA_SOTTO_MINIMO, steps, {idle, 4}),
    one(DATO_APERTURA_OLTRE_CROCIERA, steps, {cruise, 5}),
    one(DATO_APERTURA_SOTTO_CROCIERA, steps, {cruise, 6}),
    none(190),
    none(191),
    one(DATO_MARGINE_DECELERATA, deceleration_margin, {other, 4}),
    one(DATO_MINIMO_MONOBOSCH, volts, {idle, 8}),
    two(DATO_ISTERESI_MINIMO_TPS, volts, {vehicle, 16}, {idle, 7}),
    // Raised with the hysteresis above whenever that grows; never shown.
    two(DATO_ISTERESI_USCITA_MINIMO, raw, {vehicle, 16}, {idle, 7}),
    one(DATO_TPS_FASCIA_APPRENDIMENTO, tps_volts, {other, 5}),
    // The threshold the ECU uses, shown while no fixed threshold is set.
    one(DATO_SOGLIA_POTENZA, tps_volts, {power, 6}),
    // The larger lambda reference plus 2, written with either reference; never shown.
    two(DATO_LIMITE_RIFERIMENTI, raw, {idle, 0}, {cruise, 0}),
    one(DATO_RIFERIMENTO_MINIMO, volts, {idle, 0}),
    one(DATO_RIFERIMENTO_CROCIERA, volts, {cruise, 0}),
    one(DATO_COPIA_RIFERIMENTO_CROCIERA, raw, {cruise, 0}),
    one(DATO_RIFERIMENTO_POTENZA, volts, {power, 1}),
    none(203),
    one(DATO_GIRI_CUT_OFF, engine_speed, {vehicle, 12}),
    one(DATO_RITARDO_SONDA, sensor_delay, {vehicle, 6}),
    one(DATO_POSIZIONE_CUT_OFF, steps, {vehicle, 13}),
    one(DATO_MASSIMA_APERTURA, steps, {vehicle, 7}),
    one(DATO_MINIMA_APERTURA, steps, {vehicle, 8}),
    one(DATO_RITARDO_PRIMO_GRASSO, milliseconds, {cruise, 4}),
    one(DATO_PASSI_PRIMO_MAGRO, steps, {cruise, 3}),
    one(DATO_PASSI_TEST_MAGRO, steps, {power, 4}),
    one(DATO_ATTESA_TEST_MAGRO, lean_test_wait, {power, 3}),
    one(DATO_GIRI_POTENZA, engine_speed, {power, 7}),
    one(DATO_PASSI_PRIMO_MAGRO_POTENZA, steps, {power, 2}),
    none(215),
    one(DATO_SOVRAPPOSIZIONE, overlap_time, {vehicle, 2}),
    none(217),
    none(218),
    one(DATO_POSIZIONE_SONDA_FREDDA, signed_position, {other, 6}),
    none(220),
}};

// Entry i must carry address kFirstAddress + i, so entry 4 must be 166. The lookup in address_use
// relies on this: an entry moved, or a DATO_ constant given another value, then stops the build
// instead of pairing bytes with the wrong rows.
constexpr bool in_address_order() {
  for (std::size_t i = 0; i < kMap.size(); ++i)
    if (kMap[i].address != kFirstAddress + i) return false;
  return true;
}
static_assert(in_address_order(), "one entry per address, in address order");

}  // namespace

// The reference points into the static table and stays valid for the whole run. The range check
// has to come before the subtraction, since address 161 would give an index before the first
// entry.
const AddressUse& address_use(std::uint8_t address) {
  if (address < kFirstAddress || address > kLastAddress)
    throw std::out_of_range("address " + std::to_string(address) + " is not in a settings file");
  // Address 220 gives 220 - 162 = 58, the last of the 59 entries.
  return kMap[address - kFirstAddress];
}

const char* screen_title(Screen screen) {
  switch (screen) {
    case vehicle:
      return testi->titolo_vettura;
    case idle:
      return testi->software.titolo_minimo;
    case cruise:
      return testi->software.titolo_crociera;
    case power:
      return testi->software.titolo_potenza;
    case other:
      return testi->software.titolo_altre;
    case wave:
      return testi->titolo_onda;
  }
  // Reached when the value matches none of the cases; running off the end of a function that
  // returns a value would be undefined behaviour.
  return comuni.vuoto;
}

// The line number indexes the screen's menu array with no range check, so a Row has to come from
// kMap or keep to the line ranges noted there. For example {power, 6}, the row of
// DATO_SOGLIA_POTENZA, gives menu_sbananata[6].
const char* row_name(Row row) {
  const auto k = static_cast<std::size_t>(row.line);
  switch (row.screen) {
    case vehicle:
      return testi->menu_vettura[k];
    case idle:
      return testi->software.menu_minimo[k];
    case cruise:
      return testi->software.menu_fuori_minimo[k];
    case power:
      return testi->software.menu_sbananata[k];
    case other:
      return testi->software.menu_altre_configurazioni[k];
    case wave:
      return testi->domande_onda[k];
  }
  return comuni.vuoto;
}

}  // namespace zelfile
