#include "configurator/visualizzazione.h"

#include <charconv>

#include "configurator/conversioni.h"
#include "configurator/protocollo.h"
#include "configurator/schermo.h"
#include "cost.h"
#include "messages/catalogo.h"
#include "platform/console.h"
#include "seriale.h"

std::uint8_t buffer_dati_v[dimensione_buffer_vivo];
std::uint8_t buffer_dati_old[dimensione_buffer_vivo];
std::uint8_t gia_dati;
std::uint8_t pseudo_default;

namespace {

// Entries of buffer_dati_v.
constexpr int vivo_giri = 0;
constexpr int vivo_lambda = 1;
constexpr int vivo_tps = 2;
constexpr int vivo_minimo_tps = 3;
constexpr int vivo_posizione = 4;
constexpr int vivo_default = 5;
constexpr int vivo_spia_lambda = 6;
constexpr int vivo_spia_tps = 7;
constexpr int vivo_spia_lambda_disegnata = 8;
constexpr int vivo_spia_tps_disegnata = 9;
constexpr int vivo_tipo_accensione = 10;
constexpr int vivo_tipo_tps = 12;
constexpr int vivo_minimo_monobosch = 23;
constexpr int valori_mostrati = 6;

// Bytes after the status byte of a live frame: 7 data bytes and the checksum, or 8 and
// the checksum when the ECU gave the build's own customer code.
constexpr std::int16_t dati_frame_corto = 8;
constexpr std::int16_t dati_frame_lungo = 9;

// Screen layout.
constexpr int riga_titolo = 3;
constexpr int colonna_etichette = 10;
constexpr int colonna_valori = 46;
constexpr int prima_riga_valori = 7;
constexpr int passo_righe = 2;

constexpr int colonna_spia_lambda = 66;
constexpr int riga_spia_lambda_alta = 9;  // state 2; states 1 and 0 lie 3 and 6 rows lower
constexpr int passo_spia_lambda = 3;
constexpr std::uint8_t stati_spia_lambda = 3;
constexpr int colonna_spia_tps_sinistra = 17;  // state 0; each further state 4 columns right
constexpr int passo_spia_tps = 4;
constexpr int riga_spia_tps = 21;
constexpr std::uint8_t stati_spia_tps = 4;

constexpr int colonna_etichetta_lambda = 64;
constexpr int riga_etichetta_lambda = 7;
constexpr int colonna_etichetta_tps = 11;
constexpr int riga_etichetta_tps = 21;

// Full attributes of the indicator cells: background and foreground alike, so the two
// blanks show as a solid block.
constexpr int attributo_spento = 0x00;
constexpr int attributo_testo = 0x0F;
constexpr int attributi_lambda[stati_spia_lambda] = {0x22, 0x66, 0x44};  // green, brown, red
constexpr int attributi_tps[stati_spia_tps] = {0x77, 0x22, 0x66, 0x44};  // grey, green, brown, red

std::int16_t numero_dati;

bool ClienteProprio() { return cliente == CodiceCliente(); }

// The cell of each state. A state the ECU should never send has no cell: it erases the
// old one and lights nothing, and a later valid state finds nothing of it to erase.
int RigaSpiaLambda(std::uint8_t stato) { return riga_spia_lambda_alta + passo_spia_lambda * (2 - stato); }
int ColonnaSpiaTps(std::uint8_t stato) { return colonna_spia_tps_sinistra + passo_spia_tps * stato; }

// The yellow box around the two cells of an indicator state that start at (x, y).
void Riquadro(int x, int y) {
  CreaRettangolo(static_cast<std::int16_t>(x - 1), static_cast<std::int16_t>(x + 2),
                 static_cast<std::int16_t>(y - 1), static_cast<std::int16_t>(y + 1), COLORE_GIALLO);
}

void DisegnaCornice() {
  CentraStringa(testi->menu_gen[0], riga_titolo, COLORE_ROSSO_CHIARO);
  for (int i = 0; i < valori_mostrati; ++i) {
    gotoxy(colonna_etichette, prima_riga_valori + passo_righe * i);
    cprintf(comuni.formato_s, testi->menu_view[i].s);
  }
  if (!ClienteProprio()) return;
  for (int stato = stati_spia_lambda - 1; stato >= 0; --stato)
    Riquadro(colonna_spia_lambda, RigaSpiaLambda(static_cast<std::uint8_t>(stato)));
  for (std::uint8_t stato = 0; stato < stati_spia_tps; ++stato)
    Riquadro(ColonnaSpiaTps(stato), riga_spia_tps);
  textcolor(COLORE_ROSSO_CHIARO);
  gotoxy(colonna_etichetta_lambda, riga_etichetta_lambda);
  cprintf(comuni.formato_s, testi->etichetta_lambda.s);
  gotoxy(colonna_etichetta_tps, riga_etichetta_tps);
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
  const std::uint8_t lambda = v[vivo_spia_lambda];
  const std::uint8_t lambda_prima = v[vivo_spia_lambda_disegnata];
  if (lambda != lambda_prima && lambda_prima < stati_spia_lambda)
    ScriviCella(colonna_spia_lambda, RigaSpiaLambda(lambda_prima), attributo_spento);
  if (lambda < stati_spia_lambda)
    ScriviCella(colonna_spia_lambda, RigaSpiaLambda(lambda), attributi_lambda[lambda]);

  const std::uint8_t tps = v[vivo_spia_tps];
  const std::uint8_t tps_prima = v[vivo_spia_tps_disegnata];
  if (tps != tps_prima && tps_prima < stati_spia_tps)
    ScriviCella(ColonnaSpiaTps(tps_prima), riga_spia_tps, attributo_spento);
  if (tps < stati_spia_tps) ScriviCella(ColonnaSpiaTps(tps), riga_spia_tps, attributi_tps[tps]);
  textattr(attributo_testo);

  v[vivo_spia_lambda_disegnata] = lambda;
  v[vivo_spia_tps_disegnata] = tps;
}

std::uint8_t MinimoTpsMostrato() {
  const std::uint8_t* v = buffer_dati_v;
  switch (v[vivo_tipo_tps]) {
    case TPS_LINEARE_5_0:
    case TPS_SWITCH_12_0:
      return static_cast<std::uint8_t>(255 - v[vivo_minimo_tps]);
    case TPS_MONOBOSCH:
      return v[vivo_minimo_monobosch];
    default:
      return v[vivo_minimo_tps];
  }
}

void ScriviValore(int i, std::uint8_t tipo_sonda) {
  const std::uint8_t* v = buffer_dati_v;
  switch (i) {
    case vivo_giri:
      StampaGiri(v[vivo_giri], v[vivo_tipo_accensione]);
      break;
    case vivo_lambda: {
      const bool invertita = tipo_sonda == SONDA_5_0_TIPO_A || tipo_sonda == SONDA_5_0_TIPO_B;
      StampaAnalogico(invertita ? static_cast<std::uint8_t>(255 - v[vivo_lambda]) : v[vivo_lambda]);
      break;
    }
    case vivo_tps:
      StampaAnalogico(v[vivo_tps]);
      break;
    case vivo_minimo_tps:
      StampaAnalogico(MinimoTpsMostrato());
      break;
    case vivo_posizione:
      StampaPosizione(v[vivo_posizione], 0);
      break;
    case vivo_default:
      // Cyan marks a default position the view has not yet seen change.
      if (gia_dati == 0 && pseudo_default == 0) textcolor(COLORE_CIANO);
      StampaPosizione(v[vivo_default], 0);
      textcolor(COLORE_GIALLO);
      break;
    default:
      break;
  }
}

// The live request: the reply opens with the status byte, a failed wait or a wrong status
// pauses before the next request, and a key waiting before a request ends the view.
constexpr std::uint8_t richiesta_vivo[] = {OP_VALORI_VIVO};
constexpr RegoleScambio regole_vivo{.pausa_dopo_attesa = true, .stato_in_testa = true, .fine_su_tasto = true};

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
  char numero[lunghezza_numero] = {};
  std::to_chars(numero, numero + sizeof numero - 1, ConversioneGiri(digitale, n_cil));
  cprintf(comuni.formato_ss, numero, testi->unita_giri.s);
}

void StampaValori() {
  if (ValoreSettaggio(SET_TIPO_SONDA) != 0) return;
  const std::uint8_t tipo_sonda = recived_byte;
  if (ClienteProprio()) DisegnaSpie();

  textcolor(COLORE_GIALLO);
  for (int i = 0; i < valori_mostrati; ++i) {
    if (gia_dati == 1 && buffer_dati_v[i] == buffer_dati_old[i]) continue;
    const int y = prima_riga_valori + passo_righe * i;
    gotoxy(colonna_valori, y);
    cprintf(comuni.formato_s, comuni.cancella_valore.s);
    gotoxy(colonna_valori, y);
    ScriviValore(i, tipo_sonda);
    buffer_dati_old[i] = buffer_dati_v[i];
  }
  gia_dati = 1;
  textcolor(COLORE_BIANCO);
}

void VisualizzazioneParametri() {
  numero_dati = dati_frame_corto;
  pseudo_default = 0;
  gia_dati = 0;
  if (RiceviDato(DATO_STATO_VIVO) == 0 && (recived_byte & BIT_DEFAULT_NON_APPRESO) != 0) pseudo_default = 1;

  DisegnaCornice();
  if (ClienteProprio()) numero_dati = dati_frame_lungo;

  if (ValoreSettaggio(SET_TIPO_ACCENSIONE) != 0) return;
  buffer_dati_v[vivo_tipo_accensione] = recived_byte;
  if (ValoreSettaggio(SET_TIPO_TPS) != 0) return;
  buffer_dati_v[vivo_tipo_tps] = recived_byte;
  if (RiceviDato(DATO_MINIMO_MONOBOSCH) != 0) return;
  buffer_dati_v[vivo_minimo_monobosch] = recived_byte;

  // num_timeout counts the loop's timed-out waits; the setting read of every drawn frame
  // starts it again from 0.
  if (Scambio(richiesta_vivo, regole_vivo, UnFrame) == FineScambio::TimeOut) return;
  ConsumaTasto();  // both codes of an extended key: nothing of it reaches the calling screen
}
