#include "configurator/file_configurazione.h"

#include <cstdio>
#include <cstring>

#include "configurator/cerca_file.h"
#include "configurator/inserisci_nome.h"
#include "configurator/protocollo.h"
#include "messages/catalogo.h"
#include "platform/dosfiles.h"

namespace dos = platform::dos;

std::int16_t RiempiFile(bool solo_nuovo) {
  std::uint8_t contenuto[LUNGHEZZA_FILE_CONFIGURAZIONE];
  // A read that fails gives up the save: asking again would only meet the same silent ECU
  // or the same waiting key. Nothing has touched the file yet.
  for (int n = 0; n < DATO_BLOCCO_LUNGHEZZA; ++n) {
    if (RiceviDato(static_cast<std::uint8_t>(DATO_BLOCCO_INIZIO + n)) != 0) return FILE_ERRORE_CENTRALINA;
    contenuto[n] = recived_byte;
  }
  std::memcpy(contenuto + DATO_BLOCCO_LUNGHEZZA, comuni.fine_file.s, std::strlen(comuni.fine_file));
  switch (solo_nuovo ? dos::create_file(nome, contenuto) : dos::replace_file(nome, contenuto)) {
    case dos::Error::ok:
      return FILE_RIUSCITO;
    case dos::Error::file_exists:
      return FILE_ESISTENTE;
    default:
      return FILE_ERRORE_DISCO;
  }
}

std::int16_t LeggiFile() {
  char percorso[LUNGHEZZA_PERCORSO_SCELTO];
  PercorsoScelto(percorso);
  // Read only: a write-protected file loads like any other.
  std::FILE* file = dos::open_file(percorso, comuni.modo_lettura.s);
  if (file == nullptr) return FILE_ERRORE_DISCO;
  std::uint8_t blocco[DATO_BLOCCO_LUNGHEZZA];
  std::size_t letti = std::fread(blocco, 1, sizeof blocco, file);
  std::fclose(file);
  // A short file would leave the ECU with a block partly from the file and partly its own.
  if (letti != sizeof blocco) return FILE_ERRORE_DISCO;

  if (MandaComandoGenerale(OP_GRUPPO_SCRITTURE, 1, GRUPPO_INIZIO, 0) != 0) return FILE_ERRORE_CENTRALINA;
  for (int n = 0; n < DATO_BLOCCO_LUNGHEZZA; ++n) {
    auto address = static_cast<std::uint8_t>(DATO_BLOCCO_INIZIO + n);
    if (address == DATO_POSIZIONE_DEFAULT) continue;
    if (SendDato(blocco[n], address) != 0) return FILE_ERRORE_CENTRALINA;
  }
  if (MandaComandoGenerale(OP_FINE_FILE, 0, 0, 0) != 0) return FILE_ERRORE_CENTRALINA;
  if (MandaComandoGenerale(OP_GRUPPO_SCRITTURE, 1, GRUPPO_FINE, 0) != 0) return FILE_ERRORE_CENTRALINA;
  return FILE_RIUSCITO;
}
