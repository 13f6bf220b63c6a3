/*
 * Turns the bytes of a settings file into entries for display: the address, the raw byte, its use
 * from the address map and, for kinds that have one, a text from the configurator's formatters.
 * One address is described at a time, and both the full list and the comparison of two files are
 * built on that. Texts that rest on the ignition or TPS type use the assumed type and are marked
 * as such.
 */
#include "zelfile/entries.h"

#include "configurator/conversioni.h"
#include "configurator/testi_valori.h"
#include "cost.h"
#include "messages/catalogo.h"

namespace zelfile {

namespace {

// Where the vehicle table shows the two types.
constexpr int kIgnitionLine = 0;
constexpr int kTpsLine = 3;

std::optional<std::string> value_text(Kind kind, const SettingsFile& file, std::uint8_t address,
                                      const Assumptions& assumptions) {
  const std::uint8_t b = file.at(address);
  char text[LUNGHEZZA_VALORE];
  switch (kind) {
    case Kind::raw:
      return std::nullopt;
    case Kind::volts:
      TestoAnalogico(text, sizeof text, b);
      break;
    case Kind::tps_volts:
      // TpsDaEcu needs the assumed TPS type and a second byte of the file, so the byte at this
      // address is not enough by itself.
      TestoAnalogico(text, sizeof text, TpsDaEcu(b, assumptions.tps.code, file.at(DATO_MINIMO_MONOBOSCH)));
      break;
    case Kind::milliseconds:
      TestoMilli(text, sizeof text, b);
      break;
    case Kind::steps:
      TestoPosizione(text, sizeof text, b, 0);
      break;
    case Kind::signed_position:
      TestoPosizioneConSegno(text, sizeof text, b);
      break;
    case Kind::switchable_position:
      TestoPosizioneDisinseribile(text, sizeof text, b);
      break;
    case Kind::engine_speed:
      TestoGiri(text, sizeof text, b, assumptions.ignition.code);
      break;
    case Kind::overlap_time:
      TestoTempo(text, sizeof text, b, BASE_SOVRAPPOSIZIONE_MS);
      break;
    case Kind::lean_test_wait:
      TestoTempo(text, sizeof text, b, BASE_ATTESA_POTENZA_MS);
      break;
    case Kind::sensor_delay:
      TestoRitardoSonda(text, sizeof text, b);
      break;
    case Kind::deceleration_margin:
      return TestoMargineDecelerata(b);
    case Kind::wave_level:
      TestoLivelloOnda(text, sizeof text, b);
      break;
    case Kind::wave_disconnected:
    case Kind::wave_count: {
      // Without periods of disconnected sensor there is no such phase, and the wave's
      // summary leaves both of its lines out.
      const std::uint8_t h = file.at(DATO_ONDA_SCONNESSA_H);
      if (h == 0) return comuni.non_attivo.s;
      // The count is formatted from this address's own byte, the other text from the H and L bytes
      // at their fixed addresses, so that one reads the same whichever address is described.
      if (kind == Kind::wave_count)
        TestoNumeroOnde(text, sizeof text, b);
      else
        TestoSconnessa(text, sizeof text, h, file.at(DATO_ONDA_SCONNESSA_L));
      break;
    }
  }
  return text;
}

}  // namespace

// Must stay in step with value_text: a kind that reads the assumptions there needs its case here,
// or the default reports that it depends on nothing.
Depends depends_on(Kind kind) {
  switch (kind) {
    case Kind::engine_speed:
      return Depends::ignition;
    case Kind::tps_volts:
      return Depends::tps;
    default:
      return Depends::nothing;
  }
}

Entry describe(const SettingsFile& file, std::uint8_t address, const Assumptions& assumptions) {
  const AddressUse& use = address_use(address);
  return {address, file.at(address), &use, value_text(use.kind, file, address, assumptions),
          depends_on(use.kind)};
}

std::vector<Entry> describe_all(const SettingsFile& file, const Assumptions& assumptions) {
  std::vector<Entry> entries;
  // Both ends count: 162 to 220 gives 59 entries, with address 162 at index 0.
  for (unsigned a = kFirstAddress; a <= kLastAddress; ++a)
    entries.push_back(describe(file, static_cast<std::uint8_t>(a), assumptions));
  return entries;
}

// Raw bytes are compared, not texts. A changed DATO_ONDA_SCONNESSA_H is listed at its own address,
// though it can also change the text of the wave count.
std::vector<Difference> differences(const SettingsFile& a, const SettingsFile& b,
                                    const Assumptions& assumptions) {
  std::vector<Difference> list;
  for (unsigned address = kFirstAddress; address <= kLastAddress; ++address) {
    const auto at = static_cast<std::uint8_t>(address);
    if (a.at(at) != b.at(at)) list.push_back({describe(a, at, assumptions), describe(b, at, assumptions)});
  }
  return list;
}

// Depends::nothing also lands in the TPS branch, so call this and option_text only for an entry
// that depends on a type.
const char* setting_name(Depends depends) {
  return depends == Depends::ignition ? testi->menu_vettura[kIgnitionLine] : testi->menu_vettura[kTpsLine];
}

const char* option_text(Depends depends, std::uint8_t code) {
  return depends == Depends::ignition ? TestoOpzione(testi->scelte_accensione, code)
                                      : TestoOpzione(testi->scelte_tps, code);
}

}  // namespace zelfile
