#include "configurator/configurazione_sbananata.h"

#include <cstring>

#include "configurator/conversioni.h"
#include "configurator/immissione.h"
#include "configurator/menu_parametri.h"
#include "configurator/parametri_software.h"
#include "configurator/protocollo.h"
#include "configurator/schermo.h"
#include "configurator/tabella_settaggi.h"
#include "configurator/visualizzazione.h"
#include "cost.h"
#include "messages/catalogo.h"
#include "platform/console.h"
#include "platform/timing.h"

std::int16_t cont_time = 1;

void AzzeraConfigurazioneSbananata() { cont_time = 1; }

namespace {

// Slots of buffer_dati besides the rows' own (row k in slot k; row 5 has none).
constexpr std::uint8_t SLOT_GESTIONE = 0;
constexpr std::uint8_t SLOT_SOGLIA = 6;  // setting 10 when fixed, else data 197, as the ECU holds it
constexpr std::uint8_t SLOT_OPEN_LOOP = 11;
constexpr std::uint8_t SLOT_POSIZIONE_OPEN_LOOP = 12;
constexpr std::uint8_t SLOT_TIPO_TPS = 22;
constexpr std::uint8_t SLOT_ISTERESI_MONOBOSCH = 23;
constexpr std::uint8_t SLOT_SOGLIA_FISSA = 30;
constexpr std::uint8_t SLOT_SEMPRE_POTENZA = 31;
constexpr std::uint8_t SLOT_TIPO_ACCENSIONE = 38;
// Slot of buffer_dati_old: the threshold the live refresh last showed.
constexpr std::uint8_t SLOT_SOGLIA_MOSTRATA = 37;

constexpr std::uint8_t ULTIMA_RIGA = 12;
constexpr std::uint8_t RIGA_SOGLIA = 6;
constexpr std::uint8_t RIGA_POSIZIONE_OPEN_LOOP = 12;

constexpr float MINIMO_MILLI = 2, MASSIMO_BYTE = 255;
constexpr float MINIMO_RIFERIMENTO = 25, MASSIMO_RIFERIMENTO = 92;  // 0.49 V to 1.8 V
constexpr float MINIMA_POSIZIONE = 20, MASSIMA_POSIZIONE = 240;

// Row 3 counts units of 20 ms: 50 to the second, 5.1 s at most.
constexpr double UNITA_PER_SECONDO = 50;
constexpr float MASSIMA_ATTESA = 5.1f;

// The live refresh reads the threshold in use every this many passes of 1 ms.
constexpr std::int16_t PASSI_AGGIORNAMENTO = 2000;
constexpr unsigned PASSO_MS = 1;
constexpr int COLONNA_MARCATORE = 3;

// Choices of row 5, in list order.
constexpr std::int16_t TPS_STANDARD = 0, TPS_BLOCCATO = 1, TPS_SEMPRE_POTENZA = 2;
constexpr std::uint8_t SCELTE_TPS = 3;

std::int16_t Leggi() {
  if (LeggiSettaggioIn(SET_TIPO_ACCENSIONE, SLOT_TIPO_ACCENSIONE) != 0 ||
      LeggiSettaggioIn(SET_GESTIONE_POTENZA, SLOT_GESTIONE) != 0 ||
      LeggiSettaggioIn(SET_SEMPRE_POTENZA, SLOT_SEMPRE_POTENZA) != 0 ||
      LeggiSettaggioIn(SET_TIPO_TPS, SLOT_TIPO_TPS) != 0 ||
      LeggiDatoIn(DATO_MINIMO_MONOBOSCH, SLOT_ISTERESI_MONOBOSCH) != 0)
    return 1;
  // A setting 10 of 0 means the ECU finds the threshold itself: the one in use is shown.
  if (ValoreSettaggio(SET_TPS_FISSO_POTENZA) != 0) return 1;
  buffer_dati[SLOT_SOGLIA_FISSA] = recived_byte != 0 ? 1 : 0;
  if (recived_byte != 0) {
    buffer_dati[SLOT_SOGLIA] = recived_byte;
  } else if (LeggiDatoIn(DATO_SOGLIA_POTENZA, SLOT_SOGLIA) != 0) {
    return 1;
  }
  if (LeggiDatoIn(DATO_RIFERIMENTO_POTENZA, 1) != 0 || LeggiDatoIn(DATO_PASSI_PRIMO_MAGRO_POTENZA, 2) != 0 ||
      LeggiDatoIn(DATO_ATTESA_TEST_MAGRO, 3) != 0 || LeggiDatoIn(DATO_PASSI_TEST_MAGRO, 4) != 0 ||
      LeggiDatoIn(DATO_GIRI_POTENZA, 7) != 0 || LeggiDatoIn(DATO_TEMPO_SMAGRIRE_POTENZA, 9) != 0 ||
      LeggiDatoIn(DATO_TEMPO_SMAGRIRE_SGOLFA, 10) != 0 || LeggiDatoIn(DATO_TEMPO_INGRASSARE_POTENZA, 8) != 0)
    return 1;
  // Setting 6 holds the open-loop position while the open loop is on, 0 while it is off.
  buffer_dati[SLOT_OPEN_LOOP] = 0;
  if (ValoreSettaggio(SET_OPEN_LOOP_POTENZA) != 0) return 1;
  if (recived_byte != 0) {
    buffer_dati[SLOT_OPEN_LOOP] = 1;
    buffer_dati[SLOT_POSIZIONE_OPEN_LOOP] = recived_byte;
  }
  buffer_dati_old[SLOT_SOGLIA_MOSTRATA] = 0;
  return 0;
}

// The threshold typed in volts, as setting 10 takes it, into slot 6. It is also taken as
// the value the refresh last showed: the table shows it from now on, so that a threshold
// in use equal to the one shown before it was fixed still redraws the table once the
// threshold is released again. A byte of 0 in setting 10 is no fixed threshold to the ECU,
// which then finds its own: the table shows the threshold released, and the refresh runs.
std::uint8_t FissaSoglia(float volt) {
  const std::uint8_t conteggio = ByteEntro(ConteggioTensione(volt, true), 0, MASSIMO_BYTE);
  buffer_dati[SLOT_SOGLIA] =
      TpsVersoEcu(conteggio, buffer_dati[SLOT_TIPO_TPS], buffer_dati[SLOT_ISTERESI_MONOBOSCH]);
  buffer_dati[SLOT_SOGLIA_FISSA] = buffer_dati[SLOT_SOGLIA] != 0 ? 1 : 0;
  buffer_dati_old[SLOT_SOGLIA_MOSTRATA] = buffer_dati[SLOT_SOGLIA];
  return buffer_dati[SLOT_SOGLIA];
}

// Row 3: the wait between two lean tests, in units of 20 ms. The product is taken in
// double precision, so that 5.1 s itself gives 254 and 0.04 s gives 1; 0 would stop the
// tests and becomes the shortest wait.
std::uint8_t AttesaDaSecondi(float secondi) {
  if (secondi > MASSIMA_ATTESA) return 255;
  const auto unita = static_cast<std::uint8_t>(UNITA_PER_SECONDO * secondi);
  return unita == 0 ? std::uint8_t{1} : unita;
}

// Row 7: the reference engine speed as the ECU's period byte; 0 rpm gives 255, which the
// table shows as 0 rpm. Only the byte's own range limits the result.
std::uint8_t GiriDaRpm(float rpm) {
  if (rpm == 0) return 255;
  return ByteEntro(PeriodoGiri(rpm, buffer_dati[SLOT_TIPO_ACCENSIONE]), 0, MASSIMO_BYTE);
}

// Row 12, also right after the open loop is switched on: a position is always sent, 100
// when the entry is left or empty.
Esito PosizioneOpenLoop() {
  float posizione = 0;
  if (SchermoValore(testi->software.menu_sbananata[RIGA_POSIZIONE_OPEN_LOOP], COLORE_ROSSO_CHIARO,
                    testi->immettere_20_240, 0, 0, posizione) != 0) {
    std::strcpy(dato, comuni.cento);
    posizione = NumeroImmesso();
  }
  buffer_dati[SLOT_POSIZIONE_OPEN_LOOP] = ByteEntro(posizione, MINIMA_POSIZIONE, MASSIMA_POSIZIONE);
  return EsitoDi(MandaValoreSettaggio(buffer_dati[SLOT_POSIZIONE_OPEN_LOOP], SET_OPEN_LOOP_POTENZA));
}

// What became of a choice of row 5 once the group was open.
enum class Scrittura {
  Fatta,     // the choice is written and over
  Riaperta,  // the threshold entry of "BLOCCATO" was left: the list stays open
  Fallita,   // an ECU operation failed
};

Scrittura ScriviGestioneTps(std::int16_t scelta) {
  const bool bloccato = scelta == TPS_BLOCCATO;
  const bool sempre_potenza = scelta == TPS_SEMPRE_POTENZA;
  buffer_dati[SLOT_SOGLIA_FISSA] = bloccato ? 1 : 0;
  buffer_dati[SLOT_SEMPRE_POTENZA] = sempre_potenza ? 1 : 0;
  if (!bloccato) {
    if (MandaValoreSettaggio(0, SET_TPS_FISSO_POTENZA) != 0 ||
        MandaValoreSettaggio(sempre_potenza ? 1 : 0, SET_SEMPRE_POTENZA) != 0)
      return Scrittura::Fallita;
    return Scrittura::Fatta;
  }
  if (MandaValoreSettaggio(0, SET_SEMPRE_POTENZA) != 0) return Scrittura::Fallita;
  float volt = 0;
  if (SchermoValore(testi->software.menu_sbananata[RIGA_SOGLIA], COLORE_ROSSO_CHIARO, testi->immettere_0_5_v,
                    1, 0, volt) != 0)
    return Scrittura::Riaperta;
  if (MandaValoreSettaggio(FissaSoglia(volt), SET_TPS_FISSO_POTENZA) != 0) return Scrittura::Fallita;
  return Scrittura::Fatta;
}

// Row 5: how full load is told from the throttle. The marker always starts on the first
// option. After a left threshold entry the list stays open on the entry's screen, without
// the options drawn again.
Esito GestioneTps(const char* titolo) {
  DisegnaScelta(titolo, testi->software.tipo_tps_sban, SCELTE_TPS, SCELTA_SOFTWARE);
  for (;;) {
    const std::int16_t scelta = CursoreScelta(SCELTE_TPS, TPS_STANDARD, SCELTA_SOFTWARE);
    if (scelta == SCELTA_ANNULLATA) return Esito::Ridisegna;
    // A failure inside the group ends the menu once the group is closed.
    Scrittura scritta = Scrittura::Fallita;
    if (InGruppo([scelta, &scritta] {
          scritta = ScriviGestioneTps(scelta);
          return scritta == Scrittura::Fallita ? std::int16_t{1} : std::int16_t{0};
        }) != 0)
      return Esito::Fine;
    if (scritta == Scrittura::Fatta) return Esito::Ridisegna;
  }
}

Esito Azione(std::uint8_t riga) {
  std::uint8_t* b = buffer_dati;
  const char* titolo = testi->software.menu_sbananata[riga];
  const bool standard = b[SLOT_GESTIONE] == 0;  // rows 2 to 4 count only at maximum power
  switch (riga) {
    case 0:
      b[SLOT_GESTIONE] = standard ? 1 : 0;
      return EsitoDi(MandaValoreSettaggio(b[SLOT_GESTIONE], SET_GESTIONE_POTENZA));
    case 1:
      return ImmettiDato(titolo, testi->immettere_oltre_05_v, Forma::Tensione, MINIMO_RIFERIMENTO,
                         MASSIMO_RIFERIMENTO, 1, DATO_RIFERIMENTO_POTENZA);
    case 2:
      if (standard) return Esito::Ridisegna;
      return ImmettiDato(titolo, testi->immettere_0_255, Forma::Intero, 0, MASSIMO_BYTE, 2,
                         DATO_PASSI_PRIMO_MAGRO_POTENZA);
    case 3: {
      if (standard) return Esito::Ridisegna;
      float secondi = 0;
      if (SchermoValore(titolo, COLORE_ROSSO_CHIARO, testi->immettere_0_51_sec, 1, 0, secondi) != 0)
        return Esito::Ridisegna;
      b[3] = AttesaDaSecondi(secondi);
      return EsitoDi(SendDato(b[3], DATO_ATTESA_TEST_MAGRO));
    }
    case 4:
      if (standard) return Esito::Ridisegna;
      return ImmettiDato(titolo, testi->immettere_0_255, Forma::Intero, 0, MASSIMO_BYTE, 4,
                         DATO_PASSI_TEST_MAGRO);
    case 5:
      return GestioneTps(titolo);
    case 6: {
      float volt = 0;
      if (SchermoValore(titolo, COLORE_ROSSO_CHIARO, testi->immettere_0_5_v, 1, 0, volt) != 0)
        return Esito::Ridisegna;
      return EsitoDi(MandaValoreSettaggio(FissaSoglia(volt), SET_TPS_FISSO_POTENZA));
    }
    case 7: {
      float rpm = 0;
      if (SchermoValore(titolo, COLORE_ROSSO_CHIARO, testi->immettere_500_5000_rpm, 0, 0, rpm) != 0)
        return Esito::Ridisegna;
      b[7] = GiriDaRpm(rpm);
      return EsitoDi(SendDato(b[7], DATO_GIRI_POTENZA));
    }
    case 8:
      return ImmettiDato(titolo, testi->immettere_2_255_msec, Forma::Intero, MINIMO_MILLI, MASSIMO_BYTE, 8,
                         DATO_TEMPO_INGRASSARE_POTENZA);
    case 9:
      return ImmettiDato(titolo, testi->immettere_2_255_msec, Forma::Intero, MINIMO_MILLI, MASSIMO_BYTE, 9,
                         DATO_TEMPO_SMAGRIRE_POTENZA);
    case 10:
      return ImmettiDato(titolo, testi->immettere_2_255_msec, Forma::Intero, MINIMO_MILLI, MASSIMO_BYTE, 10,
                         DATO_TEMPO_SMAGRIRE_SGOLFA);
    case 11:
      if (b[SLOT_OPEN_LOOP] != 0) {
        b[SLOT_OPEN_LOOP] = 0;
        return EsitoDi(MandaValoreSettaggio(0, SET_OPEN_LOOP_POTENZA));
      }
      b[SLOT_OPEN_LOOP] = 1;
      return PosizioneOpenLoop();
    default:
      if (b[SLOT_OPEN_LOOP] == 0) return Esito::Ridisegna;
      return PosizioneOpenLoop();
  }
}

void Marcatore(std::uint8_t riga) {
  gotoxy(COLONNA_MARCATORE, PRIMA_RIGA_SOFTWARE + riga);
  textcolor(COLORE_VERDE_CHIARO);
  cprintf(comuni.formato_s, comuni.freccia.s);
  textcolor(COLORE_BIANCO);
}

// While the ECU finds the threshold itself, the threshold in use is read about every two
// seconds as long as no key is waiting, and the table is drawn again when it has changed.
// It runs before every key the table reads, so the rhythm goes on as the marker moves.
std::int16_t AggiornaSoglia(std::uint8_t riga) {
  while (buffer_dati[SLOT_SOGLIA_FISSA] == 0 && kbhit() == 0) {
    if (--cont_time == 0) {
      if (RiceviDato(DATO_SOGLIA_POTENZA) != 0) {
        // A key pressed during the read is the user's, not a fault of the ECU: the read
        // is made again on the next pass and the key goes to the menu.
        if (pressed == 0) return 1;
        cont_time = 1;
        break;
      }
      buffer_dati[SLOT_SOGLIA] = recived_byte;
      if (buffer_dati[SLOT_SOGLIA] != buffer_dati_old[SLOT_SOGLIA_MOSTRATA]) StampaSettaggi(MENU_POTENZA);
      buffer_dati_old[SLOT_SOGLIA_MOSTRATA] = buffer_dati[SLOT_SOGLIA];
      cont_time = PASSI_AGGIORNAMENTO;
    }
    delay(PASSO_MS);
    Marcatore(riga);
  }
  return 0;
}

}  // namespace

std::int16_t ConfigurazioneSbananata() {
  cont_time = 1;
  if (Leggi() != 0) return 1;
  const MenuParametri menu{MENU_POTENZA,     ULTIMA_RIGA, PRIMA_RIGA_SOFTWARE,
                           COLONNA_SOFTWARE, Azione,      AggiornaSoglia};
  return CicloMenuParametri(menu);
}
