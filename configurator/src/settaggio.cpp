#include "configurator/settaggio.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "configurator/conversioni.h"
#include "configurator/menu_parametri.h"
#include "configurator/onda_quadra.h"
#include "configurator/protocollo.h"
#include "configurator/schermo.h"
#include "configurator/tabella_settaggi.h"
#include "configurator/tasti.h"
#include "cost.h"
#include "messages/catalogo.h"
#include "platform/console.h"

namespace {

// The lines of the table; a line that has a byte keeps it in the slot of its number.
constexpr std::uint8_t RIGA_ACCENSIONE = 0;
constexpr std::uint8_t RIGA_SEGNALE_GIRI = 1;
constexpr std::uint8_t RIGA_SOVRAPPOSIZIONE = 2;
constexpr std::uint8_t RIGA_TPS = 3;
constexpr std::uint8_t RIGA_SONDA = 4;
constexpr std::uint8_t RIGA_EMULAZIONE = 5;
constexpr std::uint8_t RIGA_RITARDO_SONDA = 6;
constexpr std::uint8_t RIGA_MASSIMA_APERTURA = 7;
constexpr std::uint8_t RIGA_MINIMA_APERTURA = 8;
constexpr std::uint8_t RIGA_AFFONDATA = 9;
constexpr std::uint8_t RIGA_TPS_AFFONDATA = 10;
constexpr std::uint8_t RIGA_CUT_OFF = 11;
constexpr std::uint8_t RIGA_GIRI_CUT_OFF = 12;
constexpr std::uint8_t RIGA_POSIZIONE_CUT_OFF = 13;
constexpr std::uint8_t RIGA_DEFAULT_FISSO = 14;
constexpr std::uint8_t RIGA_GUIDA = 15;
constexpr std::uint8_t RIGA_ISTERESI = 16;
constexpr std::uint8_t RIGA_CANCELLAZIONE = 17;

// Further slots: data 213 during an ignition change, the mono-Bosch hysteresis, and the
// previous hysteresis during a change of line 16.
constexpr std::uint8_t SLOT_GIRI_POTENZA = 21;
constexpr std::uint8_t SLOT_ISTERESI_MONOBOSCH = 23;
constexpr std::uint8_t SLOT_ISTERESI_PRECEDENTE = 38;

// Where the table stands: line 0 on screen row 5, the marker at column 6.
constexpr std::uint8_t PRIMA_RIGA_VETTURA = 5;
constexpr std::uint8_t COLONNA_VETTURA = 9;

// Value encodings: the overlap time counts 4 ms, the sensor delay 5 s; the cut-off
// release speed is taken as at least 1200 rpm; positions in steps.
constexpr float MS_PER_SECONDO = 1000;
constexpr float MS_PER_UNITA_SOVRAPPOSIZIONE = 4;
constexpr float SECONDI_PER_UNITA_RITARDO = 5;
constexpr float GIRI_MINIMI_CUT_OFF = 1200;
constexpr float POSIZIONE_MINIMA = 20;
constexpr float POSIZIONE_MASSIMA = 240;
constexpr float BYTE_MASSIMO = 255;
constexpr float ISTERESI_MASSIMA = 25;

// The EEPROM erase screen.
constexpr std::uint16_t RIGA_TITOLO = 3;
constexpr int COLONNA_TESTO = 10;
constexpr int RIGA_CONFERMA = 6;
constexpr int RIGA_ESC = 8;

const char* Nome(std::uint8_t riga) { return testi->menu_vettura[riga]; }

// The option list of a choice line and the setting it writes.
struct Lista {
  const Testo* opzioni;
  std::uint8_t numero;
  std::uint8_t settaggio;
};

template <std::size_t N>
Lista ListaDi(const Testo (&opzioni)[N], std::uint8_t settaggio) {
  return {opzioni, static_cast<std::uint8_t>(N), settaggio};
}

Lista ListaDellaRiga(std::uint8_t riga) {
  const Catalogo& t = *testi;
  switch (riga) {
    case RIGA_ACCENSIONE:
      return ListaDi(t.scelte_accensione, SET_TIPO_ACCENSIONE);
    case RIGA_SEGNALE_GIRI:
      return ListaDi(t.scelte_segnale_giri, SET_SEGNALE_GIRI);
    case RIGA_TPS:
      return ListaDi(t.scelte_tps, SET_TIPO_TPS);
    case RIGA_SONDA:
      return ListaDi(t.scelte_sonda, SET_TIPO_SONDA);
    case RIGA_EMULAZIONE:
      return ListaDi(t.scelte_emulazione, SET_TIPO_EMULAZIONE);
    default:
      return ListaDi(t.scelte_guida, SET_TIPO_GUIDA);
  }
}

// The text of option `byte` of a line's list; a byte beyond the list shows the
// not-applicable mark.
const char* TestoDellaScelta(std::uint8_t riga, std::uint8_t byte) {
  const Lista l = ListaDellaRiga(riga);
  return TestoOpzione(l.opzioni, l.numero, byte);
}

// Reads a choice line's setting into its slot and its option text into `attive`.
std::int16_t SceltaIn(std::uint8_t riga) {
  if (LeggiSettaggioIn(ListaDellaRiga(riga).settaggio, riga) != 0) return 1;
  attive[riga] = TestoDellaScelta(riga, buffer_dati[riga]);
  return 0;
}

// Everything the table shows, in the ECU's order; the first failure ends the reading.
std::int16_t LetturaIniziale() {
  std::uint8_t* b = buffer_dati;
  std::fill(std::begin(attive), std::end(attive), comuni.non_attivo.s);
  if (SceltaIn(RIGA_ACCENSIONE) != 0 || SceltaIn(RIGA_SEGNALE_GIRI) != 0 ||
      LeggiDatoIn(DATO_SOVRAPPOSIZIONE, RIGA_SOVRAPPOSIZIONE) != 0 || SceltaIn(RIGA_TPS) != 0 ||
      SceltaIn(RIGA_SONDA) != 0 || SceltaIn(RIGA_EMULAZIONE) != 0 ||
      LeggiDatoIn(DATO_RITARDO_SONDA, RIGA_RITARDO_SONDA) != 0 ||
      LeggiDatoIn(DATO_MASSIMA_APERTURA, RIGA_MASSIMA_APERTURA) != 0 ||
      LeggiDatoIn(DATO_MINIMA_APERTURA, RIGA_MINIMA_APERTURA) != 0)
    return 1;

  attive[RIGA_AFFONDATA] = testi->scelte_on_off[0];
  if (ValoreSettaggio(SET_AFFONDATA) != 0) return 1;
  if (recived_byte != 0) attive[RIGA_AFFONDATA] = comuni.vuoto;
  if (LeggiDatoIn(DATO_POSIZIONE_AFFONDATA, RIGA_AFFONDATA) != 0 ||
      LeggiDatoIn(DATO_MINIMO_MONOBOSCH, SLOT_ISTERESI_MONOBOSCH) != 0 ||
      LeggiDatoIn(DATO_TPS_AFFONDATA, RIGA_TPS_AFFONDATA) != 0)
    return 1;
  b[RIGA_TPS_AFFONDATA] = TpsDaEcu(b[RIGA_TPS_AFFONDATA], b[RIGA_TPS], b[SLOT_ISTERESI_MONOBOSCH]);

  if (ValoreSettaggio(SET_CUT_OFF) != 0) return 1;
  attive[RIGA_CUT_OFF] = TestoOpzione(testi->scelte_on_off, recived_byte);
  if (LeggiDatoIn(DATO_GIRI_CUT_OFF, RIGA_GIRI_CUT_OFF) != 0 ||
      LeggiDatoIn(DATO_POSIZIONE_CUT_OFF, RIGA_POSIZIONE_CUT_OFF) != 0)
    return 1;

  attive[RIGA_DEFAULT_FISSO] = testi->scelte_on_off[0];
  if (ValoreSettaggio(SET_DEFAULT_FISSO) != 0) return 1;
  if (recived_byte != 0) {
    attive[RIGA_DEFAULT_FISSO] = comuni.vuoto;
    if (LeggiDatoIn(DATO_DEFAULT, RIGA_DEFAULT_FISSO) != 0) return 1;
  }

  if (SceltaIn(RIGA_GUIDA) != 0 || LeggiDatoIn(DATO_ISTERESI_MINIMO_TPS, RIGA_ISTERESI) != 0) return 1;
  return ChiudiGruppo();
}

// The ignition type changes: both engine-speed bytes are rescaled to the new type and
// written between the two commands of a group. A failed write leaves the menu open; the
// group is closed either way. The bytes go only once the ECU has taken the new type: the
// old type with bytes rescaled for another would move its cut-off release, so a failed type
// write ends the action there, the table keeping the type and speed the ECU still has.
Esito CambioAccensione(std::uint8_t n) {
  std::uint8_t* b = buffer_dati;
  const std::uint8_t giri_cut_off = b[RIGA_GIRI_CUT_OFF];
  CambiaRiferimentiGiri(n, RIGA_GIRI_CUT_OFF);
  if (ApriGruppo() != 0) return Esito::Fine;
  if (LeggiDatoIn(DATO_GIRI_POTENZA, SLOT_GIRI_POTENZA) != 0) {
    static_cast<void>(ChiudiGruppoDopoErrore());
    return Esito::Fine;
  }
  CambiaRiferimentiGiri(n, SLOT_GIRI_POTENZA);
  if (MandaValoreSettaggio(n, SET_TIPO_ACCENSIONE) != 0) {
    b[RIGA_GIRI_CUT_OFF] = giri_cut_off;
    static_cast<void>(ChiudiGruppoDopoErrore());
    return Esito::Ridisegna;
  }
  b[RIGA_ACCENSIONE] = n;
  attive[RIGA_ACCENSIONE] = TestoDellaScelta(RIGA_ACCENSIONE, n);
  if (SendDato(b[RIGA_GIRI_CUT_OFF], DATO_GIRI_CUT_OFF) != 0 ||
      SendDato(b[SLOT_GIRI_POTENZA], DATO_GIRI_POTENZA) != 0) {
    static_cast<void>(ChiudiGruppoDopoErrore());
    return Esito::Ridisegna;
  }
  return EsitoDi(ChiudiGruppo());
}

Esito Scelta(std::uint8_t riga) {
  const Lista l = ListaDellaRiga(riga);
  const std::int16_t scelta =
      SceltaOpzione(Nome(riga), l.opzioni, l.numero, buffer_dati[riga], SCELTA_VETTURA);
  if (scelta == SCELTA_ANNULLATA) return Esito::Ridisegna;
  const auto n = static_cast<std::uint8_t>(scelta);
  if (riga == RIGA_ACCENSIONE) return CambioAccensione(n);
  buffer_dati[riga] = n;
  if (riga == RIGA_EMULAZIONE && n == EMULAZIONE_ONDA_QUADRA) {
    CostruzioneOnda();  // sets the emulation type and its text itself when it completes
    return Esito::Ridisegna;
  }
  static_cast<void>(MandaValoreSettaggio(n, l.settaggio));
  attive[riga] = TestoDellaScelta(riga, n);
  return Esito::Ridisegna;
}

// The value screen of a line; 0 and the number when confirmed.
std::uint8_t Valore(std::uint8_t riga, std::uint8_t colore, const char* prompt, std::uint8_t si_virgola,
                    float& v) {
  return SchermoValore(Nome(riga), colore, prompt, si_virgola, 0, v);
}

// ENTER on a line that a position switches on (lines 9 and 14). A line that is on is
// switched off: it shows the off option and `settaggio` is written 0. A line that is off asks
// for the position. The outcome when the action ends here (switched off, or the value screen
// left with ESC or an empty field); none when a position was confirmed: the line then shows
// blank and its slot holds the position, 20 to 240, for the caller to write.
std::optional<Esito> SpentaOPosizione(std::uint8_t riga, std::uint8_t settaggio) {
  if (!Disinserito(attive[riga])) {
    attive[riga] = testi->scelte_on_off[0];
    return EsitoDi(MandaValoreSettaggio(0, settaggio));
  }
  float v = 0;
  if (Valore(riga, COLORE_ROSSO_CHIARO, testi->immettere_20_240, 0, v) != 0) return Esito::Ridisegna;
  attive[riga] = comuni.vuoto;
  buffer_dati[riga] = ByteEntro(v, POSIZIONE_MINIMA, POSIZIONE_MASSIMA);
  return std::nullopt;
}

// How the line 10 entry ended.
enum class Immesso { Scritto, Fallito, Annullato };

// The line 10 entry: the voltage shown goes to slot 10, the sensor's byte to data 166.
Immesso ValoreTpsAffondata() {
  std::uint8_t* b = buffer_dati;
  float v = 0;
  if (Valore(RIGA_TPS_AFFONDATA, COLORE_GIALLO, testi->immettere_0_5_v, 1, v) != 0) return Immesso::Annullato;
  b[RIGA_TPS_AFFONDATA] = ByteEntro(ConteggioTensione(v, false), 0, BYTE_MASSIMO);
  const std::uint8_t byte = TpsVersoEcu(b[RIGA_TPS_AFFONDATA], b[RIGA_TPS], b[SLOT_ISTERESI_MONOBOSCH]);
  return SendDato(byte, DATO_TPS_AFFONDATA) == 0 ? Immesso::Scritto : Immesso::Fallito;
}

// Switching line 9 on writes its position and leads straight into line 10, all in one
// group, which is closed also when line 10 is left with ESC.
Esito Affondata() {
  std::uint8_t* b = buffer_dati;
  if (const std::optional<Esito> esito = SpentaOPosizione(RIGA_AFFONDATA, SET_AFFONDATA)) return *esito;
  return EsitoDi(InGruppo([b] {
    if (SendDato(b[RIGA_AFFONDATA], DATO_POSIZIONE_AFFONDATA) != 0) return std::int16_t{1};
    if (MandaValoreSettaggio(1, SET_AFFONDATA) != 0) return std::int16_t{1};
    return ValoreTpsAffondata() == Immesso::Fallito ? std::int16_t{1} : std::int16_t{0};
  }));
}

Esito TpsAffondata() {
  if (Disinserito(attive[RIGA_AFFONDATA])) return Esito::Intatto;
  switch (ValoreTpsAffondata()) {
    case Immesso::Annullato:
      return Esito::Ridisegna;
    case Immesso::Fallito:
      return Esito::Fine;
    case Immesso::Scritto:
      break;
  }
  // The command that ends a group follows the write here as it does after line 9.
  return EsitoDi(ChiudiGruppo());
}

Esito CutOff() {
  const bool inserito = !Disinserito(attive[RIGA_CUT_OFF]);
  attive[RIGA_CUT_OFF] = testi->scelte_on_off[inserito ? 0 : 1];
  static_cast<void>(MandaValoreSettaggio(inserito ? 0 : 1, SET_CUT_OFF));
  return Esito::Ridisegna;
}

Esito DefaultFisso() {
  if (const std::optional<Esito> esito = SpentaOPosizione(RIGA_DEFAULT_FISSO, SET_DEFAULT_FISSO))
    return *esito;
  return EsitoDi(MandaValoreSettaggio(buffer_dati[RIGA_DEFAULT_FISSO], SET_DEFAULT_FISSO));
}

// The idle hysteresis, with the margin for leaving idle kept above it.
Esito Isteresi() {
  std::uint8_t* b = buffer_dati;
  b[SLOT_ISTERESI_PRECEDENTE] = b[RIGA_ISTERESI];
  float v = 0;
  if (Valore(RIGA_ISTERESI, COLORE_ROSSO_CHIARO, testi->immettere_0_05_v, 1, v) != 0) return Esito::Ridisegna;
  const std::uint8_t nuovo = ByteEntro(ConteggioTensione(v, true), 0, ISTERESI_MASSIMA);
  const std::uint8_t precedente = b[SLOT_ISTERESI_PRECEDENTE];
  b[RIGA_ISTERESI] = nuovo;
  return EsitoDi(InGruppo([nuovo, precedente] {
    if (SendDato(nuovo, DATO_ISTERESI_MINIMO_TPS) != 0) return std::int16_t{1};
    AlzaIsteresiUscita(nuovo, precedente);
    return std::int16_t{0};
  }));
}

// ENTER erases, ESC goes back to the table; every other key is ignored. A key typed before the
// question appeared (a second ENTER) is thrown away, not taken as the answer.
Esito CancellazioneEeprom() {
  CentraStringa(Nome(RIGA_CANCELLAZIONE), RIGA_TITOLO, COLORE_ROSSO_CHIARO);
  gotoxy(COLONNA_TESTO, RIGA_CONFERMA);
  cprintf(comuni.formato_s, testi->conferma_cancellazione_eeprom.s);
  gotoxy(COLONNA_TESTO, RIGA_ESC);
  cprintf(comuni.formato_s, testi->esc_per_uscire.s);
  SvuotaTastiera();
  for (;;) {
    const int tasto = getch();
    if (tasto == TASTO_ESTESO) {
      getch();  // an extended key is read whole: its scan code is no command here
    } else if (tasto == TASTO_ENTER) {
      static_cast<void>(MandaValoreSettaggio(1, SET_CANCELLA_EEPROM));
      return Esito::Fine;
    } else if (tasto == TASTO_ESC) {
      return Esito::Ridisegna;
    }
  }
}

Esito AzioneVettura(std::uint8_t riga) {
  std::uint8_t* b = buffer_dati;
  const bool cut_off_disinserito = Disinserito(attive[RIGA_CUT_OFF]);
  float v = 0;
  switch (riga) {
    case RIGA_ACCENSIONE:
    case RIGA_SEGNALE_GIRI:
    case RIGA_TPS:
    case RIGA_SONDA:
    case RIGA_EMULAZIONE:
    case RIGA_GUIDA:
      return Scelta(riga);
    case RIGA_SOVRAPPOSIZIONE: {
      if (Valore(riga, COLORE_ROSSO_CHIARO, testi->immettere_0_1_sec, 1, v) != 0) return Esito::Ridisegna;
      const float unita = v * MS_PER_SECONDO / MS_PER_UNITA_SOVRAPPOSIZIONE;
      b[riga] = unita == 0 ? 1 : ByteEntro(unita, 0, BYTE_MASSIMO);
      static_cast<void>(SendDato(b[riga], DATO_SOVRAPPOSIZIONE));
      return Esito::Ridisegna;
    }
    case RIGA_RITARDO_SONDA:
      if (Valore(riga, COLORE_ROSSO_CHIARO, testi->immettere_5_1275_sec, 0, v) != 0) return Esito::Ridisegna;
      b[riga] = ByteEntro(v / SECONDI_PER_UNITA_RITARDO, 1, BYTE_MASSIMO);
      return EsitoDi(SendDato(b[riga], DATO_RITARDO_SONDA));
    case RIGA_MASSIMA_APERTURA:
    case RIGA_MINIMA_APERTURA:
      if (Valore(riga, COLORE_ROSSO_CHIARO, testi->immettere_0_255, 0, v) != 0) return Esito::Ridisegna;
      b[riga] = ByteEntro(v, 0, BYTE_MASSIMO);
      return EsitoDi(MandaValoreSettaggio(
          b[riga], riga == RIGA_MASSIMA_APERTURA ? SET_MASSIMA_APERTURA : SET_MINIMA_APERTURA));
    case RIGA_AFFONDATA:
      return Affondata();
    case RIGA_TPS_AFFONDATA:
      return TpsAffondata();
    case RIGA_CUT_OFF:
      return CutOff();
    case RIGA_GIRI_CUT_OFF:
      if (cut_off_disinserito) return Esito::Intatto;
      if (Valore(riga, COLORE_GIALLO, testi->immettere_1200_5000_rpm, 0, v) != 0) return Esito::Ridisegna;
      b[riga] = ByteEntro(PeriodoGiri(std::max(v, GIRI_MINIMI_CUT_OFF), b[RIGA_ACCENSIONE]), 0, BYTE_MASSIMO);
      return EsitoDi(SendDato(b[riga], DATO_GIRI_CUT_OFF));
    case RIGA_POSIZIONE_CUT_OFF:
      if (cut_off_disinserito) return Esito::Intatto;
      if (Valore(riga, COLORE_CIANO, testi->immettere_20_240, 0, v) != 0) return Esito::Ridisegna;
      b[riga] = ByteEntro(v, POSIZIONE_MINIMA, POSIZIONE_MASSIMA);
      return EsitoDi(SendDato(b[riga], DATO_POSIZIONE_CUT_OFF));
    case RIGA_DEFAULT_FISSO:
      return DefaultFisso();
    case RIGA_ISTERESI:
      return Isteresi();
    default:
      return CancellazioneEeprom();
  }
}

}  // namespace

void CambiaRiferimentiGiri(std::uint8_t indice, std::uint8_t n_cella) {
  const unsigned giri =
      buffer_dati[n_cella] * NumeratoreGiri(indice) / NumeratoreGiri(buffer_dati[RIGA_ACCENSIONE]);
  buffer_dati[n_cella] = static_cast<std::uint8_t>(std::min(giri, 255u));
}

void Settaggio() {
  if (LetturaIniziale() != 0) return;
  const MenuParametri vettura{MENU_VETTURA,    RIGHE_VETTURA - 1, PRIMA_RIGA_VETTURA,
                              COLONNA_VETTURA, AzioneVettura,     nullptr};
  static_cast<void>(CicloMenuParametri(vettura));
}
