// The software-configuration menu and its password.
#include <string>
#include <vector>

#include "configurator/configurazione_minimo.h"
#include "configurator/configurazione_software.h"
#include "configurator/tabella_settaggi.h"
#include "password_di_prova.h"
#include "platform/console.h"
#include "platform/memory_console.h"
#include "software_di_prova.h"

namespace {

using namespace software_di_prova;

// Drives the software-configuration menu and its password prompt with scripted keys, then checks
// screen cells, colours, tones, results and ECU requests. An accepted password sets cippa_ok to 1,
// and while it is 1 the menu opens without asking, so tests that are about the menu alone set it
// beforehand. The prompt is tested by calling ChiediPassword directly, the rest through
// ConfigurazioneSoftware or the drawing function. The tone tells where a key was handled: its
// frequency is 2 × code + 10 at the prompt and 4 × code + 10 in the menu.
constexpr std::uint8_t BIANCO = 0x0F, ROSSO = 0x0C, GIALLO = 0x0E, CIANO = 0x03;
// Comes from the build. The cases below index its seventh character and cut it at six, so it must
// have seven.
const std::string PASSWORD = ZEL_TEST_PASSWORD;

class MenuSoftware : public SoftwareDiProva {
 protected:
  // Returns the frequencies in the order they sounded and checks on the way that each tone lasted
  // 50 milliseconds, so callers compare pitches alone.
  std::vector<unsigned> Toni() const {
    std::vector<unsigned> f;
    for (const platform::Tone& t : rig().tones()) {
      EXPECT_EQ(t.duration, 50'000);
      f.push_back(t.frequency);
    }
    return f;
  }
};

struct Lingua {
  const char* nome;
  const Catalogo* catalogo;
  const char* titolo;
  const char* voci[4];
  // Kept in two pieces because the key name between them has its own colour and their lengths fix
  // where it starts.
  const char* piede[2];  // the pieces around "<ESC>"
};

class DisegnoMenu : public SoftwareDiProva, public ::testing::WithParamInterface<Lingua> {};

// Positions are worked out from the lengths of the texts, so one body serves all the languages.
TEST_P(DisegnoMenu, TitleItemsAndExitLine) {
  const Lingua& l = GetParam();
  harness::Options opzioni;
  opzioni.language = l.catalogo;
  // Starts the rig again with the case's catalogue; this must come before the drawing, which takes
  // its texts from it.
  Avvia(opzioni);
  DisegnaMenuConf();
  const int n = static_cast<int>(std::string(l.titolo).size());
  // The title starts at column 40 - n / 2 and the text is read from column 2, hence the 2 taken
  // off the padding. The Italian title has 31 characters: it starts at column 25, after 23 spaces.
  EXPECT_EQ(TestoDa(2, 3), std::string(static_cast<std::size_t>(40 - n / 2 - 2), ' ') + l.titolo);
  EXPECT_EQ(rig().attr(40 - n / 2, 3), ROSSO);
  for (int i = 0; i < 4; ++i) {
    // Items stand on every other row: 8, 10, 12 and 14.
    const int y = 8 + 2 * i;
    EXPECT_EQ(rig().text_at(10, y, 3), std::to_string(i + 1) + ". ") << i;
    EXPECT_EQ(rig().attr(10, y), GIALLO);
    EXPECT_EQ(rig().attr(11, y), GIALLO);
    EXPECT_EQ(TestoDa(13, y), l.voci[i]);
    EXPECT_EQ(rig().attr(13, y), BIANCO);
  }
  const std::string prima = l.piede[0], dopo = l.piede[1];
  EXPECT_EQ(TestoDa(10, 23), prima + "<ESC>" + dopo);
  EXPECT_EQ(rig().attr(10, 23), ROSSO);
  // After "PREMERE ", 8 characters from column 10, the key name starts at 18; its 5 characters put
  // the second piece at 23.
  EXPECT_EQ(rig().attr(10 + static_cast<int>(prima.size()), 23), CIANO);
  EXPECT_EQ(rig().attr(10 + static_cast<int>(prima.size()) + 5, 23), ROSSO);
  // The drawing must leave white as the current colour, or whatever is written next would come out
  // in the footer's red.
  EXPECT_EQ(rig().screen().attribute(), BIANCO);
}

INSTANTIATE_TEST_SUITE_P(
    Lingue, DisegnoMenu,
    ::testing::Values(Lingua{"it",
                             &catalogo_it,
                             "MENU DI CONFIGURAZIONE SOFTWARE",
                             {"CONFIGURAZIONE MINIMO", "CONFIGURAZIONE CROCIERA",
                              "CONFIGURAZIONE MASSIMA POTENZA", "ALTRE CONFIGURAZIONI"},
                             {"PREMERE ", " PER USCIRE"}},
                      Lingua{
                          "in",
                          &catalogo_in,
                          "SOFTWARE CONFIGURATION MENU",
                          {"IDLE   configuration", "CRUISE configuration", "POWER  configuration", "OTHERS"},
                          {"PRESS ", " to QUIT"}},
                      // The Polish build shows the software configuration in Italian, with its own footer.
                      Lingua{"pl",
                             &catalogo_pl,
                             "MENU DI CONFIGURAZIONE SOFTWARE",
                             {"CONFIGURAZIONE MINIMO", "CONFIGURAZIONE CROCIERA",
                              "CONFIGURAZIONE MASSIMA POTENZA", "ALTRE CONFIGURAZIONI"},
                             {"NACISNAC ", " WYJSCIE"}}),
    [](const auto& p) { return std::string(p.param.nome); });

// One plain key per character. The cast keeps a character above 127 from turning into a negative
// code.
std::vector<platform::Key> Testo(const std::string& t) {
  std::vector<platform::Key> k;
  for (char c : t) k.push_back({static_cast<unsigned char>(c), false});
  return k;
}
// Joins key sequences so that cases read as they are typed. The left side is taken by value, so
// shared constants such as INDIETRO are not lengthened.
std::vector<platform::Key> operator+(std::vector<platform::Key> a, const std::vector<platform::Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
const std::vector<platform::Key> INVIO = {{13, false}}, ESC = {{27, false}}, INDIETRO = {{8, false}};
const std::vector<platform::Key> FRECCIA = {{72, true}};
// ENTER sounds at the prompt as well: code 13 gives 36.
constexpr unsigned TONO_INVIO = 2 * 13 + 10;

class Password : public MenuSoftware {
 protected:
  // Queues the keys, runs the prompt and returns its result. It also checks what holds after every
  // outcome: no key is left unread, and the cursor is hidden again.
  std::int16_t Chiedi(const std::vector<platform::Key>& tasti) {
    for (const platform::Key& k : tasti) {
      if (k.extended) {
        rig().keys().extended(k.code);
      } else {
        rig().keys().press(k.code);
      }
    }
    // Neither of the prompt's results, so a run that ends without assigning one cannot pass for
    // accepted or refused.
    std::int16_t esito = -1;
    EXPECT_EQ(rig().run([&] { esito = ChiediPassword(); }), std::nullopt);
    EXPECT_TRUE(rig().keys().empty());
    EXPECT_EQ(rig().screen().cursor_shape(), platform::TextScreen::kNoCursor);
    return esito;
  }
};

// The entry as it stands when ESC ends it: ESC leaves the screen as it is.
struct CasoEco {
  const char* nome;
  std::vector<platform::Key> tasti;  // before the ESC
  std::string stelle;                // row 7 from column 34
  // Frequencies expected, in order; codes that are taken make no sound, so the list is empty
  // unless the entry was full.
  std::vector<unsigned> toni;
};

class EcoPassword : public Password, public ::testing::WithParamInterface<CasoEco> {};

// ESC must return 1 and leave cippa_ok at 0 however much was typed, and the stars then show how
// many codes the entry held.
TEST_P(EcoPassword, EachCodeTakenShowsAStar) {
  const CasoEco& c = GetParam();
  EXPECT_EQ(Chiedi(c.tasti + ESC), 1);
  EXPECT_EQ(cippa_ok, 0);
  const std::string titolo = "INSERIRE LA PASSWORD PER CONTINUARE O PREMERE <ESC>";
  EXPECT_EQ(rig().text_at(40 - static_cast<int>(titolo.size()) / 2, 5, static_cast<int>(titolo.size())),
            titolo);
  EXPECT_EQ(rig().attr(40 - static_cast<int>(titolo.size()) / 2, 5), ROSSO);
  EXPECT_EQ(TestoDa(34, 7), c.stelle);
  EXPECT_EQ(Toni(), c.toni);
}

// The entry holds twelve codes. When it is full, 'M' (77) only sounds, at 164. A BACKSPACE makes
// room for one more: 'X' is taken and 'Y' (89) sounds at 188.
INSTANTIATE_TEST_SUITE_P(
    Casi, EcoPassword,
    ::testing::Values(CasoEco{"nothing", {}, "", {}}, CasoEco{"two", Testo("AB"), "**", {}},
                      CasoEco{"one_taken_back", Testo("ABC") + INDIETRO, "**", {}},
                      // BACKSPACE on an empty entry is a code like any other.
                      CasoEco{"backspace_on_empty", INDIETRO, "*", {}},
                      // An extended key is two codes: 0 and its scan code.
                      CasoEco{"arrow", FRECCIA, "**", {}},
                      // The twelfth character is still taken; the thirteenth only sounds.
                      CasoEco{"thirteen", Testo("ABCDEFGHIJKLM"), "************", {2 * 'M' + 10}},
                      CasoEco{"taken_back_when_full",
                              Testo("ABCDEFGHIJKL") + INDIETRO + Testo("XY"),
                              "************",
                              {2 * 'Y' + 10}}),
    [](const auto& p) { return std::string(p.param.nome); });

// The stars stand in columns 34 to 36. Taking back the third must blank column 36 and put the
// cursor on it, so that the next star fills the same place.
TEST_F(Password, BackspaceBlanksTheLastStarAndLeavesTheCursorThere) {
  EXPECT_EQ(Chiedi(Testo("ABC") + INDIETRO + ESC), 1);
  EXPECT_EQ(rig().text_at(34, 7, 3), "** ");
  EXPECT_EQ(rig().screen().cursor_x(), 36);
  EXPECT_EQ(rig().screen().cursor_y(), 7);
}

// What ENTER leads to.
struct CasoVerdetto {
  const char* nome;
  std::vector<platform::Key> tasti;  // before the ENTER
  // 0 when the password is accepted, 1 when it is refused or nothing was entered.
  std::int16_t esito;
  bool messaggio;  // "PASSWORD NON CORRETTA", then a key is awaited
};

class VerdettoPassword : public Password, public ::testing::WithParamInterface<CasoVerdetto> {};

TEST_P(VerdettoPassword, OnlyTheSevenCharactersOfThePasswordPass) {
  const CasoVerdetto& c = GetParam();
  std::vector<platform::Key> tasti = c.tasti + INVIO;
  // An arrow arrives as two codes. If the message took just the first, the second would stay
  // queued and the check for leftover keys in Chiedi would fail.
  if (c.messaggio) tasti = tasti + FRECCIA;  // the key that leaves the message, read whole
  EXPECT_EQ(Chiedi(tasti), c.esito);
  EXPECT_EQ(cippa_ok, c.esito == 0 ? 1 : 0);
  // One tone in all: the ENTER. The key that leaves the message must not sound.
  EXPECT_EQ(Toni(), std::vector<unsigned>{TONO_INVIO});
  if (c.messaggio) {
    EXPECT_EQ(TestoDa(30, 8), "PASSWORD NON CORRETTA");
    EXPECT_EQ(rig().attr(30, 8), BIANCO);
  } else {
    EXPECT_EQ(TestoDa(2, 8), "");
  }
  // Both a verdict of accepted and the refusal message follow a cleared screen, so the stars are
  // gone. An empty entry is checked only where the stars would have begun.
  if (c.esito == 0 || c.messaggio) {
    EXPECT_EQ(TestoDa(2, 7), "") << "the screen was cleared";
  } else {
    EXPECT_EQ(TestoDa(34, 7), "") << "an empty entry leaves at once";
  }
}

std::vector<CasoVerdetto> CasiVerdetto() {
  // Changes the seventh character alone, to x, or to y if it is x already, so the result differs
  // from the password whatever that is.
  const std::string altra = PASSWORD.substr(0, 6) + (PASSWORD[6] == 'x' ? "y" : "x");
  return {
      {"correct", Testo(PASSWORD), 0, false},
      {"empty", {}, 1, false},
      {"all_taken_back", Testo("QQ") + INDIETRO + INDIETRO, 1, false},
      {"mistake_taken_back", Testo("Q") + INDIETRO + Testo(PASSWORD), 0, false},
      {"wrong_last_character", Testo(altra), 1, true},
      {"six_characters", Testo(PASSWORD.substr(0, 6)), 1, true},
      {"an_eighth_character", Testo(PASSWORD + PASSWORD.substr(0, 1)), 1, true},
      // The 0 of an extended key must not end the text in front of it.
      {"an_arrow_after_it", Testo(PASSWORD) + FRECCIA, 1, true},
      {"backspace_on_empty_first", INDIETRO + Testo(PASSWORD), 1, true},
  };
}

INSTANTIATE_TEST_SUITE_P(Casi, VerdettoPassword, ::testing::ValuesIn(CasiVerdetto()),
                         [](const auto& p) { return std::string(p.param.nome); });

// After each wrong password the next try waits on the cleared screen, doubling from 1 s to
// 30 s, and the keys pressed meanwhile are thrown away. Each try's keys: an ESC 1 ms before
// its wait ends (it must be ignored, else the try ends there), then the entry from 1 ms after
// (a wait a little too long would drop its first character).
TEST_F(Password, EachWrongOneMakesTheNextTryWaitTwiceAsLongUpToHalfAMinute) {
  const std::string sbagliata = PASSWORD.substr(0, 6) + (PASSWORD[6] == 'x' ? "y" : "x");
  const std::vector<platform::Micros> attese = {0,         1'000'000,  2'000'000,  4'000'000,
                                                8'000'000, 16'000'000, 30'000'000, 30'000'000};
  struct Preso {
    platform::Micros quando;
    int codice;
    bool richiesta_visibile;
  };
  std::vector<Preso> presi;
  rig().console().when_taken([&](const platform::ScriptedKey& k) {
    presi.push_back({rig().now(), k.key.code, rig().text_at(15, 5, 8) == "INSERIRE"});
  });
  for (std::size_t n = 0; n < attese.size(); ++n) {
    const bool ultima = n + 1 == attese.size();
    SCOPED_TRACE("try " + std::to_string(n + 1));
    const platform::Micros inizio = rig().now(), attesa = attese[n];
    if (attesa > 0) rig().keys().at(inizio + attesa - 1'000, 27);
    platform::Micros t = inizio + attesa + 1'000;
    for (char c : (ultima ? PASSWORD : sbagliata) + "\r")
      rig().keys().at(t += 1'000, static_cast<unsigned char>(c));
    if (!ultima) rig().keys().at(t += 1'000, 'k');  // leaves "PASSWORD NON CORRETTA"
    presi.clear();
    std::int16_t esito = -1;
    ASSERT_EQ(rig().run([&] { esito = ChiediPassword(); }), std::nullopt) << rig().screen().dump();
    EXPECT_EQ(esito, ultima ? 0 : 1);
    EXPECT_EQ(TestoDa(30, 8), ultima ? "" : "PASSWORD NON CORRETTA");
    ASSERT_FALSE(presi.empty());
    if (attesa > 0) {
      EXPECT_EQ(presi.front().codice, 27);
      EXPECT_GE(presi.front().quando, inizio + attesa) << "the ESC was taken before the wait was over";
      EXPECT_LT(presi.front().quando, inizio + attesa + 1'000);
      EXPECT_FALSE(presi.front().richiesta_visibile) << "the prompt shows only once keys count";
      presi.erase(presi.begin());
    }
    ASSERT_FALSE(presi.empty());
    EXPECT_TRUE(presi.front().richiesta_visibile);
    EXPECT_EQ(presi.front().codice, static_cast<unsigned char>((ultima ? PASSWORD : sbagliata)[0]));
  }
  EXPECT_EQ(cippa_ok, 1);
}

// A cancelled try is no wrong password: it adds no wait.
TEST_F(Password, ACancelledTryAddsNoWait) {
  EXPECT_EQ(Chiedi(ESC), 1);
  EXPECT_EQ(Chiedi(INDIETRO + INDIETRO + ESC), 1);
  const platform::Micros inizio = rig().now();
  EXPECT_EQ(Chiedi(Testo(PASSWORD) + INVIO), 0);
  EXPECT_LT(rig().now() - inizio, 100'000);
}

// ConfigurazioneSoftware itself: the password once per run, the four items, the keys.
class Menu : public MenuSoftware {
 protected:
  // Column 25 is where the centred Italian title starts, so a match also proves its place.
  std::string Titolo() const { return TestoDa(25, 3); }
  static constexpr const char* TITOLO = "MENU DI CONFIGURAZIONE SOFTWARE";
  static constexpr const char* RICHIESTA = "INSERIRE LA PASSWORD PER CONTINUARE O PREMERE <ESC>";
};

TEST_F(Menu, ThePasswordIsAskedOnlyUntilItHasBeenAccepted) {
  // A wrong password, then ESC: asked again each time.
  Tasti().testo("WRONG12\r").tasto('x');
  Esegui(ConfigurazioneSoftware);
  EXPECT_EQ(TestoDa(30, 8), "PASSWORD NON CORRETTA");
  // Each try after the wrong one first waits a second.
  Tasti().dopo(1'500'000).esc();
  Esegui(ConfigurazioneSoftware);
  EXPECT_EQ(TestoDa(15, 5), RICHIESTA) << "cancelled at the prompt";
  EXPECT_EQ(cippa_ok, 0);

  Tasti().dopo(1'500'000).testo(PASSWORD + "\r").esc();
  Esegui(ConfigurazioneSoftware);
  EXPECT_EQ(cippa_ok, 1);
  EXPECT_EQ(Titolo(), TITOLO);

  // Back in from the main menu: ESC now leaves the menu itself.
  const std::uint32_t richieste = rig().screen().writes(15, 5);
  Tasti().esc();
  Esegui(ConfigurazioneSoftware);
  EXPECT_EQ(Titolo(), TITOLO);
  EXPECT_EQ(rig().screen().writes(15, 5) - richieste, 2u) << "one clear and the menu's own, no prompt";
  EXPECT_TRUE(Frames().empty());
}

TEST_F(Menu, OtherKeysOnlySoundAfterTheHalfSecondPause) {
  // Skips the prompt, so the first key already belongs to the menu.
  cippa_ok = 1;
  rig().keys().press('5').press('x').extended(80).press(' ').press(27);
  const platform::Micros inizio = rig().now();
  Esegui(ConfigurazioneSoftware);
  // The extended key sounds twice, as code 0 (10) and as its scan code 80 (330). The closing ESC
  // adds no tone.
  EXPECT_EQ(Toni(), (std::vector<unsigned>{4 * '5' + 10, 4 * 'x' + 10, 10, 4 * 80 + 10, 4 * ' ' + 10}));
  ASSERT_FALSE(rig().tones().empty());
  // The clock is the rig's own, in microseconds: the first key waits half a second, and the upper
  // bound allows one millisecond beyond it.
  EXPECT_GE(rig().tones().front().start - inizio, 500'000);
  EXPECT_LT(rig().tones().front().start - inizio, 501'000);
  EXPECT_EQ(Titolo(), TITOLO);
}

TEST_F(Menu, EachItemOpensItsMenuAndTheMenuComesBack) {
  cippa_ok = 1;
  // Each digit opens a table and the ESC after it closes that table; the last ESC leaves the menu
  // itself.
  Tasti().tasto('1').esc().tasto('2').esc().tasto('3').esc().tasto('4').esc().esc();
  Esegui(ConfigurazioneSoftware);
  EXPECT_TRUE(rig().tones().empty());
  EXPECT_EQ(Titolo(), TITOLO);
  // The four reading sequences, and the maximum-power menu's first look at the threshold
  // in use; ESC in a table sends nothing.
  std::vector<Frame> attese = LETTURE_MINIMO;
  // The order matters: the threshold request belongs to the power menu, so it stands between that
  // menu's reads and those of the last item.
  for (const auto* l : {&LETTURE_CROCIERA, &LETTURE_POTENZA, &SOGLIA_IN_USO, &LETTURE_ALTRE})
    attese.insert(attese.end(), l->begin(), l->end());
  EXPECT_EQ(Frames(), attese);
}

TEST_F(Menu, ThePolishBuildShowsTheParameterMenusInItalianWithPolishFooters) {
  harness::Options opzioni;
  opzioni.language = &catalogo_pl;
  Avvia(opzioni);
  Tasti().esc();
  Esegui(ConfigurazioneMinimo);
  EXPECT_EQ(TestoDa(26, 2), "MENU DI CONFIGURAZIONE MINIMO");
  // The row's value stands further right on the same line, so the text is cut to the length of the
  // label.
  EXPECT_EQ(TestoDa(7, 6).substr(0, 34), "RIFERIMENTO SONDA LAMBDA AL MINIMO");
  EXPECT_EQ(TestoDa(7, 13).substr(0, 13), "HISTEREZA TPS") << "the one idle row of its own";
  EXPECT_EQ(TestoDa(5, 24).substr(0, 14), "NACISNAC <ESC>");

  Tasti().giu().invio();
  // With no key left after the ENTER, the run stops by exception inside the value entry, and its
  // window stays on the screen to be read.
  EXPECT_THROW(rig().run([] { ConfigurazioneMinimo(); }), platform::KeysExhausted);
  EXPECT_EQ(TestoDa(19, 3), "TEMPO TRA DUE PASSI A INGRASSARE AL MINIMO");
  EXPECT_EQ(TestoDa(10, 8), "WPISAC WARTOSC [2 - 255 msek]");
}

}  // namespace
