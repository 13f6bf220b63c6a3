#include "configurator/conversioni.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "cost.h"
#include "messages/catalogo.h"

namespace {

constexpr float FONDO_SCALA = 5.0f;
constexpr float DIVISORE_ANALOGICO = 256.0f;

// The speed factor is the double nearest to 3.9 (a little below it); the product is then
// taken in extended precision, so a product that should end exactly in 50 lands just
// below and rounds down to the lower hundred.
constexpr double FATTORE_GIRI = 3.9;
constexpr long double OFFSET_GIRI = 50.0L;
constexpr std::uint8_t GIRI_MOTORE_FERMO = 255;
constexpr std::uint8_t MINIMO_DIGITALE_GIRI = 4;

constexpr double DIVISORE_SECONDI = 1000.0;
constexpr int CIFRE_VOLT_E_SECONDI = 2;

constexpr char CIFRA_ZERO = '0';
constexpr char PUNTO_DECIMALE = '.';
constexpr char SEGNO_MENO = '-';

// Appends characters to a caller's buffer, dropping what does not fit and always leaving
// the text zero-terminated.
class Scrittore {
 public:
  Scrittore(char* testo, std::size_t dimensione) : testo_(testo), dimensione_(dimensione) {
    if (dimensione_ > 0) testo_[0] = '\0';
  }
  void Aggiungi(char c) {
    if (usati_ + 1 >= dimensione_) return;
    testo_[usati_++] = c;
    testo_[usati_] = '\0';
  }
  void Aggiungi(const char* da, std::size_t quanti) {
    for (std::size_t k = 0; k < quanti; ++k) Aggiungi(da[k]);
  }
  void Ripeti(char c, int volte) {
    for (int k = 0; k < volte; ++k) Aggiungi(c);
  }

 private:
  char* testo_;
  std::size_t dimensione_;
  std::size_t usati_ = 0;
};

// Decimal text of a byte, for the "%s" of the catalogue's formats.
struct TestoByte {
  char c[4] = {};
  explicit TestoByte(unsigned value) { std::to_chars(c, c + sizeof c - 1, value); }
};

}  // namespace

bool TpsInvertito(std::uint8_t tipo_tps) {
  return tipo_tps == TPS_LINEARE_5_0 || tipo_tps == TPS_SWITCH_12_0;
}

bool SondaInvertita(std::uint8_t tipo_sonda) {
  return tipo_sonda == SONDA_5_0_TIPO_A || tipo_sonda == SONDA_5_0_TIPO_B;
}

std::uint8_t Invertito(std::uint8_t digitale) { return static_cast<std::uint8_t>(255 - digitale); }

std::uint8_t TpsVersoEcu(std::uint8_t conteggio, std::uint8_t tipo_tps, std::uint8_t isteresi) {
  if (TpsInvertito(tipo_tps)) return Invertito(conteggio);
  if (tipo_tps == TPS_MONOBOSCH)
    return conteggio > isteresi ? static_cast<std::uint8_t>(conteggio - isteresi) : 0;
  return conteggio;
}

std::uint8_t TpsDaEcu(std::uint8_t byte, std::uint8_t tipo_tps, std::uint8_t isteresi) {
  if (TpsInvertito(tipo_tps)) return Invertito(byte);
  if (tipo_tps == TPS_MONOBOSCH) return static_cast<std::uint8_t>(byte + isteresi);
  return byte;
}

unsigned NumeratoreGiri(std::uint8_t n_cil) {
  switch (n_cil) {
    case 1:  // 5 cylinders
      return 24000;
    case 2:  // 6 cylinders
      return 20000;
    case 3:  // 8 cylinders
      return 15000;
    default:  // 4 cylinders, both coil types and any other code
      return 30000;
  }
}

float ConversioneDigitaleAnalogica(std::uint8_t digitale) {
  return static_cast<float>(digitale) * FONDO_SCALA / DIVISORE_ANALOGICO;
}

std::uint16_t ConversioneGiri(std::uint8_t digitale, std::uint8_t n_cil) {
  if (digitale == GIRI_MOTORE_FERMO) return 0;
  digitale = std::max(digitale, MINIMO_DIGITALE_GIRI);
  unsigned q = NumeratoreGiri(n_cil) / digitale;
  long double t = static_cast<long double>(q) * static_cast<long double>(FATTORE_GIRI) + OFFSET_GIRI;
  auto giri = static_cast<unsigned>(t);
  return static_cast<std::uint16_t>(giri / 100 * 100);
}

void TestoAnalogico(char* testo, std::size_t dimensione, std::uint8_t value) {
  char numero[LUNGHEZZA_NUMERO];
  NumeroAnalogico(numero, sizeof numero, value);
  std::snprintf(testo, dimensione, comuni.formato_volt, numero);
}

void NumeroAnalogico(char* testo, std::size_t dimensione, std::uint8_t value) {
  FormattaNumero(testo, dimensione, ConversioneDigitaleAnalogica(value), CIFRE_VOLT_E_SECONDI);
}

void TestoPosizione(char* testo, std::size_t dimensione, std::uint8_t value, std::uint8_t segno) {
  if (segno == 0) {
    std::snprintf(testo, dimensione, comuni.formato_s, TestoByte(value).c);
    return;
  }
  // The byte holds 128 plus the magnitude. A byte without bit 7 does not match its sign
  // flag; its low seven bits are still the magnitude, so it reads as that, negative.
  std::snprintf(testo, dimensione, comuni.formato_negativo, TestoByte(value & 0x7Fu).c);
}

void TestoMilli(char* testo, std::size_t dimensione, std::uint8_t value) {
  std::snprintf(testo, dimensione, comuni.formato_ss, TestoByte(value).c, testi->unita_milli.s);
}

void TestoTempo(char* testo, std::size_t dimensione, std::uint8_t value, std::uint8_t base_ms) {
  auto secondi = static_cast<float>(base_ms * value / DIVISORE_SECONDI);
  char numero[LUNGHEZZA_NUMERO];
  FormattaNumero(numero, sizeof numero, secondi, CIFRE_VOLT_E_SECONDI);
  std::snprintf(testo, dimensione, comuni.formato_ss, numero, testi->unita_secondi.s);
}

void TestoGiri(char* testo, std::size_t dimensione, std::uint8_t digitale, std::uint8_t n_cil) {
  char numero[LUNGHEZZA_NUMERO];
  std::snprintf(numero, sizeof numero, comuni.formato_naturale, unsigned{ConversioneGiri(digitale, n_cil)});
  std::snprintf(testo, dimensione, comuni.formato_ss, numero, testi->unita_giri.s);
}

void FormattaNumero(char* testo, std::size_t dimensione, double valore, int cifre) {
  // The shortest correctly rounded decimal with `cifre` significant digits comes from the
  // scientific form (round half to even on the exact binary value); it is then laid out
  // again in fixed notation.
  cifre = std::clamp(cifre, 1, 40);
  char scientifico[64];
  auto [fine_scritto, errore] = std::to_chars(scientifico, scientifico + sizeof scientifico, valore,
                                              std::chars_format::scientific, cifre - 1);
  Scrittore uscita(testo, dimensione);
  if (errore != std::errc{}) return;
  const char* fine = fine_scritto;
  const char* p = scientifico;
  if (*p == SEGNO_MENO) {
    uscita.Aggiungi(SEGNO_MENO);
    ++p;
  }
  const char* e = std::find(p, fine, 'e');
  if (e == fine) {  // infinity or not a number: no digits to lay out
    uscita.Aggiungi(p, static_cast<std::size_t>(fine - p));
    return;
  }
  char cifre_testo[48];
  std::size_t n = 0;
  for (const char* c = p; c < e; ++c)
    if (*c != PUNTO_DECIMALE) cifre_testo[n++] = *c;
  while (n > 1 && cifre_testo[n - 1] == CIFRA_ZERO) --n;
  int esponente = 0;
  const char* inizio_esponente = e + 1;
  if (*inizio_esponente == '+') ++inizio_esponente;
  std::from_chars(inizio_esponente, fine, esponente);

  if (esponente < 0) {
    uscita.Aggiungi(CIFRA_ZERO);
    uscita.Aggiungi(PUNTO_DECIMALE);
    uscita.Ripeti(CIFRA_ZERO, -esponente - 1);
    uscita.Aggiungi(cifre_testo, n);
    return;
  }
  auto intere = static_cast<std::size_t>(esponente) + 1;
  if (n <= intere) {
    uscita.Aggiungi(cifre_testo, n);
    uscita.Ripeti(CIFRA_ZERO, static_cast<int>(intere - n));
    return;
  }
  uscita.Aggiungi(cifre_testo, intere);
  uscita.Aggiungi(PUNTO_DECIMALE);
  uscita.Aggiungi(cifre_testo + intere, n - intere);
}
