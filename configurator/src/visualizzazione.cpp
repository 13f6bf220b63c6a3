#include "configurator/visualizzazione.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "colonne_registro.h"
#include "configurator/conversioni.h"
#include "configurator/protocollo.h"
#include "configurator/schermo.h"
#include "configurator/stampa_valori.h"
#include "cost.h"
#include "messages/catalogo.h"
#include "platform/console.h"
#include "platform/data_log.h"
#include "seriale.h"

std::uint8_t buffer_dati_v[DIMENSIONE_BUFFER_VIVO];
std::uint8_t buffer_dati_old[DIMENSIONE_BUFFER_VIVO];
std::uint8_t gia_dati;
std::uint8_t pseudo_default;

void AzzeraVisualizzazione() {
  std::fill(std::begin(buffer_dati_v), std::end(buffer_dati_v), std::uint8_t{0});
  std::fill(std::begin(buffer_dati_old), std::end(buffer_dati_old), std::uint8_t{0});
  gia_dati = 0;
  pseudo_default = 0;
}

namespace {

// Entries of buffer_dati_v.
constexpr int VIVO_GIRI = 0;
constexpr int VIVO_LAMBDA = 1;
constexpr int VIVO_TPS = 2;
constexpr int VIVO_MINIMO_TPS = 3;
constexpr int VIVO_POSIZIONE = 4;
constexpr int VIVO_DEFAULT = 5;
constexpr int VIVO_SPIA_LAMBDA = 6;
constexpr int VIVO_SPIA_TPS = 7;
constexpr int VIVO_SPIA_LAMBDA_DISEGNATA = 8;
constexpr int VIVO_SPIA_TPS_DISEGNATA = 9;
constexpr int VIVO_TIPO_ACCENSIONE = 10;
constexpr int VIVO_TIPO_TPS = 12;
constexpr int VIVO_MINIMO_MONOBOSCH = 23;
constexpr int VALORI_MOSTRATI = 6;

// Bytes after the status byte of a live frame: 7 data bytes and the checksum, or 8 and
// the checksum when the ECU gave the build's own customer code.
constexpr std::int16_t DATI_FRAME_CORTO = 8;
constexpr std::int16_t DATI_FRAME_LUNGO = 9;

// Screen layout.
constexpr int RIGA_TITOLO = 3;
constexpr int COLONNA_ETICHETTE = 10;
constexpr int COLONNA_VALORI = 46;
constexpr int PRIMA_RIGA_VALORI = 7;
constexpr int PASSO_RIGHE = 2;

constexpr int COLONNA_SPIA_LAMBDA = 66;
constexpr int RIGA_SPIA_LAMBDA_ALTA = 9;  // state 2; states 1 and 0 lie 3 and 6 rows lower
constexpr int PASSO_SPIA_LAMBDA = 3;
constexpr std::uint8_t STATI_SPIA_LAMBDA = 3;
constexpr int COLONNA_SPIA_TPS_SINISTRA = 17;  // state 0; each further state 4 columns right
constexpr int PASSO_SPIA_TPS = 4;
constexpr int RIGA_SPIA_TPS = 21;
constexpr std::uint8_t STATI_SPIA_TPS = 4;

constexpr int COLONNA_ETICHETTA_LAMBDA = 64;
constexpr int RIGA_ETICHETTA_LAMBDA = 7;
constexpr int COLONNA_ETICHETTA_TPS = 11;
constexpr int RIGA_ETICHETTA_TPS = 21;

// Full attributes of the indicator cells: background and foreground alike, so the two
// blanks show as a solid block.
constexpr int ATTRIBUTO_SPENTO = 0x00;
constexpr int ATTRIBUTO_TESTO = 0x0F;
constexpr int ATTRIBUTI_LAMBDA[STATI_SPIA_LAMBDA] = {0x22, 0x66, 0x44};  // green, brown, red
constexpr int ATTRIBUTI_TPS[STATI_SPIA_TPS] = {0x77, 0x22, 0x66, 0x44};  // grey, green, brown, red

std::int16_t numero_dati;

bool ClienteProprio() { return cliente == CodiceCliente(); }

// The cell of each state. A state the ECU should never send has no cell: it erases the
// old one and lights nothing, and a later valid state finds nothing of it to erase.
int RigaSpiaLambda(std::uint8_t stato) { return RIGA_SPIA_LAMBDA_ALTA + PASSO_SPIA_LAMBDA * (2 - stato); }
int ColonnaSpiaTps(std::uint8_t stato) { return COLONNA_SPIA_TPS_SINISTRA + PASSO_SPIA_TPS * stato; }

// The yellow box around the two cells of an indicator state that start at (x, y).
void Riquadro(int x, int y) {
  CreaRettangolo(static_cast<std::int16_t>(x - 1), static_cast<std::int16_t>(x + 2),
                 static_cast<std::int16_t>(y - 1), static_cast<std::int16_t>(y + 1), COLORE_GIALLO);
}

void DisegnaCornice() {
  CentraStringa(testi->menu_gen[0], RIGA_TITOLO, COLORE_ROSSO_CHIARO);
  for (int i = 0; i < VALORI_MOSTRATI; ++i) {
    gotoxy(COLONNA_ETICHETTE, PRIMA_RIGA_VALORI + PASSO_RIGHE * i);
    cprintf(comuni.formato_s, testi->menu_view[i].s);
  }
  if (!ClienteProprio()) return;
  for (int stato = STATI_SPIA_LAMBDA - 1; stato >= 0; --stato)
    Riquadro(COLONNA_SPIA_LAMBDA, RigaSpiaLambda(static_cast<std::uint8_t>(stato)));
  for (std::uint8_t stato = 0; stato < STATI_SPIA_TPS; ++stato)
    Riquadro(ColonnaSpiaTps(stato), RIGA_SPIA_TPS);
  textcolor(COLORE_ROSSO_CHIARO);
  gotoxy(COLONNA_ETICHETTA_LAMBDA, RIGA_ETICHETTA_LAMBDA);
  cprintf(comuni.formato_s, testi->etichetta_lambda.s);
  gotoxy(COLONNA_ETICHETTA_TPS, RIGA_ETICHETTA_TPS);
  cprintf(comuni.formato_s, comuni.tps.s);
  textcolor(COLORE_BIANCO);
}

void ScriviCella(int x, int y, int attributo) {
  textattr(attributo);
  gotoxy(x, y);
  cprintf(comuni.formato_s, comuni.cancella_spia.s);
}

void DisegnaSpie() {
  std::uint8_t* v = buffer_dati_v;
  const std::uint8_t lambda = v[VIVO_SPIA_LAMBDA];
  const std::uint8_t lambda_prima = v[VIVO_SPIA_LAMBDA_DISEGNATA];
  if (lambda != lambda_prima && lambda_prima < STATI_SPIA_LAMBDA)
    ScriviCella(COLONNA_SPIA_LAMBDA, RigaSpiaLambda(lambda_prima), ATTRIBUTO_SPENTO);
  if (lambda < STATI_SPIA_LAMBDA)
    ScriviCella(COLONNA_SPIA_LAMBDA, RigaSpiaLambda(lambda), ATTRIBUTI_LAMBDA[lambda]);

  const std::uint8_t tps = v[VIVO_SPIA_TPS];
  const std::uint8_t tps_prima = v[VIVO_SPIA_TPS_DISEGNATA];
  if (tps != tps_prima && tps_prima < STATI_SPIA_TPS)
    ScriviCella(ColonnaSpiaTps(tps_prima), RIGA_SPIA_TPS, ATTRIBUTO_SPENTO);
  if (tps < STATI_SPIA_TPS) ScriviCella(ColonnaSpiaTps(tps), RIGA_SPIA_TPS, ATTRIBUTI_TPS[tps]);
  textattr(ATTRIBUTO_TESTO);

  v[VIVO_SPIA_LAMBDA_DISEGNATA] = lambda;
  v[VIVO_SPIA_TPS_DISEGNATA] = tps;
}

std::uint8_t MinimoTpsMostrato() {
  const std::uint8_t* v = buffer_dati_v;
  if (TpsInvertito(v[VIVO_TIPO_TPS])) return Invertito(v[VIVO_MINIMO_TPS]);
  if (v[VIVO_TIPO_TPS] == TPS_MONOBOSCH) return v[VIVO_MINIMO_MONOBOSCH];
  return v[VIVO_MINIMO_TPS];
}

std::uint8_t LambdaMostrata(std::uint8_t tipo_sonda) {
  const std::uint8_t lambda = buffer_dati_v[VIVO_LAMBDA];
  return SondaInvertita(tipo_sonda) ? Invertito(lambda) : lambda;
}

void ScriviValore(int i, std::uint8_t tipo_sonda) {
  const std::uint8_t* v = buffer_dati_v;
  switch (i) {
    case VIVO_GIRI:
      StampaGiri(v[VIVO_GIRI], v[VIVO_TIPO_ACCENSIONE]);
      break;
    case VIVO_LAMBDA:
      StampaAnalogico(LambdaMostrata(tipo_sonda));
      break;
    case VIVO_TPS:
      StampaAnalogico(v[VIVO_TPS]);
      break;
    case VIVO_MINIMO_TPS:
      StampaAnalogico(MinimoTpsMostrato());
      break;
    case VIVO_POSIZIONE:
      StampaPosizione(v[VIVO_POSIZIONE], 0);
      break;
    case VIVO_DEFAULT:
      // Cyan marks a default position the view has not yet seen change.
      if (gia_dati == 0 && pseudo_default == 0) textcolor(COLORE_CIANO);
      StampaPosizione(v[VIVO_DEFAULT], 0);
      textcolor(COLORE_GIALLO);
      break;
    default:
      break;
  }
}

std::string Volt(std::uint8_t digitale) {
  char numero[LUNGHEZZA_NUMERO];
  NumeroAnalogico(numero, sizeof numero, digitale);
  return numero;
}

// The data log's row of the frame just drawn, when a log is kept: each value as the view
// shows it, without its unit; an indicator state only while it lights a cell.
void RegistraFrame(std::uint8_t tipo_sonda) {
  platform::DataLog* registro = platform::active_data_log();
  if (!registro) return;
  const std::uint8_t* v = buffer_dati_v;
  std::string campi[NUMERO_COLONNE_REGISTRO];
  campi[REG_GIRI] = std::to_string(ConversioneGiri(v[VIVO_GIRI], v[VIVO_TIPO_ACCENSIONE]));
  campi[REG_LAMBDA] = Volt(LambdaMostrata(tipo_sonda));
  campi[REG_TPS] = Volt(v[VIVO_TPS]);
  campi[REG_MINIMO_TPS] = Volt(MinimoTpsMostrato());
  campi[REG_POSIZIONE] = std::to_string(v[VIVO_POSIZIONE]);
  campi[REG_DEFAULT] = std::to_string(v[VIVO_DEFAULT]);
  if (ClienteProprio()) {
    if (v[VIVO_SPIA_LAMBDA] < STATI_SPIA_LAMBDA) campi[REG_SPIA_LAMBDA] = std::to_string(v[VIVO_SPIA_LAMBDA]);
    if (v[VIVO_SPIA_TPS] < STATI_SPIA_TPS) campi[REG_SPIA_TPS] = std::to_string(v[VIVO_SPIA_TPS]);
  }
  registro->row(campi);
}

// The live request: the reply opens with the status byte, a failed wait or a wrong status
// pauses before the next request, and a key waiting before a request ends the view.
constexpr std::uint8_t RICHIESTA_VIVO[] = {OP_VALORI_VIVO};
constexpr RegoleScambio REGOLE_VIVO{.pausa_dopo_attesa = true, .stato_in_testa = true, .fine_su_tasto = true};

// The rest of a live frame after its status byte: the values and their checksum. A whole
// frame is drawn, an incomplete or corrupted one dropped; either way the next frame is
// asked for at once.
bool UnFrame(std::uint8_t) {
  if (AspettaCaratteri(numero_dati) != 0) return false;
  for (int i = 0; i < numero_dati - 1; ++i) buffer_dati_v[i] = PrendiByte();
  const std::uint8_t atteso = CheckSum();
  if (PrendiByte() == atteso) StampaValori();
  return false;
}

}  // namespace

void StampaGiri(std::uint8_t digitale, std::uint8_t n_cil) {
  char testo[LUNGHEZZA_VALORE];
  TestoGiri(testo, sizeof testo, digitale, n_cil);
  cprintf(comuni.formato_s, testo);
}

void StampaValori() {
  if (ValoreSettaggio(SET_TIPO_SONDA) != 0) return;
  const std::uint8_t tipo_sonda = recived_byte;
  if (ClienteProprio()) DisegnaSpie();

  textcolor(COLORE_GIALLO);
  for (int i = 0; i < VALORI_MOSTRATI; ++i) {
    if (gia_dati == 1 && buffer_dati_v[i] == buffer_dati_old[i]) continue;
    const int y = PRIMA_RIGA_VALORI + PASSO_RIGHE * i;
    gotoxy(COLONNA_VALORI, y);
    cprintf(comuni.formato_s, comuni.cancella_valore.s);
    gotoxy(COLONNA_VALORI, y);
    ScriviValore(i, tipo_sonda);
    buffer_dati_old[i] = buffer_dati_v[i];
  }
  gia_dati = 1;
  textcolor(COLORE_BIANCO);
  RegistraFrame(tipo_sonda);
}

void VisualizzazioneParametri() {
  platform::DataLog* registro = platform::active_data_log();
  if (registro) registro->start_session(COLONNE_REGISTRO);
  numero_dati = DATI_FRAME_CORTO;
  pseudo_default = 0;
  gia_dati = 0;
  if (RiceviDato(DATO_STATO_VIVO) == 0 && (recived_byte & BIT_DEFAULT_NON_APPRESO) != 0) pseudo_default = 1;

  DisegnaCornice();
  if (ClienteProprio()) numero_dati = DATI_FRAME_LUNGO;

  if (ValoreSettaggio(SET_TIPO_ACCENSIONE) != 0) return;
  buffer_dati_v[VIVO_TIPO_ACCENSIONE] = recived_byte;
  if (ValoreSettaggio(SET_TIPO_TPS) != 0) return;
  buffer_dati_v[VIVO_TIPO_TPS] = recived_byte;
  if (RiceviDato(DATO_MINIMO_MONOBOSCH) != 0) return;
  buffer_dati_v[VIVO_MINIMO_MONOBOSCH] = recived_byte;

  // num_timeout counts the loop's timed-out waits; the setting read of every drawn frame
  // starts it again from 0.
  const FineScambio fine = Scambio(RICHIESTA_VIVO, REGOLE_VIVO, UnFrame);
  if (registro) registro->end_session();
  if (fine == FineScambio::TimeOut) return;
  ConsumaTasto();  // both codes of an extended key: nothing of it reaches the calling screen
}
