// The configurator's start-up, its main menu drawn, then an entry field waiting for a number:
// what bench_idle measures while a screen waits in ImmissioneValore. Ends once the field does.
#include "configurator/immissione.h"
#include "configurator/protocollo.h"
#include "configurator/solka.h"
#include "platform/pc_machine.h"
#include "platform/program.h"
#include "platform/terminal_console.h"

int main() {
  platform::start_pc_hardware();
  platform::start_terminal_console();
  MostraConnessione();
  AvviaLinea();
  Connessione();
  DisegnaMenuIniziale();
  constexpr std::uint8_t kRow = 20;
  ImmissioneValore(1, 1, kRow);
  Disconnessione();
  platform::end_program(0);
}
