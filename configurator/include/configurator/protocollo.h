#pragma once
// The request/reply link with the ECU. Every transaction sends one request and reads one
// reply, repeating until it succeeds, more than 20 waits have timed out (the time-out screen
// is then shown) or a key is pressed (the key is left for the caller). 0 success, 1 failure.
#include <cstdint>
#include <span>

// Data byte of the last successful setting or data read.
extern std::uint8_t recived_byte;
// Timed-out waits of the transaction under way, and whether its last wait saw a key.
extern std::int16_t num_timeout;
extern std::int16_t pressed;
// The build's customer code until the connection; then the code the ECU gave.
extern std::uint8_t cliente;
// While non-zero, a waiting key does not end a transaction: it stays in the keyboard buffer
// for the screen that reads keys next. Set around writes that must go in whole once begun.
extern std::int16_t tasti_ignorati;
// While non-zero, a transaction that times out returns 1 without the time-out screen: the
// failure it follows has been shown already, and one screen tells of the whole failure.
extern std::int16_t timeout_senza_schermo;
// Puts the globals above back to their start values.
void AzzeraProtocollo();

// A request loop gives up after more than this many timed-out waits.
constexpr std::int16_t MAX_TIMEOUT = 20;
// The pause after a timed-out wait or a wrong status byte, before asking again.
constexpr unsigned PAUSA_DOPO_ERRORE_MS = 100;

// The build's customer code and the universal code every build accepts.
std::uint8_t CodiceCliente();
std::uint8_t CodiceUniversale();

// Takes the oldest received byte; the caller has made sure that one is waiting.
std::uint8_t PrendiByte();

// Waits for `n_caratteri` reply bytes. 0 when they are there and no key is waiting; 1 when
// the wait timed out (num_timeout counts it) or a key is waiting (pressed is 1; never while
// tasti_ignorati is set).
std::int16_t AspettaCaratteri(std::int16_t n_caratteri);

// The request loop every exchange with the ECU runs: stale bytes discarded, the request and
// its checksum queued, a wait for the first two reply bytes; a busy reply (124) is asked
// again at once; the rest of the reply goes to `leggi`. Repeated until `leggi` says the
// exchange is complete, more than MAX_TIMEOUT waits have timed out or a wait saw a key.
// The exchanges differ only in the rules below.
struct RegoleScambio {
  // A wait for the first two bytes that failed (timed out, or saw a key) is followed by a
  // pause of PAUSA_DOPO_ERRORE_MS.
  bool pausa_dopo_attesa = false;
  // The reply opens with the status byte 130: any other byte than 124 is followed by a
  // pause of PAUSA_DOPO_ERRORE_MS and the request is asked again. Without it, the first
  // byte goes to `leggi` as it is.
  bool stato_in_testa = false;
  // The loop also ends when a key is waiting before the next request.
  bool fine_su_tasto = false;
};
// Reads the rest of a reply, given its first byte, once two bytes have arrived. True when
// the exchange is complete; false asks again at once.
using LeggiRisposta = bool (*)(std::uint8_t primo_byte);
enum class FineScambio { Completo, Tasto, TimeOut };
// Sets num_timeout to 0, then runs the loop. Shows nothing itself.
FineScambio Scambio(std::span<const std::uint8_t> richiesta, RegoleScambio regole, LeggiRisposta leggi);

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
