// Widths the screens rely on: texts placed in columns or padded to line up.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "messages/catalogo.h"

namespace {

struct Lingua {
  const char* nome;
  const Catalogo& c;
};
const Lingua lingue[] = {{"it", catalogo_it}, {"in", catalogo_in}, {"pl", catalogo_pl}};

TEST(Larghezze, RigheDeiValoriInDirettaLunghe35ConPuntiEUguale) {
  // A name, one blank, a run of dots and " =": the values then start in one column.
  const std::regex forma(R"(^[^.]*[^ .] \.+ =$)");
  for (const auto& l : lingue) {
    for (const Testo& riga : l.c.menu_view) {
      SCOPED_TRACE(testing::Message() << l.nome << ": \"" << riga.s << "\"");
      // Checked apart from the pattern, which accepts a run of dots of any length.
      EXPECT_EQ(std::string(riga).size(), 35u);
      EXPECT_TRUE(std::regex_match(riga.s, forma));
    }
  }
}

TEST(Larghezze, IntestazioneTabellaDueTitoliSeparatiDaSpazi) {
  struct Caso {
    const Catalogo& c;
    std::size_t spazi;
    std::size_t lunghezza;
  };
  // The two titles take what the gap leaves: 53 - 23 = 30 characters in Italian, 26 in English and
  // 36 in Polish. Each title must be exactly two words for the pattern to find the gap.
  const Caso casi[] = {{catalogo_it, 23, 53}, {catalogo_in, 24, 50}, {catalogo_pl, 21, 57}};
  const std::regex forma(R"(^(\S+ \S+)( +)(\S+ \S+)$)");
  for (const auto& caso : casi) {
    const std::string s = caso.c.intestazione_tabella.s;
    SCOPED_TRACE(s);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(s, m, forma));
    EXPECT_EQ(m[2].length(), static_cast<std::ptrdiff_t>(caso.spazi));
    EXPECT_EQ(s.size(), caso.lunghezza);
  }
}

TEST(Larghezze, VociSoftwareInIngleseAllineateA20) {
  const auto& voci = catalogo_in.software.menu_conf_in;
  EXPECT_STREQ(voci[0], "IDLE   configuration");
  EXPECT_STREQ(voci[1], "CRUISE configuration");
  EXPECT_STREQ(voci[2], "POWER  configuration");
  // The first word is padded to the six letters of CRUISE: 6 + 1 blank + 13 for "configuration"
  // makes 20.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(std::string(voci[i]).size(), 20u) << voci[i].s;
  EXPECT_STREQ(voci[3], "OTHERS");
}

TEST(Larghezze, ContinuaDallaColonna65EntroLaColonna79) {
  // Printed from column 65 of the browser's last row; the frame stands at column 79.
  for (const auto& l : lingue) {
    // Column of the last character, hence the - 1. At most 15 characters fit.
    const auto ultima = 65 + std::string(l.c.continua).size() - 1;
    EXPECT_LE(ultima, 79u) << l.nome;
  }
  // The Polish text uses all 15 and ends on the frame's own column, so it cannot grow.
  EXPECT_EQ(65 + std::string(catalogo_pl.continua).size() - 1, 79u);
}

TEST(Larghezze, TitoloMenuIniziale22Caratteri) {
  // Centred from column 40 - 22 / 2 = 29.
  EXPECT_STREQ(catalogo_it.titolo_menu_iniziale, "AUTOREGISTRANTE Z.E.L.");
  EXPECT_EQ(std::string(catalogo_it.titolo_menu_iniziale).size(), 22u);
}

TEST(Larghezze, MarcatoreESuaCancellazioneStessaLarghezza) {
  // The eraser must be as wide as the marker, or part of the arrow would stay on the row it
  // leaves.
  EXPECT_STREQ(comuni.freccia, "-->");
  EXPECT_STREQ(comuni.cancella_freccia, "   ");
  EXPECT_EQ(std::string(comuni.cancella_valore), std::string(14, ' '));
  EXPECT_EQ(std::string(comuni.cancella_spia), std::string(2, ' '));
}

}  // namespace
