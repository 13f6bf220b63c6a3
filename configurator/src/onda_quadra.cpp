#include "configurator/onda_quadra.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "configurator/conversioni.h"
#include "configurator/immissione.h"
#include "configurator/menu_parametri.h"
#include "configurator/protocollo.h"
#include "configurator/schermo.h"
#include "configurator/tabella_settaggi.h"
#include "configurator/tasti.h"
#include "cost.h"
#include "messages/catalogo.h"
#include "platform/console.h"

namespace {

// The wave's slots in buffer_dati.
constexpr std::uint8_t SLOT_ALTO = 25;
constexpr std::uint8_t SLOT_BASSO = 26;
constexpr std::uint8_t SLOT_NUMERO = 27;
constexpr std::uint8_t SLOT_SCONNESSA_L = 28;
constexpr std::uint8_t SLOT_SCONNESSA_H = 29;

// The standard wave: 0.48 s high, 0.40 s low, no disconnected-sensor phase.
constexpr std::uint8_t STANDARD_ALTO = 24;
constexpr std::uint8_t STANDARD_BASSO = 20;

constexpr int RIGA_EMULAZIONE = 5;

// The steps and periods of the wave's times (testi_valori.h): at most 254 whole periods
// before the remainder.
constexpr double PASSI_PER_SECONDO = 50;
constexpr float PERIODI_MASSIMI = 254;
constexpr std::uint8_t H_MASSIMO = 255;

// The menu's two choices, one blank row apart.
constexpr std::uint16_t RIGA_TITOLO = 3;
constexpr int COLONNA_SCELTE = 11;
constexpr std::uint8_t RIGA_STANDARD = 8;
constexpr std::uint8_t COLONNA_CURSORE = 10;
constexpr int COLONNA_MARCATORE = COLONNA_CURSORE - 3;  // where GestioneCursore draws "-->"
constexpr std::int16_t SCELTA_STANDARD = 0;
constexpr std::int16_t SCELTA_COSTRUITA = 1;

// The questions: the label, the prompt and the entry field under the wave summary.
constexpr int COLONNA_ETICHETTA = 14;
constexpr int RIGA_ETICHETTA = 15;
constexpr int COLONNA_PROMPT = 10;
constexpr int RIGA_PROMPT = 17;
constexpr std::uint8_t RIGA_CAMPO = 19;

// The summary lines.
constexpr int COLONNA_RIEPILOGO = 10;
constexpr int RIGA_RIEPILOGO = 5;
constexpr int RIGHE_TRA_RIEPILOGHI = 2;

void ScriviA(int x, int y, const char* testo) {
  gotoxy(x, y);
  cprintf(comuni.formato_s, testo);
}

// One question under the current wave; 0 and the typed number when confirmed, 1 when it
// was skipped with ESC or an empty field.
std::uint8_t Domanda(int indice, int colore, const char* prompt, double& v) {
  StampaValoriOnda();
  textcolor(colore);
  ScriviA(COLONNA_ETICHETTA, RIGA_ETICHETTA, testi->domande_onda[indice]);
  textcolor(COLORE_BIANCO);
  ScriviA(COLONNA_PROMPT, RIGA_PROMPT, prompt);
  if (ImmissioneValore(1, 0, RIGA_CAMPO) != 0) return 1;
  v = std::atof(dato);
  return 0;
}

// A level time in seconds as 20 ms steps, 1 to 255.
std::uint8_t PassiLivello(double secondi) {
  return ByteEntro(static_cast<float>(secondi * 1000 / MS_PER_PASSO_ONDA), 1, 255);
}

// A level-time question written to `slot` and `indirizzo`; 0 unless the write failed.
std::int16_t DomandaLivello(int indice, int colore, std::uint8_t slot, std::uint8_t indirizzo) {
  double v = 0;
  if (Domanda(indice, colore, testi->immettere_0_51_sec, v) != 0) return 0;
  buffer_dati[slot] = PassiLivello(v);
  return SendDato(buffer_dati[slot], indirizzo);
}

// The disconnected-sensor time in seconds as the pair (H, L).
void PeriodiSconnessa(double secondi, std::uint8_t& h, std::uint8_t& l) {
  const auto periodi = static_cast<float>(secondi / SECONDI_PER_PERIODO_ONDA);
  if (periodi > PERIODI_MASSIMI) {
    h = H_MASSIMO;
    l = 0;
    return;
  }
  h = static_cast<std::uint8_t>(std::trunc(periodi));
  // The remainder is held in single precision, as every typed value is, before it is
  // truncated: 5.12 has no exact binary form, and in double precision 6 s would come out
  // one step short (43.999...).
  const auto resto = static_cast<float>((secondi - h * SECONDI_PER_PERIODO_ONDA) * PASSI_PER_SECONDO);
  l = static_cast<std::uint8_t>(static_cast<long>(std::trunc(resto)));
  if (l != 0) ++h;
}

// The four questions of the built wave, after reading the wave the ECU holds; each
// confirmed value is written at once. 0 unless a read or a write failed.
std::int16_t OndaCostruita() {
  std::uint8_t* b = buffer_dati;
  const struct {
    std::uint8_t indirizzo, slot;
  } letture[] = {{DATO_ONDA_ALTO, SLOT_ALTO},
                 {DATO_ONDA_BASSO, SLOT_BASSO},
                 {DATO_ONDA_SCONNESSA_L, SLOT_SCONNESSA_L},
                 {DATO_ONDA_SCONNESSA_H, SLOT_SCONNESSA_H},
                 {DATO_ONDA_NUMERO, SLOT_NUMERO}};
  for (const auto& lettura : letture) {
    if (RiceviDato(lettura.indirizzo) != 0) return 1;
    b[lettura.slot] = recived_byte;
  }

  if (DomandaLivello(0, COLORE_ROSSO_CHIARO, SLOT_ALTO, DATO_ONDA_ALTO) != 0) return 1;
  if (DomandaLivello(1, COLORE_VERDE, SLOT_BASSO, DATO_ONDA_BASSO) != 0) return 1;

  double v = 0;
  if (Domanda(2, COLORE_GRIGIO_CHIARO, testi->immettere_0_1305_sec, v) == 0) {
    PeriodiSconnessa(v, b[SLOT_SCONNESSA_H], b[SLOT_SCONNESSA_L]);
    if (SendDato(b[SLOT_SCONNESSA_L], DATO_ONDA_SCONNESSA_L) != 0) return 1;
    if (SendDato(b[SLOT_SCONNESSA_H], DATO_ONDA_SCONNESSA_H) != 0) return 1;
  }
  // The number of waves counts only before a disconnected-sensor phase.
  if (b[SLOT_SCONNESSA_L] == 0 && b[SLOT_SCONNESSA_H] == 0) return 0;
  if (Domanda(3, COLORE_CIANO, testi->immettere_1_255, v) != 0) return 0;
  b[SLOT_NUMERO] = ByteEntro(static_cast<float>(v), 1, 255);
  return SendDato(b[SLOT_NUMERO], DATO_ONDA_NUMERO);
}

// The standard wave, written field by field; 0 unless a write failed. The number of waves
// is kept by the ECU: without a disconnected-sensor phase it does not count.
std::int16_t OndaStandard() {
  std::uint8_t* b = buffer_dati;
  b[SLOT_ALTO] = STANDARD_ALTO;
  b[SLOT_BASSO] = STANDARD_BASSO;
  b[SLOT_SCONNESSA_L] = 0;
  b[SLOT_SCONNESSA_H] = 0;
  b[SLOT_NUMERO] = 0;
  return SendDato(STANDARD_ALTO, DATO_ONDA_ALTO) != 0 || SendDato(STANDARD_BASSO, DATO_ONDA_BASSO) != 0 ||
                 SendDato(0, DATO_ONDA_SCONNESSA_L) != 0 || SendDato(0, DATO_ONDA_SCONNESSA_H) != 0
             ? 1
             : 0;
}

// The choice between the two waves: the space bar starts it again on the built wave.
std::int16_t SceltaOnda() {
  CentraStringa(testi->titolo_onda, RIGA_TITOLO, COLORE_ROSSO_CHIARO);
  ScriviA(COLONNA_SCELTE, RIGA_STANDARD, testi->scelte_onda[0]);
  ScriviA(COLONNA_SCELTE, RIGA_STANDARD + 2, testi->scelte_onda[1]);
  for (;;) {
    const std::int16_t scelta = GestioneCursore(1, SCELTA_COSTRUITA, 1, RIGA_STANDARD, COLONNA_CURSORE, 1);
    if (scelta < TASTO_SPAZIO) return scelta;
    if (scelta - TASTO_SPAZIO == SCELTA_STANDARD) {
      // The marker starts again on the built wave: the one left on the standard wave goes.
      gotoxy(COLONNA_MARCATORE, RIGA_STANDARD);
      cprintf(comuni.formato_s, comuni.cancella_freccia.s);
    }
  }
}

}  // namespace

void CostruzioneOnda() {
  const std::int16_t scelta = SceltaOnda();
  if (scelta == TASTO_ESC) return;
  // Whichever way the wave went, it ends with the emulation type set to the square wave
  // and the group closed.
  static_cast<void>(InGruppo([scelta] {
    static_cast<void>(scelta == SCELTA_STANDARD ? OndaStandard() : OndaCostruita());
    static_cast<void>(MandaValoreSettaggio(EMULAZIONE_ONDA_QUADRA, SET_TIPO_EMULAZIONE));
    attive[RIGA_EMULAZIONE] = testi->scelte_emulazione[EMULAZIONE_ONDA_QUADRA];
    return std::int16_t{0};
  }));
}

void StampaValoriOnda() {
  const std::uint8_t* b = buffer_dati;
  char testo[LUNGHEZZA_VALORE];
  CentraStringa(testi->titolo_riepilogo_onda, RIGA_TITOLO, COLORE_ROSSO_CHIARO);
  ScriviA(COLONNA_RIEPILOGO, RIGA_RIEPILOGO, testi->riepilogo_onda[0]);
  TestoLivelloOnda(testo, sizeof testo, b[SLOT_ALTO]);
  cprintf(comuni.formato_s, testo);
  ScriviA(COLONNA_RIEPILOGO, RIGA_RIEPILOGO + RIGHE_TRA_RIEPILOGHI, testi->riepilogo_onda[1]);
  TestoLivelloOnda(testo, sizeof testo, b[SLOT_BASSO]);
  cprintf(comuni.formato_s, testo);
  const std::uint8_t h = b[SLOT_SCONNESSA_H];
  if (h == 0) return;
  ScriviA(COLONNA_RIEPILOGO, RIGA_RIEPILOGO + 2 * RIGHE_TRA_RIEPILOGHI, testi->riepilogo_onda[2]);
  TestoSconnessa(testo, sizeof testo, h, b[SLOT_SCONNESSA_L]);
  cprintf(comuni.formato_s, testo);
  ScriviA(COLONNA_RIEPILOGO, RIGA_RIEPILOGO + 3 * RIGHE_TRA_RIEPILOGHI, testi->riepilogo_onda[3]);
  TestoNumeroOnde(testo, sizeof testo, b[SLOT_NUMERO]);
  cprintf(comuni.formato_s, testo);
}
