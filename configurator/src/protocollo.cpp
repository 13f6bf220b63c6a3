#include "configurator/protocollo.h"

#include <cstdio>
#include <span>

#include "configurator/impostazioni_build.h"
#include "configurator/schermo.h"
#include "cost.h"
#include "messages/catalogo.h"
#include "platform/console.h"
#include "platform/port_report.h"
#include "platform/program.h"
#include "platform/timing.h"
#include "seriale.h"

std::uint8_t recived_byte = 0;
std::int16_t num_timeout = 0;
std::int16_t pressed = 0;
std::uint8_t cliente = impostazioni_build::cliente;
std::int16_t tasti_ignorati = 0;
std::int16_t timeout_senza_schermo = 0;

namespace {

void ScartaRicevuti() {
  std::uint8_t scarto = 0;
  while (NumCarR() > 0) ReciveCar(&scarto);
}

// Queues the request bytes and their checksum and waits until the UART has taken the last of
// them. Whatever the receive buffer holds by then cannot answer the request, which the ECU
// has not yet received whole: it is the rest of an earlier reply that was still on the line
// when the buffer was emptied before the request (an attempt made at once after a spoilt
// reply, a reply the view stopped reading). It goes too, so that no attempt takes an
// earlier reply for its own: one that did would report a write as done that the ECU had
// refused as busy. The running checksum is then clear for the reply.
void MandaRichiesta(std::span<const std::uint8_t> richiesta) {
  AzzeraCheckSum();
  for (std::uint8_t byte : richiesta) TrasmCar(byte);
  TrasmCar(CheckSum());
  while (NumCarT() != 0) {
  }
  ScartaRicevuti();
  AzzeraCheckSum();
}

// Settings and data reads, writes and commands: the reply opens with the status byte, and
// a failed wait or a wrong status pauses before the request is asked again.
constexpr RegoleScambio REGOLE_TRANSAZIONE{.pausa_dopo_attesa = true, .stato_in_testa = true};
// The handshake and the disconnection ask again at once whatever went wrong; the first byte
// of the identification is the customer code, not a status byte.
constexpr RegoleScambio REGOLE_COLLEGAMENTO{};

// The second byte of a write's or a command's acknowledgement.
bool LeggiConferma(std::uint8_t) { return PrendiByte() == STATO_OK; }

// The value and the checksum of a read. The value is kept as soon as it arrives, before its
// checksum is known; a wait for the checksum that times out is followed by no pause.
bool LeggiValore(std::uint8_t) {
  recived_byte = PrendiByte();
  if (AspettaCaratteri(1) != 0) return false;
  std::uint8_t atteso = CheckSum();
  return PrendiByte() == atteso;
}

// A transaction's result: 0 when the ECU answered in full; 1 after more than MAX_TIMEOUT
// timed-out waits (once the time-out screen has been shown) or a wait that saw a key.
std::int16_t Transazione(std::span<const std::uint8_t> richiesta, LeggiRisposta leggi) {
  FineScambio fine = Scambio(richiesta, REGOLE_TRANSAZIONE, leggi);
  if (fine == FineScambio::TimeOut && timeout_senza_schermo == 0) TimeOutScreen();
  return fine == FineScambio::Completo ? 0 : 1;
}

bool CodiceAccettato(std::uint8_t primo_byte, std::uint8_t ti_conosco) {
  return ti_conosco == primo_byte &&
         (ti_conosco == cliente || ti_conosco == impostazioni_build::cliente_universale);
}

// Told after the program has ended: the port's ECU gave a customer code twice, and it is not
// one this build takes.
void SegnalaCentralinaStraniera(std::uint8_t codice) {
  char riga[160];
  std::snprintf(riga, sizeof riga, testi->centralina_straniera, PortaInUso() + 1, unsigned{codice},
                unsigned{impostazioni_build::cliente});
  platform::port_report::found(PortaInUso(), riga);
}

// The identification: the customer code twice. A code that is refused ends the program.
bool LeggiIdentificazione(std::uint8_t primo_byte) {
  std::uint8_t ti_conosco = PrendiByte();
  if (!CodiceAccettato(primo_byte, ti_conosco)) {
    if (ti_conosco == primo_byte) SegnalaCentralinaStraniera(ti_conosco);
    MessaggioErrore(testi->errore_connessione);
    Disconnessione();
    platform::end_program(1);
  }
  cliente = ti_conosco;
  return true;
}

// The disconnection is acknowledged with 130 twice.
bool LeggiConfermaDisconnessione(std::uint8_t primo_byte) {
  return primo_byte == STATO_OK && PrendiByte() == STATO_OK;
}

// A key the wait under way gives way to. The keyboard is asked also while keys are ignored:
// a pause of the wait ends early on a key that the program has not looked at.
bool TastoInAttesa() { return kbhit() != 0 && tasti_ignorati == 0; }

}  // namespace

std::uint8_t PrendiByte() {
  std::uint8_t byte = 0;
  ReciveCar(&byte);
  return byte;
}

FineScambio Scambio(std::span<const std::uint8_t> richiesta, RegoleScambio regole, LeggiRisposta leggi) {
  num_timeout = 0;
  bool completo = false;
  do {
    ScartaRicevuti();
    MandaRichiesta(richiesta);
    if (AspettaCaratteri(2) != 0) {
      if (regole.pausa_dopo_attesa) delay(PAUSA_DOPO_ERRORE_MS);
      continue;
    }
    std::uint8_t primo_byte = PrendiByte();
    if (primo_byte == STATO_OCCUPATO) continue;  // busy: asked again at once
    if (regole.stato_in_testa && primo_byte != STATO_OK) {
      delay(PAUSA_DOPO_ERRORE_MS);
      continue;
    }
    completo = leggi(primo_byte);
  } while (!completo && (!regole.fine_su_tasto || kbhit() == 0) && num_timeout <= MAX_TIMEOUT &&
           pressed == 0);
  if (completo) return FineScambio::Completo;
  if (pressed == 0 && num_timeout > MAX_TIMEOUT) return FineScambio::TimeOut;
  return FineScambio::Tasto;
}

std::uint8_t CodiceCliente() { return impostazioni_build::cliente; }
std::uint8_t CodiceUniversale() { return impostazioni_build::cliente_universale; }

std::int16_t AspettaCaratteri(std::int16_t n_caratteri) {
  pressed = 0;
  // The time the request spends on the line does not count towards the wait.
  while (NumCarT() != 0) {
  }
  int conto_alla_rovescia = 2 * n_caratteri + 25;
  for (;;) {
    if (NumCarR() >= n_caratteri) break;
    if (--conto_alla_rovescia == 0) break;
    if (TastoInAttesa()) break;
    delay(1);
  }
  if (TastoInAttesa()) {
    pressed = 1;
    return 1;
  }
  if (conto_alla_rovescia != 0) return 0;
  ++num_timeout;
  return 1;
}

std::int16_t ValoreSettaggio(std::uint8_t numero_settaggio) {
  const std::uint8_t richiesta[] = {OP_LEGGI_SETTAGGIO, numero_settaggio};
  return Transazione(richiesta, LeggiValore);
}

std::int16_t MandaValoreSettaggio(std::uint8_t option_value, std::uint8_t numero_settaggio) {
  const std::uint8_t richiesta[] = {OP_SCRIVI_SETTAGGIO, numero_settaggio, option_value};
  return Transazione(richiesta, LeggiConferma);
}

std::int16_t RiceviDato(std::uint8_t address) {
  const std::uint8_t richiesta[] = {OP_LEGGI_DATO, address};
  return Transazione(richiesta, LeggiValore);
}

std::int16_t SendDato(std::uint8_t value, std::uint8_t address) {
  const std::uint8_t richiesta[] = {OP_SCRIVI_DATO, address, value};
  return Transazione(richiesta, LeggiConferma);
}

std::int16_t MandaComandoGenerale(std::uint8_t comando, std::uint8_t si_dato, std::uint8_t value,
                                  std::uint8_t due_byte) {
  std::uint8_t richiesta[3] = {comando};
  std::size_t lunghezza = 1;
  if (due_byte != 0) richiesta[lunghezza++] = 0;
  if (si_dato != 0) richiesta[lunghezza++] = value;
  return Transazione(std::span(richiesta, lunghezza), LeggiConferma);
}

void Connessione() {
  const std::uint8_t richiesta[] = {OP_IDENTIFICAZIONE};
  if (Scambio(richiesta, REGOLE_COLLEGAMENTO, LeggiIdentificazione) == FineScambio::TimeOut) {
    MessaggioErrore(testi->errore_connessione);
    platform::end_program(1);
  }
  platform::port_report::connected();
}

void Disconnessione() {
  const std::uint8_t richiesta[] = {OP_DISCONNESSIONE};
  Scambio(richiesta, REGOLE_COLLEGAMENTO, LeggiConfermaDisconnessione);
}

void TimeOutScreen() { MessaggioErrore(testi->errore_timeout); }

void AzzeraProtocollo() {
  recived_byte = 0;
  num_timeout = 0;
  pressed = 0;
  cliente = impostazioni_build::cliente;
  tasti_ignorati = 0;
  timeout_senza_schermo = 0;
}
