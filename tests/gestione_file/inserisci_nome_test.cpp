// The entry of a new file's name: which keys it takes, where it echoes them, its tones and
// what it hands back.
#include "configurator/inserisci_nome.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "configurator/tasti.h"
#include "harness/rig.h"
#include "messages/catalogo.h"

namespace {

// Runs the name entry once per table row and compares everything it leaves: the return value, the
// global nome, the echoed field, the tones and the hidden cursor. Each row of Caso supplies a
// function that queues its keys before the run, along with the expected results. The keys must end
// the entry themselves, with Enter or ESC, and be used up exactly.
constexpr const char* kPrompt = "INSERISCI IL NOME DEL FILE: ";
// The 28 characters of the prompt fill columns 10 to 37 and columns 38 to 40 stay blank, so the
// echo starts at 41.
constexpr int kEco = 13 + 28;  // three columns after the prompt, which starts at column 10

// The rows below fill these fields by position, so their order must not change without the table.
struct Caso {
  const char* nome_caso;
  std::function<void(platform::KeyScript&)> tasti;
  std::int16_t risultato;
  const char* nome;  // `nome` afterwards
  const char* eco;   // the field on screen afterwards, 9 columns
  std::vector<unsigned> toni;
};

// The tone for a refused key code: '9' is 57 and gives 2 * 57 + 10 = 124.
constexpr unsigned Tono(int codice) { return 2u * static_cast<unsigned>(codice) + 10u; }

class Nome : public ::testing::TestWithParam<Caso> {};

TEST_P(Nome, TakesLettersDigitsAndUnderscoresUpToEight) {
  const Caso& c = GetParam();
  harness::Options o;
  o.con_directory = 0;
  harness::Rig rig(o);
  c.tasti(rig.keys());
  std::int16_t r = -1;
  EXPECT_FALSE(rig.run([&] { r = InserisciNome(kPrompt); }));
  // Refused keys must be consumed too, not left for whoever reads the keyboard next.
  EXPECT_TRUE(rig.keys().empty());
  EXPECT_EQ(r, c.risultato);
  EXPECT_STREQ(nome, c.nome);
  EXPECT_EQ(rig.text_at(10, 12, 28), kPrompt);
  EXPECT_EQ(rig.text_at(38, 12, 3), "   ");
  // One column more than the longest name, so a ninth letter echoed by mistake would show.
  EXPECT_EQ(rig.text_at(kEco, 12, 9), c.eco);
  std::vector<unsigned> toni;
  for (const auto& t : rig.tones()) {
    EXPECT_EQ(t.duration, 50'000);
    toni.push_back(t.frequency);
  }
  // Compares the whole sequence, so a tone for an accepted key fails the case as well.
  EXPECT_EQ(toni, c.toni);
  EXPECT_EQ(rig.screen().cursor_shape(), platform::TextScreen::kNoCursor);
}

// The result is 1 only when Enter closes a non-empty name, which then gets ".zel"; an empty Enter
// or ESC gives 0, and ESC leaves the typed letters in nome without the extension. The ban on a
// leading digit follows the current field, not the first key: in "a\b1b" the backspace empties it,
// so '1' is refused. In "abc" with four backspaces only the fourth sounds, having nothing left to
// erase.
INSTANTIATE_TEST_SUITE_P(
    Casi, Nome,
    ::testing::Values(
        Caso{"letters_digits_underscore", [](auto& k) { k.type("Ab_9\r"); }, 1, "Ab_9.zel", "Ab_9     ", {}},
        Caso{"digit_refused_first", [](auto& k) { k.type("9a9\r"); }, 1, "a9.zel", "a9       ", {Tono('9')}},
        Caso{"digit_first_after_backspace",
             [](auto& k) { k.type("a\b1b\r"); },
             1,
             "b.zel",
             "b        ",
             {Tono('1')}},
        Caso{"ninth_refused",
             [](auto& k) { k.type("abcdefghi\r"); },
             1,
             "abcdefgh.zel",
             "abcdefgh ",
             {Tono('i')}},
        Caso{"backspace_clears",
             [](auto& k) { k.type("abc\b\b\b\bd\r"); },
             1,
             "d.zel",
             "d        ",
             {Tono(TASTO_BACKSPACE)}},
        Caso{"other_keys_refused",
             [](auto& k) { k.type("a .-*x\r"); },
             1,
             "ax.zel",
             "ax       ",
             {Tono(' '), Tono('.'), Tono('-'), Tono('*')}},
        // An arrow is refused code by code; its scan code is never taken for the letter "H".
        Caso{"extended_key_refused",
             [](auto& k) { k.press('a').extended(SCAN_FRECCIA_SU).press('\r'); },
             1,
             "a.zel",
             "a        ",
             {Tono(0), Tono(SCAN_FRECCIA_SU)}},
        Caso{"empty_enter", [](auto& k) { k.type("\r"); }, 0, "", "         ", {}},
        Caso{"emptied_enter", [](auto& k) { k.type("ab\b\b\r"); }, 0, "", "         ", {}},
        Caso{"escape", [](auto& k) { k.type("abc").press(TASTO_ESC); }, 0, "abc", "abc      ", {}}),
    [](const auto& caso) { return std::string(caso.param.nome_caso); });

}  // namespace
