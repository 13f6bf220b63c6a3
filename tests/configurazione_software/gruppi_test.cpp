// A write that fails inside a group of writes: the group is still closed with command 12
// and 0, nothing follows, and the menu ends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "configurator/altre_configurazioni.h"
#include "configurator/configurazione_fuori_minimo.h"
#include "configurator/configurazione_minimo.h"
#include "configurator/configurazione_sbananata.h"
#include "software_di_prova.h"

namespace {

using namespace software_di_prova;

// Makes a fake ECU ignore one chosen write inside a group and checks the traffic that follows.
// Each case goes to a row, types a value and names the frame that gets no reply; the menu must
// time out, send the closing frame and return 1. The expected frames start at the group's opening,
// so they also show which writes came before the failure and that the remaining ones were not
// tried.
struct CasoGuasto {
  const char* nome;
  std::int16_t (*menu)();
  int riga;
  // In these strings \x1f moves the marker down, \r is ENTER and digits are typed into an entry.
  // "\x1f\r2\r" takes the second choice of a list and then enters 2 V, which is 102 counts.
  std::string tasti;          // after ENTER on the row, as in CasoRiga
  Frame fallita;              // the write the ECU leaves unanswered
  std::vector<Frame> ultimi;  // the last requests the ECU received, from the opening on
};

// One instance per failing write; the fixture supplies the keys, the ECU and the recorded frames.
class GuastoNelGruppo : public SoftwareDiProva, public ::testing::WithParamInterface<CasoGuasto> {};

TEST_P(GuastoNelGruppo, ClosesTheGroupAndEndsTheMenu) {
  const CasoGuasto& c = GetParam();
  CentralinaFinta ecu;
  // The whole frame is compared, value included, so the opening, the earlier writes and the
  // closing frame are still answered. A repeat of the failed write matches again and stays
  // unanswered too, which is what drives the menu into its time-out.
  ecu.silenzio = [&c](const Frame& f) { return f == c.fallita; };
  AvviaFinta(ecu);
  harness::Tastiera tasti = Tasti();
  tasti.giu(c.riga).invio();
  Digita(tasti, c.tasti);
  // Times are in microseconds, so this key comes ten seconds later. It has to arrive after the
  // waits for the reply have run out, or it would not be there for the time-out screen.
  tasti.dopo(10'000'000).tasto('x');  // leaves the time-out screen
  EXPECT_EQ(Esegui(c.menu), 1);
  // The unanswered write may be sent several times; with repeats dropped it counts once, and the
  // expected lists need not know the number of attempts.
  const std::vector<Frame> frames = FramesSenzaRipetizioni();
  // Stops the test if too few frames were received, because the iterator arithmetic below would
  // otherwise step back past the beginning.
  ASSERT_GE(frames.size(), c.ultimi.size());
  // Only the tail is compared, since the menu's entry reads come first. Anything sent after the
  // closing frame would shift the tail and fail the comparison, which is how "nothing follows" is
  // checked.
  EXPECT_EQ(std::vector<Frame>(frames.end() - static_cast<std::ptrdiff_t>(c.ultimi.size()), frames.end()),
            c.ultimi);
}

// The factory ECU: idle reference 23, TPS type 0.
INSTANTIATE_TEST_SUITE_P(
    Menu, GuastoNelGruppo,
    ::testing::Values(CasoGuasto{"idle_reference",
                                 ConfigurazioneMinimo,
                                 0,
                                 "1\r",
                                 Dato(199, 51),
                                 {Apre(), Dato(199, 51), Chiude()}},
                      CasoGuasto{"idle_references_limit",
                                 ConfigurazioneMinimo,
                                 0,
                                 "1\r",
                                 Dato(198, 53),
                                 {Apre(), Dato(199, 51), Dato(198, 53), Chiude()}},
                      // Data 195 is not raised after the hysteresis failed.
                      CasoGuasto{"idle_hysteresis",
                                 ConfigurazioneMinimo,
                                 7,
                                 "0.4\r",
                                 Dato(194, 20),
                                 {Apre(), Dato(194, 20), Chiude()}},
                      CasoGuasto{"cruise_second_reference",
                                 ConfigurazioneFuoriMinimo,
                                 0,
                                 "0.7\r",
                                 Dato(201, 36),
                                 {Apre(), Dato(200, 36), Dato(201, 36), Chiude()}},
                      CasoGuasto{"power_standard",
                                 ConfigurazioneSbananata,
                                 5,
                                 "\r",
                                 Settaggio(10, 0),
                                 {Apre(), Settaggio(10, 0), Chiude()}},
                      CasoGuasto{"power_locked_threshold",
                                 ConfigurazioneSbananata,
                                 5,
                                 "\x1f\r"
                                 "2\r",
                                 Settaggio(10, 102),
                                 {Apre(), Settaggio(7, 0), Settaggio(10, 102), Chiude()}},
                      CasoGuasto{"others_cut_off",
                                 AltreConfigurazioni,
                                 3,
                                 "\x1f\r",
                                 Settaggio(19, 1),
                                 {Apre(), Settaggio(20, 0), Settaggio(19, 1), Chiude()}}),
    [](const auto& p) { return std::string(p.param.nome); });

}  // namespace
