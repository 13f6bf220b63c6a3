#include "seriale.h"

#include <new>

#include "cost.h"
#include "hseriale.h"
#include "platform/ports.h"
#include "platform/program.h"
#include "platform/timing.h"

std::int16_t errore_ricezione = 0;

namespace {

constexpr std::uint8_t SECONDI_SONDA = 3;
constexpr int PASSATE_MASSIME = 4;
constexpr int NUMERO_PORTE = 2;

std::uint8_t sio_setup_interrupt_enable = 0;
std::uint8_t sio_setup_formato = LCR_8N1;
std::uint8_t baud_setup = DIVISORE_2400;
std::uint8_t porta = 0;
std::uint16_t COM = COM1_BASE;
std::int16_t dim_bt = 0, dim_br = 0;
std::uint8_t* btrasm_start = nullptr;
std::uint8_t* bric_start = nullptr;
std::int16_t trasm_count = 0, trasm_last = 0;
std::int16_t ric_count = 0, ric_last = 0;
std::uint8_t checksum = 0;
std::int64_t istante_iniziale = 0, istante_corrente = 0;
std::uint8_t time_finito = 0;

// What InitPorta changed on the machine, so that it can be undone at the end.
bool in_funzione = false;
int vettore_installato = 0;
InterruptHandler vettore_precedente = nullptr;
std::uint8_t maschera_precedente = 0;
int id_pulizia = 0;

void leggi_e_ignora(std::uint16_t port) { static_cast<void>(inportb(port)); }

bool sonda(std::uint8_t indice) {
  porta = indice;
  COM = indice == 0 ? COM1_BASE : COM2_BASE;
  outportb(COM + UART_IER, IER_NESSUNO);
  outportb(COM + UART_LCR, static_cast<std::uint8_t>(sio_setup_formato | LCR_DLAB));
  outportb(COM + UART_DLL, baud_setup);
  outportb(COM + UART_DLM, 0);
  outportb(COM + UART_LCR, sio_setup_formato);
  outportb(COM + UART_MCR, MCR_DTR | MCR_RTS | MCR_OUT1 | MCR_OUT2);
  // The ECU's probe request is its opcode sent twice; the ECU acknowledges it with one byte.
  outportb(COM + UART_THR, OP_SONDA_PORTA);
  while ((inportb(COM + UART_LSR) & LSR_THR_VUOTO) == 0) {
  }
  outportb(COM + UART_THR, OP_SONDA_PORTA);
  leggi_e_ignora(COM + UART_RBR);  // a byte left over from before the probe
  InitTimeOut(SECONDI_SONDA);
  while (!TimeOutCheck() && (inportb(COM + UART_LSR) & LSR_DATO_PRONTO) == 0) {
  }
  std::uint8_t risposta = inportb(COM + UART_RBR);
  return !TimeOutCheck() && risposta == STATO_OK;
}

void avvia_interruzioni() {
  outportb(COM + UART_IER, sio_setup_interrupt_enable);
  leggi_e_ignora(COM + UART_RBR);
  leggi_e_ignora(COM + UART_IER);
  leggi_e_ignora(COM + UART_IIR);
  leggi_e_ignora(COM + UART_LSR);
  vettore_installato = porta == 0 ? COM1_VETTORE : COM2_VETTORE;
  vettore_precedente = getvect(vettore_installato);
  setvect(vettore_installato, SerialInterrupt);
  // Both IRQs are unmasked, whichever port answered.
  std::uint8_t maschera = inportb(PIC_MASCHERA);
  maschera_precedente = maschera;
  outportb(PIC_MASCHERA, static_cast<std::uint8_t>(maschera & ~(PIC_MASCHERA_IRQ3 | PIC_MASCHERA_IRQ4)));
  outportb(PIC_COMANDO, PIC_EOI);
  in_funzione = true;
  if (id_pulizia == 0) {
    id_pulizia = platform::add_cleanup([] {
      id_pulizia = 0;
      ChiudiSeriale();
    });
  }
}

// No serial interrupt may reach a program that has ended: the UART stops interrupting, the
// two IRQs are masked as they were before the search, and the previous handler is back.
void ferma_interruzioni() {
  if (!in_funzione) return;
  disable();
  outportb(COM + UART_IER, IER_NESSUNO);
  std::uint8_t maschera = inportb(PIC_MASCHERA);
  std::uint8_t mascherate = maschera_precedente & (PIC_MASCHERA_IRQ3 | PIC_MASCHERA_IRQ4);
  outportb(PIC_MASCHERA, static_cast<std::uint8_t>(maschera | mascherate));
  setvect(vettore_installato, vettore_precedente);
  in_funzione = false;
  enable();
}

}  // namespace

namespace {
// A buffer of `dimensione` bytes, or none when the size holds no byte or the memory is not
// there (a size that is not positive is refused like a failed allocation).
std::uint8_t* NuovoBuffer(std::int16_t dimensione) {
  if (dimensione <= 0) return nullptr;
  return new (std::nothrow) std::uint8_t[static_cast<std::size_t>(dimensione)];
}
}  // namespace

std::int16_t InitBuf(std::int16_t dimt, std::int16_t dimr) {
  EndComunication();
  // A size is recorded only with its buffer, so that after a failure the driver refuses
  // bytes to send and flags received ones as lost instead of storing them nowhere.
  btrasm_start = NuovoBuffer(dimt);
  if (btrasm_start == nullptr) return 1;
  dim_bt = dimt;
  bric_start = NuovoBuffer(dimr);
  if (bric_start == nullptr) return 1;
  dim_br = dimr;
  return 0;
}

void SetRcIntEnable() { sio_setup_interrupt_enable |= IER_DATI_RICEVUTI; }
void SetTxIntEnable() { sio_setup_interrupt_enable |= IER_TRASM_VUOTO; }
void ResetRcIntEnable() { sio_setup_interrupt_enable &= static_cast<std::uint8_t>(~IER_DATI_RICEVUTI); }
void ResetTxIntEnable() { sio_setup_interrupt_enable &= static_cast<std::uint8_t>(~IER_TRASM_VUOTO); }

std::int16_t LunghezzaDati(std::uint8_t lung) {
  if (lung < 5 || lung > 8) return 1;
  sio_setup_formato = static_cast<std::uint8_t>((sio_setup_formato & ~LCR_LUNGHEZZA) | (lung - 5));
  return 0;
}

std::int16_t SetBaudRate(std::int16_t baud) {
  switch (baud) {
    case 1200:
      baud_setup = DIVISORE_1200;
      return 0;
    case 2400:
      baud_setup = DIVISORE_2400;
      return 0;
    case 4800:
      baud_setup = DIVISORE_4800;
      return 0;
    case 9600:
      baud_setup = DIVISORE_9600;
      return 0;
    default:
      return 1;
  }
}

std::int16_t InitPorta() {
  // A search while the driver runs starts from the machine as it was before the driver.
  ferma_interruzioni();
  disable();
  bool trovata = false;
  for (int passata = 0; !trovata && passata < PASSATE_MASSIME; ++passata) {
    for (std::uint8_t indice = 0; !trovata && indice < NUMERO_PORTE; ++indice) trovata = sonda(indice);
  }
  if (trovata && sio_setup_interrupt_enable != 0) avvia_interruzioni();
  enable();
  return trovata ? 0 : 1;
}

std::uint8_t PortaInUso() { return porta; }

void SerialInterrupt() {
  disable();
  std::uint8_t lsr = inportb(COM + UART_LSR);
  leggi_e_ignora(COM + UART_IER);
  leggi_e_ignora(COM + UART_IIR);
  if (lsr & LSR_DATO_PRONTO) {
    if (lsr & LSR_FRAMING) errore_ricezione |= ERRORE_FRAMING;
    if (lsr & LSR_OVERRUN) errore_ricezione |= ERRORE_OVERRUN;
    // The byte is read even when there is no room for it, so that the UART stops asking.
    std::uint8_t byte = inportb(COM + UART_RBR);
    if (ric_count < dim_br) {
      bric_start[ric_count++] = byte;
    } else {
      errore_ricezione |= ERRORE_BUFFER_PIENO;
    }
  } else if (lsr & LSR_THR_VUOTO) {
    if (trasm_last < trasm_count) {
      outportb(COM + UART_THR, btrasm_start[trasm_last++]);
    } else {
      trasm_count = 0;
      trasm_last = 0;
    }
  }
  outportb(PIC_COMANDO, PIC_EOI);
  enable();
}

std::int16_t TrasmCar(std::uint8_t ch) {
  disable();
  if (trasm_count >= dim_bt) {
    enable();
    return 1;
  }
  checksum = static_cast<std::uint8_t>(checksum + ch);
  btrasm_start[trasm_count] = ch;
  if (trasm_count == 0) {
    outportb(COM + UART_THR, ch);
    ++trasm_last;
  }
  ++trasm_count;
  enable();
  return 0;
}

std::int16_t ReciveCar(std::uint8_t* ch) {
  disable();
  if (ric_count == 0) {
    enable();
    return 1;
  }
  std::uint8_t byte = bric_start[ric_last++];
  if (ric_last >= ric_count) ric_count = ric_last = 0;
  // The flags are read while the handler is held off: it may be setting them at this moment.
  bool errori = errore_ricezione != 0;
  enable();
  *ch = byte;
  checksum = static_cast<std::uint8_t>(checksum + byte);
  return errori ? 1 : 0;
}

std::int16_t NumCarT() {
  disable();
  std::int16_t n = static_cast<std::int16_t>(trasm_count - trasm_last);
  enable();
  return n;
}

std::int16_t NumCarR() {
  disable();
  std::int16_t n = static_cast<std::int16_t>(ric_count - ric_last);
  enable();
  return n;
}

void AzzeraCheckSum() { checksum = 0; }
std::uint8_t CheckSum() { return checksum; }

void InitTimeOut(std::uint8_t tempo_massimo) {
  time_finito = tempo_massimo;
  istante_iniziale = platform::time_of_day();
}

std::int16_t TimeOutCheck() {
  istante_corrente = platform::time_of_day();
  return istante_corrente - istante_iniziale > time_finito ? 1 : 0;
}

void ResBufT() {
  disable();
  trasm_count = trasm_last = 0;
  enable();
}

void ResBufR() {
  disable();
  ric_count = ric_last = 0;
  errore_ricezione = 0;
  enable();
}

void EndComunication() {
  disable();
  delete[] btrasm_start;
  delete[] bric_start;
  btrasm_start = bric_start = nullptr;
  dim_bt = dim_br = 0;
  trasm_count = trasm_last = ric_count = ric_last = 0;
  enable();
}

void ChiudiSeriale() {
  ferma_interruzioni();
  if (id_pulizia != 0) {
    platform::remove_cleanup(id_pulizia);
    id_pulizia = 0;
  }
  EndComunication();
  errore_ricezione = 0;
  sio_setup_interrupt_enable = 0;
  sio_setup_formato = LCR_8N1;
  baud_setup = DIVISORE_2400;
  porta = 0;
  COM = COM1_BASE;
  checksum = 0;
  istante_iniziale = istante_corrente = 0;
  time_finito = 0;
}
