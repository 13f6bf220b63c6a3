#include "configurator/avvisi_piattaforma.h"

#include "messages/catalogo.h"
#include "platform/notices.h"

void ConsegnaAvvisiPiattaforma() {
  // Kept for the whole program: the platform reads it, from a signal handler too.
  static platform::Notices avvisi;
  const TestiPiattaforma& t = testi->piattaforma;
  avvisi = {
      .terminal_too_small = t.terminale_piccolo,
      .not_a_terminal = t.non_un_terminale,
      .cannot_use_terminal = t.terminale_inutilizzabile,
      .terminal_type_not_set = t.tipo_terminale_assente,
      .ended_by_signal = t.fine_per_segnale,
      .port_not_available = t.porta_non_disponibile,
      .not_a_serial_port = t.non_una_porta_seriale,
      .port_saw_nothing = t.porta_muta,
      .port_saw_echo = t.porta_eco,
      .port_saw_noise = t.porta_rumore,
      .trace_not_opened = t.traccia_non_aperta,
      .log_not_opened = t.registro_non_aperto,
      .log_write_failed = t.registro_interrotto,
  };
  platform::set_notices(avvisi);
}
