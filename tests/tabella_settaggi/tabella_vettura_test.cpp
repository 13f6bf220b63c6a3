/*
 * Prints the vehicle settings table into an in-memory console and reads its texts, positions and
 * colours back. The input is global: buffer_dati holds the bytes behind the numbers and attive the
 * option texts, both indexed by table line, and line k appears on row 5 + k. The base fixture
 * clears this state before each test, so a test fills it first, then calls StampaSettaggi, then
 * reads the screen. Most tests start from the full set of TuttoInserito and change single entries,
 * so that a difference on the screen has one cause.
 */
#include <string>

#include "configurator/tabella_settaggi.h"
#include "platform/console.h"
#include "tabella_di_prova.h"

namespace {

constexpr int rosso_chiaro = 0x0C;
constexpr int ciano = 0x03;
constexpr int bianco = 0x0F;
constexpr int colonna_nome = 10;
constexpr int colonna_valore = 58;
constexpr int prima_riga = 5;

class TabellaVettura : public TabellaDiProva {
 protected:
  // Every function on, with a value on each line.
  void TuttoInserito() {
    const Catalogo& t = *testi;
    buffer_dati[0] = 0;
    attive[0] = t.scelte_accensione[0];
    attive[1] = t.scelte_segnale_giri[1];
    buffer_dati[2] = 250;
    attive[3] = t.scelte_tps[4];
    attive[4] = t.scelte_sonda[3];
    attive[5] = t.scelte_emulazione[1];
    buffer_dati[6] = 255;
    buffer_dati[7] = 200;
    buffer_dati[8] = 20;
    attive[9] = comuni.vuoto;
    buffer_dati[9] = 100;
    buffer_dati[10] = 128;
    attive[11] = t.scelte_on_off[1];
    buffer_dati[12] = 39;
    buffer_dati[13] = 60;
    attive[14] = comuni.vuoto;
    buffer_dati[14] = 90;
    attive[15] = t.scelte_guida[1];
    buffer_dati[16] = 15;
    for (int riga : {2, 6, 7, 8, 10, 12, 13, 16, 17}) attive[riga] = comuni.non_attivo;
  }

  std::string Valore(int riga) const { return TestoDa(colonna_valore, prima_riga + riga); }
};

TEST_F(TabellaVettura, ShowsEveryLineWithItsNameAndValueInWhite) {
  TuttoInserito();
  StampaSettaggi(MENU_VETTURA);

  // Indexed by line; with an entry too few, the last pointer would be null and the loop below
  // would read through it. Bytes come out scaled: 250 steps of 4 ms give 1 sec, 255 steps of 5 s
  // give 1275 sec.
  const char* attesi[RIGHE_VETTURA] = {
      "4 CILINDRI",  "SEGNALE DEBOLE", "1 sec",    "MONOBOSCH", "5-0 V tipo A",
      "ONDA QUADRA", "1275 sec",       "200",      "20",        "100",
      "2.5 V",       "INSERITO",       "3000 RPM", "60",        "90",
      "ECONOMICA",   "0.29 V",         "",
  };
  for (int riga = 0; riga < static_cast<int>(RIGHE_VETTURA); ++riga) {
    SCOPED_TRACE(riga);
    const int y = prima_riga + riga;
    // TestoDa reads on up to the frame and takes in the value as well, so only the length of the
    // name is compared.
    EXPECT_EQ(TestoDa(colonna_nome, y).substr(0, std::strlen(testi->menu_vettura[riga])),
              testi->menu_vettura[riga].s);
    EXPECT_EQ(schermo().cell(colonna_nome, y).attr, bianco);
    EXPECT_EQ(Valore(riga), attesi[riga]);
    if (*attesi[riga] != '\0') {
      EXPECT_EQ(schermo().cell(colonna_valore, y).attr, bianco);
    }
  }
  EXPECT_EQ(schermo().attribute(), bianco);
}

TEST_F(TabellaVettura, LinesOfFunctionsThatAreOffShowOffOrTheNotApplicableMark) {
  TuttoInserito();
  // Compared by content: a text equal to the off text counts as off wherever it lives.
  static const char disinserito[] = "DISINSERITO";
  attive[9] = disinserito;
  attive[11] = testi->scelte_on_off[0];
  attive[14] = testi->scelte_on_off[0];
  StampaSettaggi(MENU_VETTURA);

  EXPECT_EQ(Valore(9), "DISINSERITO");
  EXPECT_EQ(Valore(10), "------");
  EXPECT_EQ(Valore(11), "DISINSERITO");
  EXPECT_EQ(Valore(12), "------");
  EXPECT_EQ(Valore(13), "------");
  EXPECT_EQ(Valore(14), "DISINSERITO");
}

TEST_F(TabellaVettura, TimesCountInTheirOwnUnits) {
  struct Caso {
    int riga;
    std::uint8_t byte;
    const char* atteso;
  };
  const Caso casi[] = {
      {2, 1, "0.004 sec"}, {2, 125, "0.5 sec"},  {2, 250, "1 sec"},    {6, 0, "0 sec"},
      {6, 1, "5 sec"},     {6, 200, "1000 sec"}, {6, 255, "1275 sec"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(testing::Message() << "line " << c.riga << ", byte " << int{c.byte});
    // Filled again for each case, so that a byte changed by the case before does not stay.
    TuttoInserito();
    buffer_dati[c.riga] = c.byte;
    StampaSettaggi(MENU_VETTURA);
    EXPECT_EQ(Valore(c.riga), c.atteso);
  }
}

TEST_F(TabellaVettura, TheCutOffReleaseSpeedFollowsTheIgnitionType) {
  TuttoInserito();
  buffer_dati[12] = 39;
  buffer_dati[0] = 3;  // eight cylinders: half the four-cylinder speed for the same byte
  StampaSettaggi(MENU_VETTURA);
  EXPECT_EQ(Valore(12), "1500 RPM");

  // Slot 0 still holds 3 here; byte 255 must read exactly 0, not a low speed.
  buffer_dati[12] = 255;  // engine stopped
  StampaSettaggi(MENU_VETTURA);
  EXPECT_EQ(Valore(12), "0 RPM");
}

TEST_F(TabellaVettura, AnEntryNeverSetShowsTheNotApplicableMark) {
  StampaSettaggi(MENU_VETTURA);
  for (int riga : {0, 1, 3, 4, 5, 11, 15}) EXPECT_EQ(Valore(riga), "------") << riga;
}

TEST_F(TabellaVettura, TheOptionLookUpNeverReadsPastItsList) {
  EXPECT_STREQ(TestoOpzione(testi->scelte_tps, 5), "SENZA TPS");
  EXPECT_STREQ(TestoOpzione(testi->scelte_tps, 6), "------");
  EXPECT_STREQ(TestoOpzione(testi->scelte_on_off, 255), "------");
}

TEST_F(TabellaVettura, TheCommonPartsHaveTheirPlacesAndColours) {
  TuttoInserito();
  StampaSettaggi(MENU_VETTURA);

  // 30 characters centred: from column 40 - 15.
  EXPECT_EQ(schermo().text_at(25, 2, 30), "MENU DI CONFIGURAZIONE VETTURA");
  EXPECT_EQ(schermo().cell(25, 2).attr, rosso_chiaro);
  EXPECT_EQ(schermo().text_at(12, 4, 53), "TIPO SETTAGGIO                       SETTAGGIO ATTIVO");
  EXPECT_EQ(schermo().cell(12, 4).attr, rosso_chiaro);

  struct Pezzo {
    int x;
    const char* testo;
    int attr;
  };
  // The pieces adjoin: 5 + 8 = 13, 13 + 5 = 18, 18 + 14 = 32, 32 + 8 = 40. A changed text length
  // moves the start of those after it.
  const Pezzo piede[] = {
      {5, "PREMERE ", rosso_chiaro},
      {13, "<ESC>", ciano},
      {18, " PER USCIRE O ", rosso_chiaro},
      {32, "<SPAZIO>", ciano},
      {40, " PER VISUALIZZAZIONE PARAMETRI", rosso_chiaro},
  };
  for (const Pezzo& p : piede) {
    SCOPED_TRACE(p.testo);
    const int n = static_cast<int>(std::strlen(p.testo));
    EXPECT_EQ(schermo().text_at(p.x, 24, n), p.testo);
    for (int x = p.x; x < p.x + n; ++x) EXPECT_EQ(schermo().cell(x, 24).attr, p.attr) << x;
  }
  EXPECT_EQ(schermo().text_at(1, 1, 1), "+");
  EXPECT_EQ(schermo().text_at(79, 25, 1), "+");
}

TEST_F(TabellaVettura, AMenuCodeOfFiveOrMoreLeavesTheScreenUntouched) {
  TuttoInserito();
  gotoxy(3, 3);
  cprintf("x");
  for (std::uint8_t codice : {std::uint8_t{5}, std::uint8_t{6}, std::uint8_t{255}}) {
    // Taken anew for each code, so a failure names the code that drew something.
    const auto prima = schermo().generation();
    StampaSettaggi(codice);
    EXPECT_EQ(schermo().generation(), prima) << int{codice};
  }
  EXPECT_EQ(schermo().text_at(3, 3, 1), "x");
}

}  // namespace
