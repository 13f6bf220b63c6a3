// Every entry exists in every language, is plain ASCII and keeps the same placeholders.
#include <gtest/gtest.h>

#include <cstring>

#include "voci.h"

namespace {

struct Lingua {
  const char* nome;
  const Catalogo* catalogo;
};
const Lingua lingue[] = {{"it", &catalogo_it}, {"in", &catalogo_in}, {"pl", &catalogo_pl}};

// Printable ASCII and the line feed are all a DOS text screen gets from us.
bool testo_ascii(const char* s) {
  for (; *s != '\0'; ++s) {
    const auto c = static_cast<unsigned char>(*s);
    if ((c < 0x20 || c > 0x7E) && c != '\n') return false;
  }
  return true;
}

TEST(Segnaposto, ConversioniInOrdineECarattereFinale) {
  EXPECT_EQ(segnaposto(" %d. %s"), (std::vector<std::string>{"%d", "%s"}));
  EXPECT_EQ(segnaposto("%c%s\n"), (std::vector<std::string>{"%c", "%s"}));
  EXPECT_EQ(segnaposto("1.5%"), (std::vector<std::string>{"%"}));
  EXPECT_TRUE(segnaposto("ONDA QUADRA").empty());
}

TEST(Completezza, OgniVoceEsisteNonVuotaEdAscii) {
  for (const auto& lingua : lingue) {
    const auto tutte = voci(*lingua.catalogo);
    for (std::size_t i = 0; i < tutte.size(); ++i) {
      SCOPED_TRACE(testing::Message() << lingua.nome << " entry " << i << " (Italian: \""
                                      << (voci(catalogo_it)[i].s ? voci(catalogo_it)[i].s : "null") << "\")");
      ASSERT_NE(tutte[i].s, nullptr);
      EXPECT_GT(std::strlen(tutte[i].s), 0u);
      EXPECT_TRUE(testo_ascii(tutte[i].s)) << tutte[i].s;
    }
  }
}

TEST(Completezza, TestiComuniPresentiEdAscii) {
  for (const Testo& t : voci(comuni)) {
    ASSERT_NE(t.s, nullptr);
    EXPECT_TRUE(testo_ascii(t.s)) << t.s;
  }
}

TEST(Completezza, StessiSegnapostoInOgniLingua) {
  const auto it = voci(catalogo_it);
  const auto in = voci(catalogo_in);
  const auto pl = voci(catalogo_pl);
  for (std::size_t i = 0; i < it.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "entry " << i << ": \"" << it[i].s << "\"");
    EXPECT_EQ(segnaposto(in[i]), segnaposto(it[i]));
    EXPECT_EQ(segnaposto(pl[i]), segnaposto(it[i]));
  }
}

TEST(Completezza, TestiPartonoDallItaliano) {
  // The test library starts where the Italian build starts; tests may point it elsewhere.
  EXPECT_EQ(testi, &catalogo_it);
  testi = &catalogo_pl;
  EXPECT_STREQ(testi->uscita_menu, "Q - WYJSCIE");
  testi = &catalogo_it;
}

}  // namespace
