#pragma once
// The live-value view: engine speed, lambda and TPS voltages, the learnt minimum TPS and
// the actuator's position and default position, refreshed as fast as the ECU answers,
// with two bar indicators when the ECU gave the build's own customer code.
#include <cstddef>
#include <cstdint>

// Entries 0..7: the values of the last live frame (speed, lambda, TPS, minimum TPS,
// actuator position, default position, lambda and TPS indicator states); 8, 9: the
// indicator states last drawn; 10: ignition type, 12: TPS type and 23: the mono-Bosch
// minimum TPS, read when the view opens.
inline constexpr std::size_t DIMENSIONE_BUFFER_VIVO = 40;
extern std::uint8_t buffer_dati_v[DIMENSIONE_BUFFER_VIVO];
// Entries 0..5: the values last drawn, so that only changed values are redrawn.
extern std::uint8_t buffer_dati_old[DIMENSIONE_BUFFER_VIVO];

// 0 until the view has drawn its first frame, then 1.
extern std::uint8_t gia_dati;
// 1 when the ECU's status byte said, as the view opened, that the default position is
// not a learnt one: it is then never shown in cyan.
extern std::uint8_t pseudo_default;
// Puts the view's globals back to their start values: every buffer zeroed, no frame drawn.
void AzzeraVisualizzazione();

// Opens the view and refreshes it until a key is pressed (the key is consumed) or the
// ECU stops answering. The caller redraws its own screen afterwards.
void VisualizzazioneParametri();

// Draws one frame from buffer_dati_v after reading the lambda-sensor type; only the
// values whose byte changed since they were last drawn are written again.
void StampaValori();

// An engine speed as rpm with its unit, at the cursor.
void StampaGiri(std::uint8_t digitale, std::uint8_t n_cil);
