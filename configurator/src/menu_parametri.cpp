#include "configurator/menu_parametri.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "configurator/conversioni.h"
#include "configurator/immissione.h"
#include "configurator/protocollo.h"
#include "configurator/schermo.h"
#include "configurator/tabella_settaggi.h"
#include "configurator/tasti.h"
#include "configurator/visualizzazione.h"
#include "cost.h"
#include "messages/catalogo.h"
#include "platform/console.h"

namespace {

constexpr std::uint16_t RIGA_TITOLO = 3;
constexpr int COLONNA_PROMPT = 10;
constexpr int RIGA_PROMPT = 8;
constexpr std::uint8_t RIGA_CAMPO = 10;
constexpr int COLONNA_INTESTAZIONE_SCELTA = 10;
constexpr int RIGHE_DA_INTESTAZIONE_A_OPZIONI = 2;
// GestioneCursore puts the marker three columns left of its x; the options stand one
// column right of it.
constexpr int DA_OPZIONI_A_CURSORE = 1;

// The inverse of the scale in ConversioneDigitaleAnalogica: 256 counts span 5 V, so 2.5 V is 128.
constexpr double CONTEGGI_PER_VOLT = 256.0 / 5.0;
constexpr double MEZZO = 0.5;
constexpr double FATTORE_GIRI = 3.9;

constexpr char SEGNO_MENO = '-';
constexpr float MASSIMA_POSIZIONE = 100;
constexpr std::uint8_t BIT_SEGNO = 0x80;

constexpr std::uint8_t BYTE_PIENO = 255;

void ScriviA(int x, int y, const char* testo) {
  gotoxy(x, y);
  cprintf(comuni.formato_s, testo);
}

int RigaOpzioni(DisposizioneScelta d) { return d.riga_intestazione + RIGHE_DA_INTESTAZIONE_A_OPZIONI; }

}  // namespace

std::int16_t CicloMenuParametri(const MenuParametri& m) {
  std::int16_t riga = 0;
  bool ridisegna = true;
  for (;;) {
    if (ridisegna) StampaSettaggi(m.menu);
    const std::int16_t scelta = GestioneCursore(1, riga, m.ultima_riga, m.prima_riga, m.colonna, 0, m.attesa);
    if (scelta == CURSORE_INTERROTTO) return 1;
    if (scelta == TASTO_ESC) return 0;
    ridisegna = true;
    if (scelta >= TASTO_SPAZIO) {
      riga = static_cast<std::int16_t>(scelta - TASTO_SPAZIO);
      VisualizzazioneParametri();
      continue;
    }
    riga = scelta;
    switch (m.azione(static_cast<std::uint8_t>(riga))) {
      case Esito::Ridisegna:
        break;
      case Esito::Intatto:
        ridisegna = false;
        break;
      case Esito::Fine:
        return 1;
    }
  }
}

std::int16_t LeggiDatoIn(std::uint8_t indirizzo, std::uint8_t slot) {
  // A failed read leaves the slot with its previous value.
  if (RiceviDato(indirizzo) != 0) return 1;
  buffer_dati[slot] = recived_byte;
  return 0;
}

std::int16_t LeggiSettaggioIn(std::uint8_t numero, std::uint8_t slot) {
  if (ValoreSettaggio(numero) != 0) return 1;
  buffer_dati[slot] = recived_byte;
  return 0;
}

float NumeroImmesso() { return static_cast<float>(std::atof(dato)); }

std::uint8_t SchermoValore(const char* titolo, std::uint8_t colore, const char* prompt,
                           std::uint8_t si_virgola, std::uint8_t negativo, float& numero) {
  CentraStringa(titolo, RIGA_TITOLO, colore);
  ScriviA(COLONNA_PROMPT, RIGA_PROMPT, prompt);
  if (ImmissioneValore(si_virgola, negativo, RIGA_CAMPO) != 0) return 1;
  numero = NumeroImmesso();
  return 0;
}

// The limits are applied before the cast, since converting a float outside the byte's range is
// undefined. The fraction is dropped, not rounded: 99.9 becomes 99.
std::uint8_t ByteEntro(float x, float minimo, float massimo) {
  if (x > massimo) x = massimo;
  if (x < minimo) x = minimo;
  return static_cast<std::uint8_t>(std::trunc(x));
}

float ConteggioTensione(float volt, bool arrotonda) {
  // ByteEntro truncates later, so the added half turns that into rounding: 1.01 V is 51.7 counts,
  // giving 51 without it and 52 with it.
  return static_cast<float>(volt * CONTEGGI_PER_VOLT + (arrotonda ? MEZZO : 0.0));
}

float PeriodoGiri(float giri, std::uint8_t n_cil) {
  // With the default numerator 30000, 3000 rpm gives 39. A speed of 0 divides to infinity, which
  // ByteEntro holds to its maximum.
  return static_cast<float>(NumeratoreGiri(n_cil) / static_cast<double>(giri) * FATTORE_GIRI);
}

std::uint8_t PosizioneConSegno(const char* testo) {
  // The sign comes from the text and the magnitude is converted separately: "-35" becomes 35 with
  // bit 7 set, 163.
  const bool negativa = testo[0] == SEGNO_MENO;
  if (negativa) ++testo;
  // A second minus sign would read as a negative magnitude: held to 0 like any other
  // number below the range.
  const std::uint8_t passi = ByteEntro(static_cast<float>(std::atof(testo)), 0, MASSIMA_POSIZIONE);
  return negativa ? static_cast<std::uint8_t>(passi | BIT_SEGNO) : passi;
}

std::uint8_t SchermoPosizioneConSegno(const char* titolo, std::uint8_t& byte) {
  CentraStringa(titolo, RIGA_TITOLO, COLORE_ROSSO_CHIARO);
  ScriviA(COLONNA_PROMPT, RIGA_PROMPT, testi->immettere_piu_meno_100);
  if (ImmissioneValore(0, 1, RIGA_CAMPO) != 0) return 1;
  byte = PosizioneConSegno(dato);
  return 0;
}

void DisegnaScelta(const char* titolo, const Testo* opzioni, std::uint8_t numero, DisposizioneScelta d) {
  CentraStringa(titolo, RIGA_TITOLO, COLORE_ROSSO_CHIARO);
  textcolor(COLORE_GIALLO);
  ScriviA(COLONNA_INTESTAZIONE_SCELTA, d.riga_intestazione, testi->possibile_scelta);
  textcolor(COLORE_BIANCO);
  for (int k = 0; k < numero; ++k) ScriviA(d.colonna_opzioni, RigaOpzioni(d) + k, opzioni[k]);
}

std::int16_t CursoreScelta(std::uint8_t numero, std::int16_t corrente, DisposizioneScelta d) {
  // The leading 0 disables the space bar, so the result is a plain index or ESC. The last line's
  // index is passed, not the count, so numero must be at least 1: 0 would wrap to 255.
  const std::int16_t scelta = GestioneCursore(
      0, corrente, static_cast<std::uint8_t>(numero - 1), static_cast<std::uint8_t>(RigaOpzioni(d)),
      static_cast<std::uint8_t>(d.colonna_opzioni - DA_OPZIONI_A_CURSORE), 0);
  return scelta == TASTO_ESC ? SCELTA_ANNULLATA : scelta;
}

std::int16_t SceltaOpzione(const char* titolo, const Testo* opzioni, std::uint8_t numero,
                           std::int16_t corrente, DisposizioneScelta d) {
  DisegnaScelta(titolo, opzioni, numero, d);
  return CursoreScelta(numero, corrente, d);
}

void AlzaIsteresiUscita(std::uint8_t nuova, std::uint8_t precedente) {
  if (nuova <= precedente || RiceviDato(DATO_ISTERESI_USCITA_MINIMO) != 0) return;
  // Wrapped round, a margin near the top would end below the hysteresis it is to stay above.
  const int alzata = std::min(recived_byte + (nuova - precedente), int{BYTE_PIENO});
  static_cast<void>(SendDato(static_cast<std::uint8_t>(alzata), DATO_ISTERESI_USCITA_MINIMO));
}

std::int16_t ApriGruppo() { return MandaComandoGenerale(OP_GRUPPO_SCRITTURE, 1, GRUPPO_INIZIO, 0); }

std::int16_t ChiudiGruppo() { return MandaComandoGenerale(OP_GRUPPO_SCRITTURE, 1, GRUPPO_FINE, 0); }

std::int16_t ChiudiGruppoDopoErrore() {
  timeout_senza_schermo = 1;
  const std::int16_t chiuso = ChiudiGruppo();
  timeout_senza_schermo = 0;
  return chiuso;
}
