// A language library shows its own catalogue. Built once per language, each linking only
// that language's library.
#include <gtest/gtest.h>

#include "messages/catalogo.h"

TEST(Lingua, TestiIndicaIlCatalogoDellaLingua) {
  EXPECT_EQ(testi, &CATALOGO_ATTESO);
  EXPECT_STREQ(testi->uscita_menu, USCITA_ATTESA);
}
