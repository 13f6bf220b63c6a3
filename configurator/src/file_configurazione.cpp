#include "configurator/file_configurazione.h"

#include <cstdio>
#include <cstring>

#include "configurator/cerca_file.h"
#include "configurator/inserisci_nome.h"
#include "configurator/protocollo.h"
#include "messages/catalogo.h"
#include "platform/dosfiles.h"

namespace dos = platform::dos;

namespace {

std::uint8_t Indirizzo(int n) { return static_cast<std::uint8_t>(DATO_BLOCCO_INIZIO + n); }

// Every byte of the block but the default position's, which the ECU learns for itself.
bool DaCaricare(int n) { return Indirizzo(n) != DATO_POSIZIONE_DEFAULT; }

std::int16_t ComandoGruppo(std::uint8_t parametro) {
  return MandaComandoGenerale(OP_GRUPPO_SCRITTURE, 1, parametro, 0);
}

// After a transaction of a load failed (its time-out screen has been shown): the bytes the
// ECU held before are written back over the first `quanti` of the block, the failed write's
// own included, as it may have reached the ECU, and the group is closed. Nothing of it shows
// a second time-out screen; a write that fails ends the writing back, as the line is gone.
std::int16_t Ripristina(const std::uint8_t* precedenti, int quanti) {
  timeout_senza_schermo = 1;
  bool ripristinato = true;
  for (int n = 0; n < quanti && ripristinato; ++n)
    if (DaCaricare(n)) ripristinato = SendDato(precedenti[n], Indirizzo(n)) == 0;
  const bool chiuso = ComandoGruppo(GRUPPO_FINE) == 0;
  timeout_senza_schermo = 0;
  return ripristinato && chiuso ? FILE_CARICAMENTO_ANNULLATO : FILE_CARICAMENTO_PARZIALE;
}

// The block from the file between the two group commands, command 13 once it is whole.
std::int16_t ScriviBlocco(const std::uint8_t* blocco, const std::uint8_t* precedenti) {
  if (ComandoGruppo(GRUPPO_INIZIO) != 0) return FILE_ERRORE_CENTRALINA;
  for (int n = 0; n < DATO_BLOCCO_LUNGHEZZA; ++n)
    if (DaCaricare(n) && SendDato(blocco[n], Indirizzo(n)) != 0) return Ripristina(precedenti, n + 1);
  if (MandaComandoGenerale(OP_FINE_FILE, 0, 0, 0) != 0 || ComandoGruppo(GRUPPO_FINE) != 0)
    return Ripristina(precedenti, DATO_BLOCCO_LUNGHEZZA);
  return FILE_RIUSCITO;
}

}  // namespace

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

  // What the ECU holds now, read as a save reads it, to be written back should the load
  // stop part-way. A failure here has sent nothing.
  std::uint8_t precedenti[DATO_BLOCCO_LUNGHEZZA] = {};
  for (int n = 0; n < DATO_BLOCCO_LUNGHEZZA; ++n) {
    if (!DaCaricare(n)) continue;
    if (RiceviDato(Indirizzo(n)) != 0) return FILE_ERRORE_CENTRALINA;
    precedenti[n] = recived_byte;
  }
  // Once the writes have begun a key no longer ends them: the whole block takes under a
  // second, and a load given up part-way would leave rows from the file among the ECU's own.
  tasti_ignorati = 1;
  const std::int16_t esito = ScriviBlocco(blocco, precedenti);
  tasti_ignorati = 0;
  return esito;
}
