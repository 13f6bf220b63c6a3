// Entries whose form differs between languages, and the texts the Polish build keeps in Italian.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "voci.h"

namespace {

// One expected text; voce is only the label printed when the comparison fails.
struct Attesa {
  const char* voce;
  const char* testo;
  const char* atteso;
};

TEST(Forma, ByteEsattiDelleVociConDifferenzeDiForma) {
  // Each text is held byte for byte, spelling, blanks and line feeds included. The Italian
  // connection error, for example, has no line feed while the other two end in one, and the Polish
  // "on" keeps two trailing blanks. A change to one of these catalogue entries has to be made here
  // too.
  const Attesa casi[] = {
      {"it errore_connessione", catalogo_it.errore_connessione, "ERRORE DI CONNESSIONE !"},
      {"in errore_connessione", catalogo_in.errore_connessione, "CONNECTION ERROR !\n"},
      {"pl errore_connessione", catalogo_pl.errore_connessione, "BLAD POLACZENIA !\n"},
      {"it impossibile_connettersi", catalogo_it.impossibile_connettersi, "IMPOSSIBILE CONNETTERSI.....\n"},
      {"in impossibile_connettersi", catalogo_in.impossibile_connettersi, "CONNECTION IMPOSSIBLE ...\n"},
      {"pl impossibile_connettersi", catalogo_pl.impossibile_connettersi, "POLACZENIE NIEMOZLIWE ... \n"},
      {"it troppi_file", catalogo_it.troppi_file, "ERRORE: TROPPI FILE\n"},
      {"in troppi_file", catalogo_in.troppi_file, "ERROR: TOO MANY FILES\n"},
      {"pl troppi_file", catalogo_pl.troppi_file, "BLAD: ZBYT DUZO OTWARTYCH KARTOTEK\n"},
      {"it premere_un_tasto", catalogo_it.premere_un_tasto, "Premere un tasto per continuare"},
      {"in premere_un_tasto", catalogo_in.premere_un_tasto, "Press any key to continue"},
      {"pl premere_un_tasto", catalogo_pl.premere_un_tasto, "Nacisnac dowolny klawisz azeby kontynuowac"},
      {"pl on", catalogo_pl.scelte_on_off[1], "WLACZONY  "},
      {"in vehicle hysteresis", catalogo_in.menu_vettura[16], "TPS HYSTERESIS "},
      {"in idle hysteresis", catalogo_in.software.menu_minimo[7], "TPS HYSTERESYS"},
      {"pl vehicle hysteresis", catalogo_pl.menu_vettura[16], "HISTEREZA TPS BIEGU JALOWEGO"},
      {"pl idle hysteresis", catalogo_pl.software.menu_minimo[7], "HISTEREZA TPS"},
      {"it -100..+100", catalogo_it.immettere_piu_meno_100, "IMMETTERE UN VALORE  [-100 - +100]"},
      {"in -100..+100", catalogo_in.immettere_piu_meno_100, "INSERT A VALUE [-100 - +100]:"},
      {"it >0.5 V", catalogo_it.immettere_oltre_05_v, "IMMETTERE UN VALORE [ >0.5 V]"},
      {"pl >0.5 V", catalogo_pl.immettere_oltre_05_v, "WPISAC WARTOSC [>0.5 V]"},
      {"pl square-wave standard", catalogo_pl.scelte_onda[0], "STANDARDOWY"},
      {"in square-wave standard", catalogo_in.scelte_onda[0], "STANDARD"},
      {"pl connecting", catalogo_pl.connessione_in_corso, "Laczenie z centralka  ...  Prosze czekac"},
      {"it file exists", catalogo_it.file_esistente, "IL FILE ESISTE GIA', VUOI SOVRASCRIVERE: [Y/N]"},
      {"it browser title", catalogo_it.titolo_lista_file, "LISTA FILE DELLA DIRECTORY "},
      {"in wave pulses", catalogo_in.riepilogo_onda[3], "NUMBER OF WAWES BEFORE O2 OPEN CIRCUIT = "},
      {"it power row 7", catalogo_it.software.menu_sbananata[6], "VALORE TPS PER INIZO POTENZA"},
  };
  // Wrapped in std::string so that the contents are compared; two const char pointers would be
  // compared by address.
  for (const auto& c : casi) EXPECT_EQ(std::string(c.testo), std::string(c.atteso)) << c.voce;
}

TEST(Forma, PiediDelleTabelleComposti) {
  // The settings-table footer is printed as five pieces, the second one common.
  const auto piede = [](const Catalogo& c) {
    // The pieces are joined with nothing in between, so every blank in the finished line must come
    // from a piece itself. The first is made a std::string because two plain char pointers cannot
    // be added.
    return std::string(c.piede_premere) + comuni.esc.s + c.piede_per_uscire_o.s + c.piede_spazio.s +
           c.piede_visualizzazione.s;
  };
  EXPECT_EQ(piede(catalogo_it), "PREMERE <ESC> PER USCIRE O <SPAZIO> PER VISUALIZZAZIONE PARAMETRI");
  EXPECT_EQ(piede(catalogo_in), "PRESS <ESC> FOR QUIT PRESS <SPACE BAR> FOR SHOW PARAMETERS");
  EXPECT_EQ(piede(catalogo_pl),
            "NACISNAC <ESC> ABY WYJSC, LUB <KLAWISZ SPACJI> DLA WYSWIETLANIA KONFIGURACJI");
  // Shares the first two pieces with the longer footer but closes with piede_per_uscire instead of
  // piede_per_uscire_o. The two are separate entries: in English one reads "to QUIT" and the other
  // "FOR QUIT".
  const auto piede_software = [](const Catalogo& c) {
    return std::string(c.piede_premere) + comuni.esc.s + c.piede_per_uscire.s;
  };
  EXPECT_EQ(piede_software(catalogo_it), "PREMERE <ESC> PER USCIRE");
  EXPECT_EQ(piede_software(catalogo_in), "PRESS <ESC> to QUIT");
  EXPECT_EQ(piede_software(catalogo_pl), "NACISNAC <ESC> WYJSCIE");
}

// The prompts in the order the catalogue declares them, with whether the English one ends in ':'.
struct Richiesta {
  // A pointer to member, so one row of the table picks the same prompt out of all three
  // catalogues.
  Testo Catalogo::*voce;
  bool due_punti_in_inglese;
};
// Filled in by hand: a prompt added to the catalogue goes unchecked until it gets a row here. The
// flag concerns English alone, since the Italian and Polish prompts must all end in the bracket.
const Richiesta richieste[] = {
    {&Catalogo::immettere_1200_5000_rpm, true}, {&Catalogo::immettere_20_240, true},
    {&Catalogo::immettere_5_1275_sec, true},    {&Catalogo::immettere_0_1_sec, false},
    {&Catalogo::immettere_0_5_v, true},         {&Catalogo::immettere_0_255, true},
    {&Catalogo::immettere_0_05_v, true},        {&Catalogo::immettere_2_255_msec, false},
    {&Catalogo::immettere_oltre_05_v, false},   {&Catalogo::immettere_piu_meno_100, true},
    {&Catalogo::immettere_0_25_v, true},        {&Catalogo::immettere_0_255_msec, false},
    {&Catalogo::immettere_0_51_sec, false},     {&Catalogo::immettere_500_5000_rpm, true},
    {&Catalogo::immettere_0_100, false},        {&Catalogo::immettere_0_1305_sec, false},
    {&Catalogo::immettere_1_255, false},
};

// The numbers and signs of a prompt's range, without blanks and units: "[0 - 5.1 sec]" gives "0-5.1".
std::string intervallo(const std::string& richiesta) {
  const auto inizio = richiesta.find('[');
  const auto fine = richiesta.find(']');
  std::string r;
  for (auto i = inizio + 1; i < fine; ++i) {
    const char c = richiesta[i];
    // The dash between the limits is kept, so "0 - 51" and "05 - 1" stay different as "0-51" and
    // "05-1". "[-100 - +100]" gives "-100-+100" and "[ >0.5 V]" gives ">0.5", whatever blanks and
    // unit a language uses.
    if ((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == '>') r += c;
  }
  return r;
}

TEST(Forma, RichiesteDiValoreStessoIntervalloNelleTreLingue) {
  for (const auto& r : richieste) {
    const std::string it = (catalogo_it.*r.voce).s;
    const std::string in = (catalogo_in.*r.voce).s;
    const std::string pl = (catalogo_pl.*r.voce).s;
    SCOPED_TRACE(it);
    // The opening bracket is left out of the Italian prefix because some of its prompts have two
    // blanks before it, as in "VALORE  [-100 - +100]".
    EXPECT_TRUE(it.starts_with("IMMETTERE UN VALORE ") && it.ends_with("]"));
    EXPECT_TRUE(pl.starts_with("WPISAC WARTOSC [") && pl.ends_with("]"));
    EXPECT_TRUE(in.starts_with("INSERT A VALUE [")) << in;
    EXPECT_EQ(in.ends_with("]:"), r.due_punti_in_inglese) << in;
    // Needed beside the previous check, which for a prompt without the colon would accept any
    // other ending.
    EXPECT_TRUE(in.ends_with("]") || in.ends_with("]:")) << in;
    // Without this, three empty ranges would pass the two comparisons below.
    EXPECT_FALSE(intervallo(it).empty());
    EXPECT_EQ(intervallo(in), intervallo(it));
    EXPECT_EQ(intervallo(pl), intervallo(it));
  }
}

TEST(Forma, SoftwareInItalianoNelPolaccoTranneIsteresiMinimo) {
  const auto it = voci(catalogo_it.software);
  const auto pl = voci(catalogo_pl.software);
  // Position of the idle hysteresis row in the flat list given by voci: the entries ahead of
  // menu_minimo, plus 7. Were three entries declared before that array, the result would be 10. It
  // relies on TestiSoftware being made of Testo entries alone, listed in declaration order.
  const std::size_t isteresi = offsetof(TestiSoftware, menu_minimo) / sizeof(Testo) + 7;
  // Stops the test if the computed position misses that row; the loop would otherwise exempt the
  // wrong entry.
  ASSERT_STREQ(pl[isteresi], catalogo_pl.software.menu_minimo[7]);
  for (std::size_t i = 0; i < it.size(); ++i) {
    if (i == isteresi) {
      EXPECT_STRNE(pl[i], it[i]);
    } else {
      EXPECT_STREQ(pl[i], it[i]) << "software entry " << i;
    }
  }
  // menu_gen lies outside the software texts, so the loop does not reach this title.
  EXPECT_STREQ(catalogo_pl.menu_gen[2], catalogo_it.menu_gen[2]);
  EXPECT_STREQ(catalogo_it.menu_gen[2], "MENU DI CONFIGURAZIONE SOFTWARE");
}

TEST(Forma, SoftwareTradottoInInglese) {
  // Only the common "STANDARD" choices are shared with the Italian texts.
  const auto it = voci(catalogo_it.software);
  const auto in = voci(catalogo_in.software);
  for (std::size_t i = 0; i < it.size(); ++i) {
    // The exception is chosen by the Italian text, not by position. A new software entry spelled
    // alike in both languages fails here unless it is the common "STANDARD".
    if (std::string(it[i]) == comuni.standard.s) {
      EXPECT_STREQ(in[i], comuni.standard);
    } else {
      EXPECT_STRNE(in[i], it[i]) << "software entry " << i;
    }
  }
}

TEST(Forma, ElenchiCheInizianoConStandardComune) {
  // Polish is included on purpose: these lists keep the common word, while its square-wave list
  // begins with "STANDARDOWY".
  for (const Catalogo* c : {&catalogo_it, &catalogo_in, &catalogo_pl}) {
    EXPECT_STREQ(c->scelte_segnale_giri[0], "STANDARD");
    EXPECT_STREQ(c->software.tipo_tps_sban[0], "STANDARD");
    EXPECT_STREQ(c->software.tipo_cutoff[0], "STANDARD");
    EXPECT_STREQ(c->menu_vettura[11], "CUT-OFF");
  }
}

TEST(Forma, LetteraliDeiFileComuni) {
  // Compared as whole strings: exactly two line feeds here, and a single backslash on the next
  // line.
  EXPECT_EQ(std::string(comuni.fine_file), "\x0A\x0A");
  EXPECT_EQ(std::string(comuni.separatore), "\\");
  EXPECT_STREQ(comuni.estensione, ".zel");
  EXPECT_STREQ(comuni.tutti_i_file, "*.*");
  EXPECT_STREQ(comuni.modo_lettura, "rb");
  const char* margini[] = {"50%", "25%", "12%", "6%", "3%", "1.5%"};
  // The order matters as much as the texts, because each margin is checked at its own index.
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(comuni.tipo_decelerata[i], margini[i]);
}

}  // namespace
