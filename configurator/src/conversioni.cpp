#include "configurator/conversioni.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "messages/catalogo.h"
#include "platform/console.h"

namespace {

constexpr float fondo_scala = 5.0f;
constexpr float divisore_analogico = 256.0f;

// The speed factor is the double nearest to 3.9 (a little below it); the product is then
// taken in extended precision, so a product that should end exactly in 50 lands just
// below and rounds down to the lower hundred.
constexpr double fattore_giri = 3.9;
constexpr long double offset_giri = 50.0L;
constexpr std::uint8_t giri_motore_fermo = 255;
constexpr std::uint8_t minimo_digitale_giri = 4;

constexpr double divisore_secondi = 1000.0;
constexpr int cifre_volt_e_secondi = 2;

constexpr char cifra_zero = '0';
constexpr char punto_decimale = '.';
constexpr char segno_meno = '-';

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

float ConversioneDigitaleAnalogica(std::uint8_t digitale) {
  return static_cast<float>(digitale) * fondo_scala / divisore_analogico;
}

std::uint16_t ConversioneGiri(std::uint8_t digitale, std::uint8_t n_cil) {
  if (digitale == giri_motore_fermo) return 0;
  digitale = std::max(digitale, minimo_digitale_giri);
  unsigned q = NumeratoreGiri(n_cil) / digitale;
  long double t = static_cast<long double>(q) * static_cast<long double>(fattore_giri) + offset_giri;
  auto giri = static_cast<unsigned>(t);
  return static_cast<std::uint16_t>(giri / 100 * 100);
}

void StampaAnalogico(std::uint8_t value) {
  char numero[lunghezza_numero];
  FormattaNumero(numero, sizeof numero, ConversioneDigitaleAnalogica(value), cifre_volt_e_secondi);
  cprintf(comuni.formato_volt, numero);
}

void StampaPosizione(std::uint8_t value, std::uint8_t segno) {
  if (segno == 0) {
    cprintf(comuni.formato_s, TestoByte(value).c);
    return;
  }
  // The byte holds 128 plus the magnitude. A byte without bit 7 does not match its sign
  // flag; its low seven bits are still the magnitude, so it prints as that, negative.
  cprintf(comuni.formato_negativo, TestoByte(value & 0x7Fu).c);
}

void StampaMilli(std::uint8_t value) { cprintf(comuni.formato_ss, TestoByte(value).c, testi->unita_milli.s); }

void StampaTempo(std::uint8_t value, std::uint8_t base_ms) {
  auto secondi = static_cast<float>(base_ms * value / divisore_secondi);
  char numero[lunghezza_numero];
  FormattaNumero(numero, sizeof numero, secondi, cifre_volt_e_secondi);
  cprintf(comuni.formato_ss, numero, testi->unita_secondi.s);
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
  if (*p == segno_meno) {
    uscita.Aggiungi(segno_meno);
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
    if (*c != punto_decimale) cifre_testo[n++] = *c;
  while (n > 1 && cifre_testo[n - 1] == cifra_zero) --n;
  int esponente = 0;
  const char* inizio_esponente = e + 1;
  if (*inizio_esponente == '+') ++inizio_esponente;
  std::from_chars(inizio_esponente, fine, esponente);

  if (esponente < 0) {
    uscita.Aggiungi(cifra_zero);
    uscita.Aggiungi(punto_decimale);
    uscita.Ripeti(cifra_zero, -esponente - 1);
    uscita.Aggiungi(cifre_testo, n);
    return;
  }
  auto intere = static_cast<std::size_t>(esponente) + 1;
  if (n <= intere) {
    uscita.Aggiungi(cifre_testo, n);
    uscita.Ripeti(cifra_zero, static_cast<int>(intere - n));
    return;
  }
  uscita.Aggiungi(cifre_testo, intere);
  uscita.Aggiungi(punto_decimale);
  uscita.Aggiungi(cifre_testo + intere, n - intere);
}
