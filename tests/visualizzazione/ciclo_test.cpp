// The refresh loop: its replies, pauses and the ways the view ends.
#include <string>
#include <vector>

#include "configurator/visualizzazione.h"
#include "platform/console.h"
#include "vista_di_prova.h"

namespace {

using Ciclo = VistaDiProva;

// The two frames differ in every byte, so the screen tells which one was drawn last: speed byte 39
// shows as 3000 RPM and 40 as 2900 RPM.
const harness::Bytes primo = {39, 51, 128, 32, 100, 50, 1, 2};
const harness::Bytes secondo = {40, 60, 140, 40, 110, 55, 0, 3};

// Times are in microseconds, so 40 * ms is 40000.
constexpr platform::Micros ms = 1000;

// Setting reads of the lambda-sensor type: one for every frame drawn.
std::size_t LettureSonda(const harness::ScriptedPeer& peer) {
  std::size_t n = 0;
  // Byte 1 of a setting read is the setting's number. The opening reads settings 4 and 3, so
  // counting setting 2 counts frames alone.
  for (const auto& r : peer.requests_with(4))
    if (r.bytes[1] == 2) ++n;
  return n;
}

TEST_F(Ciclo, BusyAndBadChecksumRepliesAreAskedAgainAtOnceAndOnlyGoodFramesAreDrawn) {
  Avvia();
  // Five replies, two of them drawable. The damaged copy of primo comes last, so 2900 RPM at the
  // end shows that its bad checksum kept it off the screen.
  ecu.Frame(primo).FrameGuasto(secondo).Occupata().Frame(secondo).FrameGuasto(primo);
  Apri();
  EXPECT_EQ(Valore(0), "2900 RPM");
  EXPECT_EQ(Valore(1), "1.2 V");
  EXPECT_EQ(LettureSonda(rig->peer()), 2u);

  // The request after a busy reply or a dropped frame follows its reply without a pause.
  const auto vivo = RichiesteVivo();
  ASSERT_GE(vivo.size(), 5u);
  // Counting from 0, reply 1 has the bad checksum and reply 2 is the busy one. A limit of 40 ms
  // leaves no room for the 100 ms pause.
  for (std::size_t k : {1u, 2u}) EXPECT_LT(vivo[k + 1].first - vivo[k].last, 40 * ms) << "after reply " << k;
}

TEST_F(Ciclo, AWrongStatusOrASilentWaitIsFollowedByAPauseOf100Ms) {
  struct Caso {
    const char* nome;
    std::optional<harness::Bytes> risposta;
    platform::Micros da, a;  // the next request begins this long after the previous one ended
  };
  // Status 131 is neither ok (130) nor busy (124). As the sole byte before the checksum it is also
  // its own checksum, so the status alone is wrong. Silence has a later window because the wait
  // for a reply must run out before the pause begins.
  const Caso casi[] = {
      {"wrong status", harness::Bytes{131, 131}, 100 * ms, 115 * ms},
      {"silence", std::nullopt, 125 * ms, 135 * ms},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    Avvia();
    // The good frame behind the odd reply shows that the loop goes on. Below, vivo[0] is the
    // request that got the odd reply and vivo[1] the one after the pause.
    ecu.Risposta(c.risposta).Frame(primo);
    Apri();
    EXPECT_EQ(Valore(0), "3000 RPM");
    const auto vivo = RichiesteVivo();
    ASSERT_GE(vivo.size(), 2u);
    const platform::Micros intervallo = vivo[1].first - vivo[0].last;
    EXPECT_GE(intervallo, c.da);
    EXPECT_LE(intervallo, c.a);
  }
}

TEST_F(Ciclo, AKeyEndsTheViewAndIsConsumed) {
  struct Caso {
    const char* nome;
    bool esteso;
    bool ecu_muta;
  };
  const Caso casi[] = {
      {"a letter", false, false},
      {"an arrow", true, false},
      {"a letter while the ECU is silent", false, true},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    Avvia();
    ecu.Frame(primo);
    // These frames keep the ECU answering past the key at 500 ms. With a silent ECU the key still
    // comes first, as 21 silent waits take over 2.5 s.
    if (!c.ecu_muta)
      for (int k = 0; k < 200; ++k) ecu.Frame(k % 2 ? primo : secondo);
    const platform::Micros quando = rig->now() + 500 * ms;
    if (c.esteso)
      rig->keys().extended_at(quando, platform::scan::kUp);
    else
      rig->keys().at(quando, 'x');
    Apri();
    if (c.ecu_muta) {
      EXPECT_EQ(Valore(0), "3000 RPM") << "the one frame stays on screen";
    } else {
      // Replies left in the queue show that the key, not silence, ended the view.
      EXPECT_GT(ecu.RisposteRimaste(), 0u) << "the view ended before the key";
    }
    EXPECT_GE(rig->now(), quando);
    EXPECT_TRUE(rig->keys().empty());
    // An arrow reaches a conio caller as two codes. Had the view taken just the first, kbhit would
    // report the second.
    EXPECT_EQ(kbhit(), 0) << "nothing of the key is left for the caller";
    EXPECT_EQ(rig->text_at(28, 3, 25), "VISUALIZZAZIONE PARAMETRI") << "no time-out screen";
  }
}

TEST_F(Ciclo, MoreThan20SilentWaitsAfterTheLastDrawnFrameEndTheViewWithoutAMessage) {
  Avvia();
  // The two silent waits before secondo must not count towards the limit: if they did, the view
  // would end 19 waits after that frame instead of 21.
  ecu.Frame(primo).Muta().Muta().Frame(secondo);
  const platform::Micros lontano = rig->now() + 3600 * 1000 * ms;
  rig->keys().at(lontano, 'x');  // still waiting when the view ends
  Apri();

  EXPECT_EQ(Valore(0), "2900 RPM");
  const auto vivo = RichiesteVivo();
  const auto letture = rig->peer().requests_with(4);
  ASSERT_FALSE(letture.empty());
  std::size_t dopo_ultimo_frame = 0;
  // The last setting read belongs to the drawing of secondo, so the live requests after it are the
  // unanswered ones.
  for (const auto& r : vivo)
    if (r.first > letture.back().last) ++dopo_ultimo_frame;
  EXPECT_EQ(dopo_ultimo_frame, 21u);
  EXPECT_EQ(rig->keys().size(), 1u) << "no key is read";
  EXPECT_LT(rig->now(), lontano);
  EXPECT_EQ(rig->row(12).find(catalogo_it.errore_timeout.s), std::string::npos);
  EXPECT_EQ(Valore(0), "2900 RPM") << "the view's screen is left as it was";
}

TEST_F(Ciclo, ATimedOutSettingReadOfAFrameShowsTheTimeOutScreenAndEndsTheView) {
  Avvia();
  // Setting 2 is not among the opening's reads, so the view opens normally and fails while it
  // draws its first frame.
  ecu.settaggi_muti.insert(2);
  ecu.Frame(primo).Frame(secondo);
  rig->keys().at(rig->now() + 3600 * 1000 * ms, 'x');  // for the time-out screen
  Apri();
  EXPECT_EQ(rig->text_at(12, 12, 17), "ERRORE DI TIMEOUT");
  EXPECT_TRUE(rig->keys().empty()) << "the time-out screen took its key";
  EXPECT_EQ(RichiesteVivo().size(), 1u) << "the view ended after the first frame";
}

TEST_F(Ciclo, TheOpeningReadsTheViewsParametersBeforeItsFirstRequest) {
  Avvia();
  ecu.Frame(primo);
  Apri();
  std::vector<harness::Bytes> richieste;
  for (const auto& r : rig->peer().requests()) richieste.push_back(r.bytes);
  // After the probe and the identification: status byte, ignition type, TPS type, data 193,
  // then the live loop.
  const std::vector<harness::Bytes> attese = {
      {7, 122, 129}, {4, 4, 8}, {4, 3, 7}, {7, 193, 200}, {11, 11}, {4, 2, 6}, {11, 11},
  };
  // Keeps the iterator range below valid; it skips the first two requests. Each request ends in
  // the sum of its other bytes, as in 7 + 122 = 129.
  ASSERT_GE(richieste.size(), 2 + attese.size());
  EXPECT_EQ(std::vector<harness::Bytes>(richieste.begin() + 2,
                                        richieste.begin() + 2 + static_cast<long>(attese.size())),
            attese);
}

TEST_F(Ciclo, AFailedOpeningReadEndsTheViewBeforeTheLoop) {
  Avvia();
  // Setting 3 is read during the opening, so the time-out comes before a live request is sent.
  ecu.settaggi_muti.insert(3);
  ecu.Frame(primo);
  rig->keys().at(rig->now() + 3600 * 1000 * ms, 'x');
  Apri();
  EXPECT_EQ(rig->text_at(12, 12, 17), "ERRORE DI TIMEOUT");
  EXPECT_TRUE(RichiesteVivo().empty());
}

TEST_F(Ciclo, AKeyPressedWhileTheViewOpensIsLeftForTheCaller) {
  Avvia();
  ecu.Frame(primo);
  // The key is already waiting when the view starts. Unlike a key during the loop, it stays in the
  // queue, where getch finds it.
  rig->keys().press('x');
  Apri();
  EXPECT_TRUE(RichiesteVivo().empty());
  ASSERT_EQ(rig->keys().size(), 1u);
  EXPECT_EQ(getch(), 'x');
  EXPECT_EQ(rig->row(12).find(catalogo_it.errore_timeout.s), std::string::npos);
}

}  // namespace
