#pragma once
// The request/reply link with the ECU. Every transaction sends one request and reads one
// reply, repeating until it succeeds, more than 20 waits have timed out (the time-out screen
// is then shown) or a key is pressed (the key is left for the caller). 0 success, 1 failure.
#include <cstdint>

// Data byte of the last successful setting or data read.
extern std::uint8_t recived_byte;
// Timed-out waits of the transaction under way, and whether its last wait saw a key.
extern std::int16_t num_timeout;
extern std::int16_t pressed;
// The build's customer code until the connection; then the code the ECU gave.
extern std::uint8_t cliente;
// Puts the globals above back to their start values.
void AzzeraProtocollo();

// A request loop gives up after more than this many timed-out waits.
constexpr std::int16_t MAX_TIMEOUT = 20;
// The pause after a timed-out wait or a wrong status byte, before asking again.
constexpr unsigned PAUSA_DOPO_ERRORE_MS = 100;

// The build's customer code and the universal code every build accepts.
std::uint8_t CodiceCliente();
std::uint8_t CodiceUniversale();

// Waits for `n_caratteri` reply bytes. 0 when they are there and no key is waiting; 1 when
// the wait timed out (num_timeout counts it) or a key is waiting (pressed is 1).
std::int16_t AspettaCaratteri(std::int16_t n_caratteri);

std::int16_t ValoreSettaggio(std::uint8_t numero_settaggio);
std::int16_t MandaValoreSettaggio(std::uint8_t option_value, std::uint8_t numero_settaggio);
std::int16_t RiceviDato(std::uint8_t address);
std::int16_t SendDato(std::uint8_t value, std::uint8_t address);
std::int16_t MandaComandoGenerale(std::uint8_t comando, std::uint8_t si_dato, std::uint8_t value,
                                  std::uint8_t due_byte);

// Identifies the ECU by its customer code. A refused answer, or an ECU that stays silent,
// shows the connection error and ends the program with status 1. A key pressed meanwhile
// leaves the ECU unidentified and the key waiting for the main menu.
void Connessione();
// Sends the disconnection request and waits for its acknowledgement; shows nothing.
void Disconnessione();
void TimeOutScreen();
