#include "configurator/protocollo.h"

#include <span>

#include "configurator/impostazioni_build.h"
#include "configurator/schermo.h"
#include "cost.h"
#include "messages/catalogo.h"
#include "platform/console.h"
#include "platform/program.h"
#include "platform/timing.h"
#include "seriale.h"

std::uint8_t recived_byte = 0;
std::int16_t num_timeout = 0;
std::int16_t pressed = 0;
std::uint8_t cliente = impostazioni_build::cliente;

namespace {

void ScartaRicevuti() {
  std::uint8_t scarto = 0;
  while (NumCarR() > 0) ReciveCar(&scarto);
}

// Queues the request bytes and their checksum; the running checksum is then clear for the reply.
void MandaRichiesta(std::span<const std::uint8_t> richiesta) {
  AzzeraCheckSum();
  for (std::uint8_t byte : richiesta) TrasmCar(byte);
  TrasmCar(CheckSum());
  AzzeraCheckSum();
}

std::uint8_t PrendiByte() {
  std::uint8_t byte = 0;
  ReciveCar(&byte);
  return byte;
}

enum class Risposta { Conferma, Dato };

// One attempt: the request, then its reply. True when the reply is whole and right.
bool Tentativo(std::span<const std::uint8_t> richiesta, Risposta attesa) {
  ScartaRicevuti();
  MandaRichiesta(richiesta);
  if (AspettaCaratteri(2) != 0) {
    delay(PAUSA_DOPO_ERRORE_MS);
    return false;
  }
  std::uint8_t stato = PrendiByte();
  if (stato == STATO_OCCUPATO) return false;  // busy: asked again at once
  if (stato != STATO_OK) {
    delay(PAUSA_DOPO_ERRORE_MS);
    return false;
  }
  if (attesa == Risposta::Conferma) return PrendiByte() == STATO_OK;
  // The value is kept as soon as it arrives, before its checksum is known.
  recived_byte = PrendiByte();
  if (AspettaCaratteri(1) != 0) return false;
  std::uint8_t atteso = CheckSum();
  return PrendiByte() == atteso;
}

// The loop every transaction runs: repeated until it succeeds, more than MAX_TIMEOUT waits
// have timed out, or a wait saw a key.
std::int16_t Transazione(std::span<const std::uint8_t> richiesta, Risposta attesa) {
  num_timeout = 0;
  bool riuscita = false;
  do {
    riuscita = Tentativo(richiesta, attesa);
  } while (!riuscita && num_timeout <= MAX_TIMEOUT && pressed == 0);
  if (pressed == 1) return 1;
  if (num_timeout > MAX_TIMEOUT) {
    TimeOutScreen();
    return 1;
  }
  return 0;
}

bool CodiceAccettato(std::uint8_t primo_byte, std::uint8_t ti_conosco) {
  return ti_conosco == primo_byte &&
         (ti_conosco == cliente || ti_conosco == impostazioni_build::cliente_universale);
}

}  // namespace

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
    if (kbhit()) break;
    delay(1);
  }
  if (kbhit()) {
    pressed = 1;
    return 1;
  }
  if (conto_alla_rovescia != 0) return 0;
  ++num_timeout;
  return 1;
}

std::int16_t ValoreSettaggio(std::uint8_t numero_settaggio) {
  const std::uint8_t richiesta[] = {OP_LEGGI_SETTAGGIO, numero_settaggio};
  return Transazione(richiesta, Risposta::Dato);
}

std::int16_t MandaValoreSettaggio(std::uint8_t option_value, std::uint8_t numero_settaggio) {
  const std::uint8_t richiesta[] = {OP_SCRIVI_SETTAGGIO, numero_settaggio, option_value};
  return Transazione(richiesta, Risposta::Conferma);
}

std::int16_t RiceviDato(std::uint8_t address) {
  const std::uint8_t richiesta[] = {OP_LEGGI_DATO, address};
  return Transazione(richiesta, Risposta::Dato);
}

std::int16_t SendDato(std::uint8_t value, std::uint8_t address) {
  const std::uint8_t richiesta[] = {OP_SCRIVI_DATO, address, value};
  return Transazione(richiesta, Risposta::Conferma);
}

std::int16_t MandaComandoGenerale(std::uint8_t comando, std::uint8_t si_dato, std::uint8_t value,
                                  std::uint8_t due_byte) {
  std::uint8_t richiesta[3] = {comando};
  std::size_t lunghezza = 1;
  if (due_byte != 0) richiesta[lunghezza++] = 0;
  if (si_dato != 0) richiesta[lunghezza++] = value;
  return Transazione(std::span(richiesta, lunghezza), Risposta::Conferma);
}

void Connessione() {
  const std::uint8_t richiesta[] = {OP_IDENTIFICAZIONE};
  num_timeout = 0;
  bool identificata = false;
  do {
    ScartaRicevuti();
    MandaRichiesta(richiesta);
    if (AspettaCaratteri(2) != 0) continue;
    std::uint8_t primo_byte = PrendiByte();
    if (primo_byte == STATO_OCCUPATO) continue;
    std::uint8_t ti_conosco = PrendiByte();
    if (!CodiceAccettato(primo_byte, ti_conosco)) {
      MessaggioErrore(testi->errore_connessione);
      Disconnessione();
      platform::end_program(1);
    }
    cliente = ti_conosco;
    identificata = true;
  } while (!identificata && num_timeout <= MAX_TIMEOUT && pressed == 0);
  if (num_timeout > MAX_TIMEOUT) {
    MessaggioErrore(testi->errore_connessione);
    platform::end_program(1);
  }
}

void Disconnessione() {
  const std::uint8_t richiesta[] = {OP_DISCONNESSIONE};
  num_timeout = 0;
  bool confermata = false;
  do {
    ScartaRicevuti();
    MandaRichiesta(richiesta);
    if (AspettaCaratteri(2) != 0) continue;
    std::uint8_t primo = PrendiByte();
    if (primo == STATO_OCCUPATO) continue;
    confermata = primo == STATO_OK && PrendiByte() == STATO_OK;
  } while (!confermata && num_timeout <= MAX_TIMEOUT && pressed == 0);
}

void TimeOutScreen() { MessaggioErrore(testi->errore_timeout); }

void AzzeraProtocollo() {
  recived_byte = 0;
  num_timeout = 0;
  pressed = 0;
  cliente = impostazioni_build::cliente;
}
