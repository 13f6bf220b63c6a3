#pragma once
// Conversions of the ECU's bytes into volts, engine speed, steps and times, and their value
// texts (stampa_valori.h prints them on the screen).
#include <cstddef>
#include <cstdint>

// Voltage of an analogue byte: digitale x 5 / 256 V, exact in single precision.
float ConversioneDigitaleAnalogica(std::uint8_t digitale);

// Sensors whose voltage runs backwards: the byte of a TPS type that falls as the throttle
// opens, or of a lambda-sensor type that falls as the mixture grows rich, is shown as 255
// minus the byte.
bool TpsInvertito(std::uint8_t tipo_tps);
bool SondaInvertita(std::uint8_t tipo_sonda);
// 255 minus `digitale`: the reading of a sensor that runs backwards.
std::uint8_t Invertito(std::uint8_t digitale);

// A throttle-position count between the form shown (0..255 for 0..5 V) and the byte the
// ECU holds, by the TPS type (setting 3) and the mono-Bosch hysteresis (data 193): the
// types that run backwards hold 255 minus the count; MONOBOSCH holds the count less the
// hysteresis (0 when the count is not above it), and adds it back, modulo 256, for display.
std::uint8_t TpsVersoEcu(std::uint8_t conteggio, std::uint8_t tipo_tps, std::uint8_t isteresi);
std::uint8_t TpsDaEcu(std::uint8_t byte, std::uint8_t tipo_tps, std::uint8_t isteresi);

// The constant K of ignition type `n_cil` (setting 4): an engine-speed byte is
// K / rpm x 3.9. 24000 for five cylinders, 20000 for six, 15000 for eight, 30000 for four
// cylinders, both coil types and any other code.
unsigned NumeratoreGiri(std::uint8_t n_cil);

// Engine speed in rpm from the ECU's period byte and the ignition type (setting 4),
// always a multiple of 100; 0 when the byte says the engine is stopped.
std::uint16_t ConversioneGiri(std::uint8_t digitale, std::uint8_t n_cil);

// The value texts of the screens, each written into `testo` (room for `dimensione`
// characters, terminating zero included; LUNGHEZZA_VALORE holds any of them), so that a
// value reads the same wherever it is shown.
inline constexpr std::size_t LUNGHEZZA_VALORE = 48;

// Voltage of `value` with two significant digits, then " V"; NumeroAnalogico writes the
// number alone.
void TestoAnalogico(char* testo, std::size_t dimensione, std::uint8_t value);
void NumeroAnalogico(char* testo, std::size_t dimensione, std::uint8_t value);

// Actuator position in steps; with `segno` non-zero the byte holds 128 plus the magnitude
// and the position reads negative.
void TestoPosizione(char* testo, std::size_t dimensione, std::uint8_t value, std::uint8_t segno);

// `value` in decimal, then the millisecond unit.
void TestoMilli(char* testo, std::size_t dimensione, std::uint8_t value);

// `value` x `base_ms` milliseconds as seconds with two significant digits, then the
// second unit.
void TestoTempo(char* testo, std::size_t dimensione, std::uint8_t value, std::uint8_t base_ms);

// The engine speed of a period byte and an ignition type (ConversioneGiri) in decimal,
// then the rpm unit.
void TestoGiri(char* testo, std::size_t dimensione, std::uint8_t digitale, std::uint8_t n_cil);

// Room for any number FormattaNumero writes for the values the screens show (a few
// thousand at most), with its terminating zero.
inline constexpr std::size_t LUNGHEZZA_NUMERO = 32;

// Writes `valore` into `testo` (room for `dimensione` characters, terminating zero
// included) in the general number style: rounded to at most `cifre` significant digits
// (exact binary ties go to the even digit), always in fixed notation, never with an
// exponent, trailing zeros and a trailing decimal point dropped. A text that does not fit
// is cut short, still zero-terminated. `cifre` below 1 counts as 1.
void FormattaNumero(char* testo, std::size_t dimensione, double valore, int cifre);
