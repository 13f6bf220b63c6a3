#pragma once
// The interrupt-driven serial line driver: port search, line set-up, a transmit and a receive
// buffer filled and emptied by the serial interrupt, a running 8-bit checksum over the bytes
// that pass through TrasmCar and ReciveCar, and a coarse time-out in whole seconds.
//
// The buffers are linear: bytes are appended at the "count" index and consumed from the
// "last" index; when the consumer catches up, both go back to 0, so no index ever wraps.
#include <cstdint>

// Receive errors, accumulated until ResBufR.
constexpr std::int16_t ERRORE_FRAMING = 1;
constexpr std::int16_t ERRORE_OVERRUN = 2;
constexpr std::int16_t ERRORE_BUFFER_PIENO = 4;
extern std::int16_t errore_ricezione;

// Set-up, before InitPorta.
std::int16_t InitBuf(std::int16_t dimt, std::int16_t dimr);
void SetRcIntEnable();
void SetTxIntEnable();
void ResetRcIntEnable();
void ResetTxIntEnable();
std::int16_t LunghezzaDati(std::uint8_t lung);
std::int16_t SetBaudRate(std::int16_t baud);
// Searches the first and then the second port for the ECU (four passes at most) and starts
// interrupt-driven operation on the port that answered. 0 found, 1 not found.
std::int16_t InitPorta();
// The port the last search ended on: 0 for the first, 1 for the second.
std::uint8_t PortaInUso();

// Operation.
std::int16_t TrasmCar(std::uint8_t ch);
std::int16_t ReciveCar(std::uint8_t* ch);
std::int16_t NumCarT();
std::int16_t NumCarR();
void AzzeraCheckSum();
std::uint8_t CheckSum();
void InitTimeOut(std::uint8_t tempo_massimo);
std::int16_t TimeOutCheck();
void ResBufT();
void ResBufR();
void EndComunication();

// The interrupt handler InitPorta installs.
void SerialInterrupt();

// Stops interrupt-driven operation (IER cleared, the IRQs masked as before, the old vector
// back), releases the buffers and puts the driver back in its initial, unconfigured state.
// Also runs by itself at program end once InitPorta has started the driver.
void ChiudiSeriale();
