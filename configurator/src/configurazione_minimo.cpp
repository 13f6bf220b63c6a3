#include "configurator/configurazione_minimo.h"

#include "configurator/conversioni.h"
#include "configurator/menu_parametri.h"
#include "configurator/parametri_software.h"
#include "configurator/protocollo.h"
#include "configurator/schermo.h"
#include "configurator/tabella_settaggi.h"
#include "cost.h"
#include "messages/catalogo.h"

namespace {

// Slots of buffer_dati besides rows 0 to 8 (row k in slot k).
constexpr std::uint8_t SLOT_RIFERIMENTO_CROCIERA = 36;
constexpr std::uint8_t SLOT_ISTERESI_PRECEDENTE = 38;
constexpr std::uint8_t SLOT_TIPO_TPS = 39;
constexpr std::uint8_t SLOT_ISTERESI_MONOBOSCH = 8;  // row 8's byte

constexpr std::uint8_t ULTIMA_RIGA = 8;

constexpr float MINIMO_MILLI = 2, MASSIMO_BYTE = 255;
constexpr float MASSIMA_ISTERESI_MINIMO = 25;      // 0.5 V
constexpr float MASSIMA_ISTERESI_MONOBOSCH = 128;  // 2.5 V

std::int16_t Leggi() {
  if (LeggiDatoIn(DATO_RIFERIMENTO_MINIMO, 0) != 0 ||
      LeggiDatoIn(DATO_RIFERIMENTO_CROCIERA, SLOT_RIFERIMENTO_CROCIERA) != 0 ||
      LeggiDatoIn(DATO_TEMPO_INGRASSARE_MINIMO, 1) != 0 || LeggiDatoIn(DATO_TEMPO_SMAGRIRE_MINIMO, 2) != 0 ||
      LeggiDatoIn(DATO_APERTURA_OLTRE_MINIMO, 3) != 0 || LeggiDatoIn(DATO_APERTURA_SOTTO_MINIMO, 4) != 0 ||
      LeggiDatoIn(DATO_POSIZIONE_ENTRATA_MINIMO, 5) != 0)
    return 1;
  // A setting 21 of 0 means the minimum TPS is learnt: there is no fixed value to show.
  if (ValoreSettaggio(SET_MINIMO_TPS_FISSO) != 0) return 1;
  if (recived_byte != 0) buffer_dati[6] = recived_byte;
  mintpslocked = recived_byte;
  if (LeggiDatoIn(DATO_ISTERESI_MINIMO_TPS, 7) != 0 || LeggiDatoIn(DATO_MINIMO_MONOBOSCH, 8) != 0 ||
      LeggiSettaggioIn(SET_TIPO_TPS, SLOT_TIPO_TPS) != 0)
    return 1;
  return 0;
}

// Row 6: ENTER on a fixed minimum releases it; ENTER on a learnt one asks for the voltage
// to fix. A voltage whose byte comes out 0 (say at or below the mono-Bosch hysteresis) is
// sent as 0, which to the ECU is no fixed minimum: the row then shows it released.
Esito MinimoTpsFisso(const char* titolo) {
  if (mintpslocked != 0) {
    mintpslocked = 0;
    return EsitoDi(MandaValoreSettaggio(0, SET_MINIMO_TPS_FISSO));
  }
  float volt = 0;
  if (SchermoValore(titolo, COLORE_ROSSO_CHIARO, testi->immettere_0_5_v, 1, 0, volt) != 0)
    return Esito::Ridisegna;
  const std::uint8_t conteggio = ByteEntro(ConteggioTensione(volt, false), 0, MASSIMO_BYTE);
  buffer_dati[6] = TpsVersoEcu(conteggio, buffer_dati[SLOT_TIPO_TPS], buffer_dati[SLOT_ISTERESI_MONOBOSCH]);
  mintpslocked = buffer_dati[6] != 0 ? 1 : 0;
  return EsitoDi(MandaValoreSettaggio(buffer_dati[6], SET_MINIMO_TPS_FISSO));
}

// Row 7: the hysteresis on the minimum TPS; the margin for leaving idle grows with it.
Esito IsteresiMinimo(const char* titolo) {
  buffer_dati[SLOT_ISTERESI_PRECEDENTE] = buffer_dati[7];
  float volt = 0;
  if (SchermoValore(titolo, COLORE_ROSSO_CHIARO, testi->immettere_0_05_v, 1, 0, volt) != 0)
    return Esito::Ridisegna;
  const std::uint8_t nuova = ByteEntro(ConteggioTensione(volt, true), 0, MASSIMA_ISTERESI_MINIMO);
  const std::uint8_t vecchia = buffer_dati[SLOT_ISTERESI_PRECEDENTE];
  buffer_dati[7] = nuova;
  // A failure inside the group ends the menu once the group is closed; the raise of data
  // 195 is the exception, its failure only skips it.
  return EsitoDi(InGruppo([nuova, vecchia] {
    if (SendDato(nuova, DATO_ISTERESI_MINIMO_TPS) != 0) return std::int16_t{1};
    AlzaIsteresiUscita(nuova, vecchia);
    return std::int16_t{0};
  }));
}

Esito Azione(std::uint8_t riga) {
  const char* titolo = testi->software.menu_minimo[riga];
  switch (riga) {
    case 0:
      return CambiaRiferimento(titolo, {DATO_RIFERIMENTO_MINIMO}, SLOT_RIFERIMENTO_CROCIERA);
    case 1:
      return ImmettiDato(titolo, testi->immettere_2_255_msec, Forma::Intero, MINIMO_MILLI, MASSIMO_BYTE, 1,
                         DATO_TEMPO_INGRASSARE_MINIMO);
    case 2:
      return ImmettiDato(titolo, testi->immettere_2_255_msec, Forma::Intero, MINIMO_MILLI, MASSIMO_BYTE, 2,
                         DATO_TEMPO_SMAGRIRE_MINIMO);
    case 3:
      return ImmettiDato(titolo, testi->immettere_0_255, Forma::Intero, 0, MASSIMO_BYTE, 3,
                         DATO_APERTURA_OLTRE_MINIMO);
    case 4:
      return ImmettiDato(titolo, testi->immettere_0_255, Forma::Intero, 0, MASSIMO_BYTE, 4,
                         DATO_APERTURA_SOTTO_MINIMO);
    case 5:
      return PosizioneDisinseribile(titolo, 5, DATO_POSIZIONE_ENTRATA_MINIMO);
    case 6:
      return MinimoTpsFisso(titolo);
    case 7:
      return IsteresiMinimo(titolo);
    default:
      return ImmettiDato(titolo, testi->immettere_0_25_v, Forma::Tensione, 0, MASSIMA_ISTERESI_MONOBOSCH, 8,
                         DATO_MINIMO_MONOBOSCH);
  }
}

}  // namespace

std::int16_t ConfigurazioneMinimo() {
  if (Leggi() != 0) return 1;
  const MenuParametri menu{MENU_MINIMO, ULTIMA_RIGA, PRIMA_RIGA_SOFTWARE, COLONNA_SOFTWARE, Azione, nullptr};
  return CicloMenuParametri(menu);
}
