// The live view's pace: a configurator build on a pty, an ECU paced at 4800 baud on another
// (ecu-sim unless the environment names another: see bench/ecu_under_test.h), for both
// live-frame lengths. Prints the frames drawn per second against the line's limit, the frame
// period against the wire time plus the ECU's declared reply delays, the configurator's CPU
// share and wake-ups per second (all its threads) and the bytes it writes to its terminal per
// frame. Against an ECU already on a port (BENCH_ECU_PORT), BENCH_ECU_CUSTOMER=own|universal
// says which frame it sends, and the frames are counted from the configurator's own line trace.
//
// BENCH_WINE_CONFIGURATOR=<configurator_it.exe of the Windows build> measures that program under
// Wine instead (run by BENCH_WINE_RUN, cmake/wine-run, in the prefix BENCH_WINE_PREFIX, whose
// COM1 is the link <prefix>-com1, pointed here at the ECU's terminal). Wine's own serial layer
// then sits between the program and the pty: the figures are the port under Wine, not under
// Windows. The CPU figures are left out there: the process measured would be Wine's starter.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "bench/ecu_under_test.h"
#include "bench/process_figures.h"
#include "e2e/pty_child.h"

namespace {

using Orologio = std::chrono::steady_clock;

constexpr double baud = 4800;
constexpr double bit_per_byte = 10;  // start, 8 data, stop
constexpr double secondi_di_misura = 10;

// The configurator's terminal: everything it writes is read and counted; the most recent
// output is kept for the texts the bench waits for.
class Terminale {
 public:
  explicit Terminale(int master) : master_(master) {}

  // Reads for `durata`, or until `testo` has appeared when one is given.
  bool Leggi(std::chrono::milliseconds durata, const std::string& testo = {}) {
    const auto fine = Orologio::now() + durata;
    while (Orologio::now() < fine) {
      if (!testo.empty() && recente_.find(testo) != std::string::npos) return true;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      char blocco[4096];
      ssize_t n = read(master_, blocco, sizeof blocco);
      if (n <= 0) return false;
      byte_ += static_cast<std::size_t>(n);
      recente_.append(blocco, static_cast<std::size_t>(n));
      if (recente_.size() > 65536) recente_.erase(0, recente_.size() - 16384);
    }
    return testo.empty();
  }
  void Scrivi(const std::string& tasti) { (void)!write(master_, tasti.data(), tasti.size()); }
  void Dimentica() { recente_.clear(); }
  std::size_t Byte() const { return byte_; }

 private:
  int master_;
  std::size_t byte_ = 0;
  std::string recente_;
};

// The frames the view drew: each one reads the lambda-sensor type (setting 2) once. The ECU's
// trace has a line for each request; the configurator's own trace (ZEL_TRACE) a line for each
// byte, and the read is the bytes 4, 2, 6 going out.
std::size_t FrameDisegnati(const std::filesystem::path& traccia, bool traccia_ecu) {
  std::ifstream in(traccia);
  std::size_t n = 0;
  if (traccia_ecu) {
    for (std::string riga; std::getline(in, riga);)
      if (riga.find("PC>ECU") != std::string::npos && riga.find("read setting 2 ") != std::string::npos) ++n;
    return n;
  }
  std::string uscita;
  for (std::string riga; std::getline(in, riga);) {
    if (riga.find(" out ") == std::string::npos) continue;
    uscita += riga.substr(riga.size() - 2);
    if (uscita.ends_with("040206")) ++n;
    if (uscita.size() > 64) uscita.erase(0, uscita.size() - 6);
  }
  return n;
}

// The Windows build under Wine, when the environment names it.
struct SottoWine {
  std::string programma, avvio, prefisso;
  static const SottoWine* dall_ambiente() {
    static const std::optional<SottoWine> letto = []() -> std::optional<SottoWine> {
      const char* exe = std::getenv("BENCH_WINE_CONFIGURATOR");
      const char* wine_run = std::getenv("BENCH_WINE_RUN");
      const char* wine_prefix = std::getenv("BENCH_WINE_PREFIX");
      if (!exe || !*exe || !wine_run || !*wine_run || !wine_prefix || !*wine_prefix) return std::nullopt;
      return SottoWine{exe, wine_run, wine_prefix};
    }();
    return letto ? &*letto : nullptr;
  }
};

struct Misura {
  double frame_al_secondo = 0;
  bench::Rates costo;
  double byte_per_frame = 0;
};

bool Misura1(const char* cliente, double& reazione, Misura& misura) {
  const std::filesystem::path traccia =
      std::filesystem::temp_directory_path() / ("bench_live_" + std::to_string(getpid()) + "_" + cliente);
  std::filesystem::remove(traccia);
  bench::EcuUnderTest ecu({"--customer", cliente, "--trace-file", traccia});
  reazione = ecu.reaction_seconds();

  e2e::ChildSpec spec;
  spec.program = ZEL_CONFIGURATOR;
  spec.environment = {{"ZEL_COM1", ecu.port()},
                      {"ZEL_COM2", "/nonexistent"},
                      {"TERM", "xterm-256color"},
                      {"LC_ALL", "C.UTF-8"}};
  if (const SottoWine* wine = SottoWine::dall_ambiente()) {
    const std::string collegamento = wine->prefisso + "-com1";
    std::filesystem::remove(collegamento);
    std::filesystem::create_symlink(ecu.port(), collegamento);
    spec.program = wine->avvio;
    spec.arguments = {"--prefix", wine->prefisso, wine->programma};
    spec.environment["ZEL_COM1"] = "COM1";
    spec.environment["ZEL_COM2"] = "COM2";
    spec.environment["ZEL_WINE_COM1"] = collegamento;
    spec.environment["ZEL_WINE_COM2"] = "/nonexistent/zel-wine-com2";
  }
  if (!ecu.started()) spec.environment["ZEL_TRACE"] = traccia;
  e2e::PtyChild configuratore(spec);
  Terminale term(configuratore.master());
  if (!term.Leggi(std::chrono::seconds(30), "AUTOREGISTRANTE")) {
    std::fprintf(stderr, "the configurator did not reach its main menu\n");
    return false;
  }
  term.Scrivi("1");
  if (!term.Leggi(std::chrono::seconds(10), " RPM")) {
    std::fprintf(stderr, "the live view showed no engine speed\n");
    return false;
  }
  term.Leggi(std::chrono::seconds(2));  // the view settles

  const std::size_t byte_prima = term.Byte();
  const std::size_t frame_prima = FrameDisegnati(traccia, ecu.started());
  const bench::ProcessFigures prima = bench::figures_of(configuratore.pid());
  term.Leggi(std::chrono::milliseconds(static_cast<int>(secondi_di_misura * 1000)));
  const bench::ProcessFigures dopo = bench::figures_of(configuratore.pid());
  const std::size_t frame = FrameDisegnati(traccia, ecu.started()) - frame_prima;
  const std::size_t byte = term.Byte() - byte_prima;
  const double secondi = dopo.wall - prima.wall;

  term.Dimentica();
  term.Scrivi("x");
  term.Leggi(std::chrono::seconds(5), "AUTOREGISTRANTE");
  term.Scrivi("q");
  term.Leggi(std::chrono::seconds(2));
  std::filesystem::remove(traccia);

  misura.frame_al_secondo = static_cast<double>(frame) / secondi;
  misura.costo = bench::rates_between(prima, dopo);
  misura.byte_per_frame = frame ? static_cast<double>(byte) / static_cast<double>(frame) : 0;
  return frame > 0;
}

}  // namespace

int main() {
  struct Caso {
    const char* nome;
    const char* cliente;
    int dati;  // data bytes of the live frame
  };
  const Caso casi[] = {{"own code, 8 data bytes", "own", 8},
                       {"universal code, 7 data bytes", "universal", 7}};
  // An ECU already on a port sends one kind of frame, the one declared.
  const char* porta = std::getenv("BENCH_ECU_PORT");
  const char* dichiarato = std::getenv("BENCH_ECU_CUSTOMER");
  const bool una_porta = porta != nullptr && *porta != '\0';
  std::printf("live view at 4800 baud, %.0f s of viewing each%s\n", secondi_di_misura,
              SottoWine::dall_ambiente() ? ", the Windows build under Wine" : "");
  int esito = 0;
  for (const Caso& c : casi) {
    if (una_porta && std::string(dichiarato ? dichiarato : "own") != c.cliente) continue;
    // Per frame: the request 11, 11; the reply of status, data and checksum; the setting
    // read of the lambda-sensor type, three bytes each way. Two replies, two reply delays.
    const int byte_linea = 2 + (1 + c.dati + 1) + 3 + 3;
    const double filo = byte_linea * bit_per_byte / baud;
    double reazione = 0;
    Misura m;
    if (!Misura1(c.cliente, reazione, m)) {
      esito = 1;
      continue;
    }
    const double periodo = 1 / m.frame_al_secondo;
    const double con_risposte = filo + 2 * reazione;
    std::printf("%-30s %6.2f frames/s, line limit %6.2f (%d bytes a frame): %5.3f of the limit\n", c.nome,
                m.frame_al_secondo, 1 / filo, byte_linea, m.frame_al_secondo * filo);
    std::printf("%-30s period %6.2f ms, wire %6.2f ms + reply delays %4.2f ms: ratio %5.3f\n", "",
                periodo * 1e3, filo * 1e3, 2 * reazione * 1e3, periodo / con_risposte);
    if (SottoWine::dall_ambiente()) continue;
    std::printf("%-30s CPU %5.2f %% of one core, %6.0f wake-ups/s, %6.1f bytes to the terminal a frame\n", "",
                100 * m.costo.cpu_share, m.costo.wake_ups_per_second, m.byte_per_frame);
  }
  return esito;
}
