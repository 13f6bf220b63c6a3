// zel-file against the screens: a settings file saved by each language build, read back by
// zel-file's library, reads in every language exactly as the configurator's tables and the
// square-wave summary show the same bytes, row by row.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "configurator/altre_configurazioni.h"
#include "configurator/configurazione_fuori_minimo.h"
#include "configurator/configurazione_minimo.h"
#include "configurator/configurazione_sbananata.h"
#include "configurator/file_configurazione.h"
#include "configurator/inserisci_nome.h"
#include "configurator/onda_quadra.h"
#include "configurator/settaggio.h"
#include "cost.h"
#include "drive_fixture.h"
#include "harness/rig.h"
#include "harness/tastiera.h"
#include "messages/catalogo.h"
#include "software_di_prova.h"
#include "zelfile/entries.h"

namespace {

using software_di_prova::CentralinaFinta;
using zelfile::Screen;

const Catalogo* const kLingue[] = {&catalogo_it, &catalogo_in, &catalogo_pl};

// Where a screen shows the value of its line k: (column, first row + k).
struct Posto {
  int colonna, prima_riga;
};
const std::map<Screen, Posto> kTabelle = {{Screen::vehicle, {58, 5}},
                                          {Screen::idle, {61, 6}},
                                          {Screen::cruise, {60, 6}},
                                          {Screen::power, {61, 6}},
                                          {Screen::other, {61, 6}}};
// The square-wave summary: its lines at column 10, rows 5, 7, 9 and 11, each value after
// its label.
constexpr int kColonnaRiepilogo = 10, kRigaRiepilogo = 5, kRigheTraRiepiloghi = 2;

// An ECU whose block holds a different byte at every address, so that a byte shown on the
// wrong row shows, and whose settings switch on every row that can be switched off: the
// tables then show every byte that they can show.
struct Caso {
  const char* nome;
  std::uint8_t accensione, tps;
  std::map<int, std::uint8_t> dati;  // over the pattern
};
const Caso kCasi[] = {
    {"FourCylindersLinearTps", 0, 0, {}},
    // Mono-Bosch TPS with its hysteresis, eight cylinders, the idle position off, a
    // negative cold-sensor position, no disconnected-sensor phase, a margin that counts.
    {"EightCylindersMonoBosch",
     3,
     4,
     {{DATO_MINIMO_MONOBOSCH, 20},
      {DATO_POSIZIONE_ENTRATA_MINIMO, 127},
      {DATO_POSIZIONE_SONDA_FREDDA, 133},
      {DATO_ONDA_SCONNESSA_L, 0},
      {DATO_ONDA_SCONNESSA_H, 0},
      {DATO_MARGINE_DECELERATA, 3}}},
    // A TPS that runs backwards, five cylinders, a whole last period of disconnected sensor.
    {"FiveCylindersInvertedTps", 1, 1, {{DATO_ONDA_SCONNESSA_L, 0}, {DATO_ONDA_SCONNESSA_H, 2}}},
};

void PrintTo(const Caso& c, std::ostream* out) { *out << c.nome; }

std::uint8_t Schema(int a) { return static_cast<std::uint8_t>(a * 37 + 11); }

class ZelFileSchermi : public DriveTest, public ::testing::WithParamInterface<Caso> {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    const Caso& c = GetParam();
    for (int a = zelfile::kFirstAddress; a <= zelfile::kLastAddress; ++a) ecu_.memoria.set_data(a, Schema(a));
    for (auto [a, v] : c.dati) ecu_.memoria.set_data(a, v);
    const std::pair<int, std::uint8_t> settaggi[] = {
        {SET_TIPO_ACCENSIONE, c.accensione},
        {SET_TIPO_TPS, c.tps},
        {SET_CUT_OFF, 1},
        {SET_AFFONDATA, 1},
        {SET_DEFAULT_FISSO, 90},
        {SET_GESTIONE_POTENZA, 1},
        {SET_TPS_FISSO_POTENZA, 0},
        {SET_LIMITE_FUORI_MINIMO, 0},
        {SET_CUT_OFF_INIETTORI, 0},
        {SET_CUT_OFF_DECELERATA, 1},
    };
    for (auto [n, v] : settaggi) ecu_.memoria.set_setting(n, v);
    assunti_.ignition = {c.accensione, true};
    assunti_.tps = {c.tps, true};
  }

  // A rig in `lingua` on the scripted ECU, connected.
  harness::Rig& Avvia(const Catalogo* lingua) {
    harness::Options opzioni;
    opzioni.com = {harness::Wiring::kScripted, harness::Wiring::kNothing};
    opzioni.language = lingua;
    opzioni.ridotto = 1;
    opzioni.con_directory = 0;
    rig_.reset();  // one rig at a time
    rig_ = std::make_unique<harness::Rig>(opzioni);
    harness::ScriptedPeer& peer = rig_->peer();
    peer.respond([this, &peer](const harness::Bytes& r) -> std::optional<harness::Bytes> {
      const bool di_linea = r.size() == 2 && r[0] == r[1] && (r[0] == 1 || r[0] == 9 || r[0] == 10);
      return di_linea ? peer.default_reply(r) : ecu_(r);
    });
    rig_->connect();
    return *rig_;
  }

  // The file the build of `lingua` saves from the ECU.
  zelfile::SettingsFile Salva(const Catalogo* lingua) {
    harness::Rig& rig = Avvia(lingua);
    std::strcpy(nome, "prova.zel");
    std::int16_t esito = -1;
    EXPECT_EQ(rig.run([&] { esito = RiempiFile(); }), std::nullopt);
    EXPECT_EQ(esito, FILE_RIUSCITO);
    return zelfile::read_settings_file(work() / "prova.zel");
  }

  // Runs `schermo` until the keys are used up, leaving its last screen.
  void Mostra(const std::function<void()>& schermo, const std::function<void(harness::Tastiera&)>& tasti) {
    harness::Tastiera t(*rig_);
    tasti(t);
    EXPECT_EQ(rig_->run(schermo), std::nullopt) << rig_->screen().dump();
    EXPECT_TRUE(rig_->keys().empty()) << rig_->screen().dump();
  }

  // The text from column x of row y to the last non-blank before the frame.
  std::string TestoDa(int x, int y) const {
    std::string testo = rig_->text_at(x, y, 79 - x);
    testo.erase(testo.find_last_not_of(' ') + 1);
    return testo;
  }

  // Every entry with a value on `schermo` reads as the screen shows it, beside the row's
  // name; returns how many rows were compared.
  int ConfrontaTabella(const std::vector<zelfile::Entry>& voci, Screen schermo) {
    const Posto posto = kTabelle.at(schermo);
    int confrontate = 0;
    for (const zelfile::Entry& e : voci) {
      if (!e.value) continue;
      for (const zelfile::Row& r : e.use->row_list()) {
        if (r.screen != schermo) continue;
        const int y = posto.prima_riga + r.line;
        EXPECT_EQ(TestoDa(posto.colonna, y), *e.value) << "address " << int{e.address} << "\n"
                                                       << rig_->screen().dump();
        EXPECT_NE(rig_->row(y).find(zelfile::row_name(r)), std::string::npos) << int{e.address};
        ++confrontate;
      }
    }
    return confrontate;
  }

  int ConfrontaOnda(const std::vector<zelfile::Entry>& voci) {
    int confrontate = 0;
    for (const zelfile::Entry& e : voci)
      for (const zelfile::Row& r : e.use->row_list()) {
        if (r.screen != Screen::wave) continue;
        const int y = kRigaRiepilogo + r.line * kRigheTraRiepiloghi;
        const char* etichetta = testi->riepilogo_onda[r.line];
        if (*e.value == comuni.non_attivo.s) {  // the summary leaves the line out
          EXPECT_EQ(TestoDa(kColonnaRiepilogo, y), "") << int{e.address};
        } else {
          EXPECT_EQ(TestoDa(kColonnaRiepilogo, y), etichetta + *e.value) << int{e.address} << "\n"
                                                                         << rig_->screen().dump();
        }
        ++confrontate;
      }
    return confrontate;
  }

  CentralinaFinta ecu_;
  zelfile::Assumptions assunti_;
  std::unique_ptr<harness::Rig> rig_;
};

TEST_P(ZelFileSchermi, AFileSavedByAnyBuildReadsInEveryLanguageAsTheScreensShowIt) {
  std::vector<zelfile::SettingsFile> salvati;
  for (const Catalogo* lingua : kLingue) salvati.push_back(Salva(lingua));
  for (std::size_t k = 0; k < salvati.size(); ++k) {
    for (int a = zelfile::kFirstAddress; a <= zelfile::kLastAddress; ++a)
      EXPECT_EQ(salvati[k].at(static_cast<std::uint8_t>(a)), ecu_.memoria.data(a)) << a;
    for (const zelfile::SettingsFile& altro : salvati)
      EXPECT_TRUE(zelfile::differences(salvati[k], altro, assunti_).empty());
  }

  // The wave's last question is asked only when there is a disconnected-sensor time.
  const bool sconnessa =
      ecu_.memoria.data(DATO_ONDA_SCONNESSA_H) != 0 || ecu_.memoria.data(DATO_ONDA_SCONNESSA_L) != 0;
  for (std::size_t k = 0; k < std::size(kLingue); ++k) {
    SCOPED_TRACE(kLingue[k]->titolo_vettura.s);
    Avvia(kLingue[k]);
    // The file another build saved, in this build's language.
    const std::vector<zelfile::Entry> voci =
        zelfile::describe_all(salvati[(k + 1) % salvati.size()], assunti_);
    int confrontate = 0;

    Mostra(Settaggio, [](harness::Tastiera& t) { t.esc(); });
    confrontate += ConfrontaTabella(voci, Screen::vehicle);
    Mostra([] { ConfigurazioneMinimo(); }, [](harness::Tastiera& t) { t.esc(); });
    confrontate += ConfrontaTabella(voci, Screen::idle);
    Mostra([] { ConfigurazioneFuoriMinimo(); }, [](harness::Tastiera& t) { t.esc(); });
    confrontate += ConfrontaTabella(voci, Screen::cruise);
    Mostra([] { ConfigurazioneSbananata(); }, [](harness::Tastiera& t) { t.esc(); });
    confrontate += ConfrontaTabella(voci, Screen::power);
    Mostra([] { AltreConfigurazioni(); }, [](harness::Tastiera& t) { t.esc(); });
    confrontate += ConfrontaTabella(voci, Screen::other);
    // The built wave: its questions skipped, the last one leaves the summary on the screen.
    Mostra(CostruzioneOnda, [&](harness::Tastiera& t) {
      t.invio().esc().esc().esc();
      if (sconnessa) t.esc();
    });
    confrontate += ConfrontaOnda(voci);

    // Every row that shows a byte of the file: 10 of the vehicle table, 8 of the idle
    // table, 8 of the cruise table, 9 of the power table, 5 of the other settings and the
    // wave's 5 bytes.
    EXPECT_EQ(confrontate, 45);
  }
}

INSTANTIATE_TEST_SUITE_P(Ecu, ZelFileSchermi, ::testing::ValuesIn(kCasi),
                         [](const auto& p) { return std::string(p.param.nome); });

}  // namespace
