// The live view's pace: a configurator build on a pty, the ECU simulator paced at 4800 baud
// on another, for both live-frame lengths. Prints the frames drawn per second against the
// line's limit, the configurator's CPU time per second of viewing and the bytes it writes
// to its terminal per frame.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/ecu_sim_child.h"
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

// User plus system CPU time of a process, in seconds.
double TempoCpu(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string riga;
  std::getline(stat, riga);
  std::istringstream campi(riga.substr(riga.rfind(')') + 2));
  std::string campo;
  unsigned long utime = 0, stime = 0;
  for (int k = 3; k <= 15 && campi >> campo; ++k) {
    if (k == 14) utime = std::stoul(campo);
    if (k == 15) stime = std::stoul(campo);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The frames the view drew: each one reads the lambda-sensor type (setting 2) once.
std::size_t FrameDisegnati(const std::filesystem::path& traccia) {
  std::ifstream in(traccia);
  std::size_t n = 0;
  for (std::string riga; std::getline(in, riga);)
    if (riga.find("PC>ECU") != std::string::npos && riga.find("read setting 2 ") != std::string::npos) ++n;
  return n;
}

struct Misura {
  double frame_al_secondo = 0;
  double cpu = 0;  // seconds of CPU per second of viewing
  double byte_per_frame = 0;
};

bool Misura1(const char* cliente, Misura& misura) {
  const std::filesystem::path traccia =
      std::filesystem::temp_directory_path() / ("bench_live_" + std::to_string(getpid()) + "_" + cliente);
  std::filesystem::remove(traccia);
  e2e::EcuSimChild ecu(ZEL_ECU_SIM,
                       {"--paced", "--baud", "4800", "--customer", cliente, "--trace-file", traccia});
  if (ecu.pty_path().empty()) {
    std::fprintf(stderr, "the simulator offered no terminal\n%s", ecu.errors().c_str());
    return false;
  }

  e2e::ChildSpec spec;
  spec.program = ZEL_CONFIGURATOR;
  spec.environment = {{"ZEL_COM1", ecu.pty_path()},
                      {"ZEL_COM2", "/nonexistent"},
                      {"TERM", "xterm-256color"},
                      {"LC_ALL", "C.UTF-8"}};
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
  const std::size_t frame_prima = FrameDisegnati(traccia);
  const double cpu_prima = TempoCpu(configuratore.pid());
  const auto inizio = Orologio::now();
  term.Leggi(std::chrono::milliseconds(static_cast<int>(secondi_di_misura * 1000)));
  const double secondi = std::chrono::duration<double>(Orologio::now() - inizio).count();
  const double cpu = TempoCpu(configuratore.pid()) - cpu_prima;
  const std::size_t frame = FrameDisegnati(traccia) - frame_prima;
  const std::size_t byte = term.Byte() - byte_prima;

  term.Dimentica();
  term.Scrivi("x");
  term.Leggi(std::chrono::seconds(5), "AUTOREGISTRANTE");
  term.Scrivi("q");
  term.Leggi(std::chrono::seconds(2));
  std::filesystem::remove(traccia);

  misura.frame_al_secondo = static_cast<double>(frame) / secondi;
  misura.cpu = cpu / secondi;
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
  std::printf("live view against ecu-sim --paced at 4800 baud, %.0f s of viewing each\n", secondi_di_misura);
  int esito = 0;
  for (const Caso& c : casi) {
    // Per frame: the request 11, 11; the reply of status, data and checksum; the setting
    // read of the lambda-sensor type, three bytes each way.
    const int byte_linea = 2 + (1 + c.dati + 1) + 3 + 3;
    const double limite = baud / bit_per_byte / byte_linea;
    Misura m;
    if (!Misura1(c.cliente, m)) {
      esito = 1;
      continue;
    }
    std::printf("%-30s %6.2f frames/s, line limit %6.2f (%d bytes a frame): %5.1f %% of the limit\n", c.nome,
                m.frame_al_secondo, limite, byte_linea, 100 * m.frame_al_secondo / limite);
    std::printf("%-30s CPU %5.2f %% of one core, %6.1f bytes to the terminal a frame\n", "", 100 * m.cpu,
                m.byte_per_frame);
  }
  return esito;
}
