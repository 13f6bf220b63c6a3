// Every screen of the vehicle configuration and the square wave shows its build's texts
// at the same places in all three catalogues.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "vettura_di_prova.h"

namespace {

// One build of the program: the catalogue it is started with, and a short name that ends up in the
// test's name.
struct Lingua {
  const char* nome;
  const Catalogo* catalogo;
};

class Cataloghi : public VetturaDiProva, public ::testing::WithParamInterface<Lingua> {
 protected:
  // A text expected at column x (0: centred) of row y.
  struct Atteso {
    int x, y;
    const char* testo;
  };
  // A screen is described by the keys that lead to it from the freshly drawn table and by the
  // texts to look for once those keys are used up.
  struct Schermata {
    const char* nome;
    std::function<void(harness::Tastiera&)> tasti;
    std::vector<Atteso> testi;
  };

  // Each screen gets a fresh start, so the keys and writes of one cannot affect the next.
  void Verifica(const Schermata& s) {
    SCOPED_TRACE(s.nome);
    Avvia(GetParam().catalogo);
    // This has to follow the start and precede the run, because the menu reads the byte only when
    // the square wave is built. At 0 the two last summary lines and the question on the number of
    // waves would be missing.
    Memoria().set_data(173, 1);  // a disconnected-sensor phase: every summary line and question
    auto t = Tasti();
    s.tasti(t);
    // The run stops when the keys are used up, with the menu still waiting for input, so the
    // screen under test is still in view when it is read.
    EseguiFinoAllaFineDeiTasti();
    for (const Atteso& a : s.testi) {
      const int n = static_cast<int>(std::strlen(a.testo));
      // Centring is on column 40 with the half length truncated: a title of 27 characters starts
      // at 40 - 13 = 27. The length is counted in bytes, one for each screen cell.
      const int x = a.x != 0 ? a.x : 40 - n / 2;
      EXPECT_EQ(rig->text_at(x, a.y, n), a.testo) << "row " << a.y << "\n" << rig->screen().dump();
    }
  }
};

// Expected texts are taken from the catalogue the menu was started with, so one list of screens
// serves all three builds, and a text drawn from the wrong entry or at another place fails.
TEST_P(Cataloghi, EveryScreenShowsItsTexts) {
  const Catalogo& c = *GetParam().catalogo;
  using T = harness::Tastiera;
  // Line n of the table is on row 5 + n with its value at column 58, and option n of a list is on
  // row 8 + n; the two square waves are instead two rows apart. Going up from the first line wraps
  // round to the last one, which is how the EEPROM erase is reached. In the square-wave screens
  // each ESC skips one question.
  const Schermata schermate[] = {
      {"table",
       [](T&) {},
       {{0, 2, c.titolo_vettura},
        {10, 5, c.menu_vettura[0]},
        {10, 22, c.menu_vettura[17]},
        {58, 5, c.scelte_accensione[0]},
        {58, 16, c.scelte_on_off[1]}}},
      {"ignition list",
       [](T& t) { t.invio(); },
       {{0, 3, c.menu_vettura[0]},
        {10, 6, c.possibile_scelta},
        {11, 8, c.scelte_accensione[0]},
        {11, 13, c.scelte_accensione[5]}}},
      {"speed signal list",
       [](T& t) { t.giu(1).invio(); },
       {{11, 8, c.scelte_segnale_giri[0]}, {11, 9, c.scelte_segnale_giri[1]}}},
      {"TPS list", [](T& t) { t.giu(3).invio(); }, {{11, 8, c.scelte_tps[0]}, {11, 13, c.scelte_tps[5]}}},
      {"sensor list",
       [](T& t) { t.giu(4).invio(); },
       {{11, 8, c.scelte_sonda[0]}, {11, 13, c.scelte_sonda[5]}}},
      {"emulation list",
       [](T& t) { t.giu(5).invio(); },
       {{11, 8, c.scelte_emulazione[0]}, {11, 10, c.scelte_emulazione[2]}}},
      {"driving list",
       [](T& t) { t.giu(15).invio(); },
       {{0, 3, c.menu_vettura[15]}, {11, 9, c.scelte_guida[1]}}},
      {"overlap", [](T& t) { t.giu(2).invio(); }, {{0, 3, c.menu_vettura[2]}, {10, 8, c.immettere_0_1_sec}}},
      {"sensor delay", [](T& t) { t.giu(6).invio(); }, {{10, 8, c.immettere_5_1275_sec}}},
      {"maximum opening", [](T& t) { t.giu(7).invio(); }, {{10, 8, c.immettere_0_255}}},
      {"full-throttle TPS",
       [](T& t) { t.giu(10).invio(); },
       {{0, 3, c.menu_vettura[10]}, {10, 8, c.immettere_0_5_v}}},
      {"cut-off speed", [](T& t) { t.giu(12).invio(); }, {{10, 8, c.immettere_1200_5000_rpm}}},
      {"cut-off position", [](T& t) { t.giu(13).invio(); }, {{10, 8, c.immettere_20_240}}},
      {"hysteresis", [](T& t) { t.giu(16).invio(); }, {{10, 8, c.immettere_0_05_v}}},
      {"EEPROM erase",
       [](T& t) { t.su().invio(); },
       {{0, 3, c.menu_vettura[17]}, {10, 6, c.conferma_cancellazione_eeprom}, {10, 8, c.esc_per_uscire}}},
      {"square-wave menu",
       [](T& t) { t.giu(5).invio().giu().invio(); },
       {{0, 3, c.titolo_onda}, {11, 8, c.scelte_onda[0]}, {11, 10, c.scelte_onda[1]}}},
      {"high time",
       [](T& t) { t.giu(5).invio().giu().invio().invio(); },
       {{0, 3, c.titolo_riepilogo_onda},
        {10, 5, c.riepilogo_onda[0]},
        {10, 7, c.riepilogo_onda[1]},
        {10, 9, c.riepilogo_onda[2]},
        {10, 11, c.riepilogo_onda[3]},
        {14, 15, c.domande_onda[0]},
        {10, 17, c.immettere_0_51_sec}}},
      {"low time",
       [](T& t) { t.giu(5).invio().giu().invio().invio().esc(); },
       {{14, 15, c.domande_onda[1]}, {10, 17, c.immettere_0_51_sec}}},
      {"disconnected time",
       [](T& t) { t.giu(5).invio().giu().invio().invio().esc().esc(); },
       {{14, 15, c.domande_onda[2]}, {10, 17, c.immettere_0_1305_sec}}},
      {"waves",
       [](T& t) { t.giu(5).invio().giu().invio().invio().esc().esc().esc(); },
       {{14, 15, c.domande_onda[3]}, {10, 17, c.immettere_1_255}}},
      {"table after the square wave",
       [](T& t) { t.giu(5).invio().giu().invio().su().invio(); },
       {{58, 10, c.scelte_emulazione[1]}}},
  };
  for (const Schermata& s : schermate) Verifica(s);
}

// The last argument names each instance after its build. GoogleTest accepts only letters, digits
// and underscores there, and the names must differ from one another.
INSTANTIATE_TEST_SUITE_P(Lingue, Cataloghi,
                         ::testing::Values(Lingua{"it", &catalogo_it}, Lingua{"in", &catalogo_in},
                                           Lingua{"pl", &catalogo_pl}),
                         [](const ::testing::TestParamInfo<Lingua>& l) { return std::string(l.param.nome); });

}  // namespace
