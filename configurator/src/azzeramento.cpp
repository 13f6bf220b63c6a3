/*
 * Closes the serial line, then has each configurator module put its own globals back to their
 * starting values.
 */
#include "configurator/azzeramento.h"

#include "configurator/cerca_file.h"
#include "configurator/configurazione_sbananata.h"
#include "configurator/configurazione_software.h"
#include "configurator/immissione.h"
#include "configurator/inserisci_nome.h"
#include "configurator/protocollo.h"
#include "configurator/solka.h"
#include "configurator/tabella_settaggi.h"
#include "configurator/visualizzazione.h"
#include "seriale.h"

void AzzeraConfiguratore() {
  ChiudiSeriale();
  AzzeraProtocollo();
  AzzeraImpostazioni();
  AzzeraImmissione();
  AzzeraVisualizzazione();
  AzzeraTabellaSettaggi();
  AzzeraNome();
  AzzeraCercaFile();
  AzzeraConfigurazioneSoftware();
  // This counter restarts at 1, not 0: the refresh decrements before testing for zero.
  AzzeraConfigurazioneSbananata();
}
