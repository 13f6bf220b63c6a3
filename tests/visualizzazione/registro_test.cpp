// The live view's data log (ZEL_LOG): one row for each frame the view draws, holding what the
// screen shows, timed from the view's opening on the virtual clock, and on the disk within a
// second.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "colonne_registro.h"
#include "configurator/protocollo.h"
#include "configurator/visualizzazione.h"
#include "harness/rig.h"
#include "platform/data_log.h"
#include "vista_di_prova.h"
#include "zellog/log_table.h"

namespace {

namespace fs = std::filesystem;
constexpr platform::Micros secondo = 1'000'000;

std::string Testo(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream testo;
  testo << in.rdbuf();
  return testo.str();
}

zellog::LogTable Tabella(const fs::path& file) {
  std::istringstream in(Testo(file));
  return zellog::read_log_table(in);
}

// A path with no file behind it.
fs::path Nuovo(const fs::path& file) {
  fs::remove(file);
  return file;
}

// A scratch log file, new for the test, the active log while the test runs.
struct RegistroDiProva {
  // The log is closed first: Windows removes no file that is open.
  ~RegistroDiProva() {
    registro.reset();
    fs::remove(file);
  }
  // Starts again from no file, as a program whose ZEL_LOG names a new one.
  void Rinnova() {
    registro.reset();
    registro = std::make_unique<platform::DataLog>(Nuovo(file).string());
    platform::set_active_data_log(registro.get());
  }
  // A file of each test's own: ctest runs the tests side by side.
  const fs::path file =
      Nuovo(fs::path(::testing::TempDir()) /
            (std::string("zel-registro-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
             "-" + std::to_string(::getpid()) + ".csv"));
  std::unique_ptr<platform::DataLog> registro = std::make_unique<platform::DataLog>(file.string());
  platform::ScopedDataLog attivo{*registro};
};

// --- against the ECU model, whose engine runs on the virtual clock ----------------------

class RegistroModello : public ::testing::Test {
 protected:
  RegistroModello() {
    std::fill(std::begin(buffer_dati_old), std::end(buffer_dati_old), std::uint8_t{0});
    rig.connect();
    rig.ecu().clear_log();
  }

  // Opens the view, which runs until a key pressed `durata` from now; the time it opened.
  platform::Micros Guarda(platform::Micros durata) {
    const platform::Micros apertura = rig.now();
    rig.keys().at(apertura + durata, ' ');
    EXPECT_EQ(rig.run(VisualizzazioneParametri), std::nullopt);
    return apertura;
  }

  // A frame the view drew: its live exchange followed by the setting read of the frame's
  // drawing. It was drawn once that read's reply had come, before the next live request.
  struct Disegnato {
    std::vector<std::uint8_t> dati;
    platform::Micros letto;     // the setting read's request reached the ECU
    platform::Micros prossimo;  // the next live request reached the ECU
  };
  std::vector<Disegnato> FrameDisegnati() {
    std::vector<Disegnato> frame;
    const auto& scambi = rig.ecu().exchanges();
    for (std::size_t k = 0; k + 1 < scambi.size(); ++k) {
      if (scambi[k].request.opcode != 11 || scambi[k + 1].request.opcode != 4) continue;
      const auto& r = scambi[k].reply;
      const platform::Micros prossimo = k + 2 < scambi.size() ? scambi[k + 2].request.first_at : rig.now();
      frame.push_back({{r.begin() + 1, r.end() - 1}, scambi[k + 1].request.at, prossimo});
    }
    return frame;
  }

  // The value on row `riga` of the view without its unit.
  std::string Numero(int riga) const {
    std::string testo = rig.text_at(46, 7 + 2 * riga, 14);
    testo.erase(testo.find_last_not_of(' ') + 1);
    const std::size_t spazio = testo.find(' ');
    return spazio == std::string::npos ? testo : testo.substr(0, spazio);
  }

  harness::Rig rig;
  RegistroDiProva prova;
};

TEST_F(RegistroModello, EachDrawnFrameIsARowTimedFromTheViewsOpeningWithWhatTheScreenShows) {
  const platform::Micros apertura = Guarda(3 * secondo);
  const std::vector<Disegnato> frame = FrameDisegnati();
  ASSERT_GT(frame.size(), 30u);

  const zellog::LogTable tabella = Tabella(prova.file);
  std::vector<std::string> colonne{std::string(platform::DataLog::kTimeColumn)};
  colonne.insert(colonne.end(), std::begin(COLONNE_REGISTRO), std::end(COLONNE_REGISTRO));
  EXPECT_EQ(tabella.columns, colonne);
  ASSERT_EQ(tabella.sessions.size(), 1u);
  const std::vector<zellog::Row>& righe = tabella.sessions[0];
  // The key that ends the view may come while the last frame's setting read is under way: that
  // frame is then not drawn.
  ASSERT_TRUE(righe.size() == frame.size() || righe.size() + 1 == frame.size())
      << righe.size() << " rows for " << frame.size() << " frames";

  for (std::size_t k = 0; k < righe.size(); ++k) {
    SCOPED_TRACE(k);
    const std::vector<std::string>& campi = righe[k].fields;
    const platform::Micros quando = apertura + std::stoll(campi[0]) * 1000;
    EXPECT_GE(quando + 999, frame[k].letto);
    EXPECT_LE(quando, frame[k].prossimo);
    EXPECT_EQ(campi[1 + REG_POSIZIONE], std::to_string(frame[k].dati[4]));
    EXPECT_EQ(campi[1 + REG_DEFAULT], std::to_string(frame[k].dati[5]));
    EXPECT_EQ(campi[1 + REG_SPIA_LAMBDA], std::to_string(frame[k].dati[6]));
    EXPECT_EQ(campi[1 + REG_SPIA_TPS], std::to_string(frame[k].dati[7]));
  }
  // The last row is the screen as the view left it: each of the six values as a plain number.
  for (int riga = 0; riga < 6; ++riga)
    EXPECT_EQ(righe.back().fields[1 + riga], Numero(riga)) << "row " << riga;
}

TEST_F(RegistroModello, TheFileIsNeverMoreThanASecondBehindAndIsCompleteWhenTheViewCloses) {
  // Every 100 ms of the view, what the file holds.
  struct Istantanea {
    platform::Micros quando;
    std::size_t righe;
  };
  std::vector<Istantanea> istantanee;
  const platform::Micros inizio = rig.now();
  for (platform::Micros t = 100'000; t < 4 * secondo; t += 100'000)
    rig.clock().at(inizio + t, [&, t] {
      const std::string testo = Testo(prova.file);
      istantanee.push_back({t, static_cast<std::size_t>(std::count(testo.begin(), testo.end(), '\n')) - 1});
    });
  Guarda(4 * secondo);
  const std::vector<zellog::Row> righe = Tabella(prova.file).sessions.at(0);
  const std::size_t frame = FrameDisegnati().size();
  ASSERT_TRUE(righe.size() == frame || righe.size() + 1 == frame)
      << "the view's end wrote the rows still pending: " << righe.size() << " rows for " << frame
      << " frames";

  bool in_attesa = false;  // some snapshot saw rows not yet written
  for (const Istantanea& i : istantanee) {
    SCOPED_TRACE(i.quando);
    std::size_t disegnate = 0, vecchie = 0;  // rows drawn by then; of them, a second old or more
    for (const zellog::Row& r : righe) {
      const platform::Micros t = std::stoll(r.fields[0]) * 1000;
      disegnate += t <= i.quando;
      vecchie += t + 1000 <= i.quando - secondo;
    }
    EXPECT_LE(i.righe, disegnate);
    EXPECT_GE(i.righe, vecchie);
    in_attesa = in_attesa || i.righe < disegnate;
  }
  EXPECT_TRUE(in_attesa) << "rows are gathered, not written one by one";
}

// --- the rules of each value, with frames a test writes -----------------------------------

class Registro : public VistaDiProva {
 protected:
  // The rows of one view session, each without its time.
  std::vector<std::string> Righe() const {
    std::vector<std::string> righe;
    const zellog::LogTable tabella = Tabella(prova.file);
    for (const auto& sessione : tabella.sessions)
      for (const zellog::Row& r : sessione) {
        std::string riga;
        for (std::size_t k = 1; k < r.fields.size(); ++k) riga += (k > 1 ? "," : "") + r.fields[k];
        righe.push_back(riga);
      }
    return righe;
  }
  RegistroDiProva prova;
};

TEST_F(Registro, EachValueIsLoggedAsTheViewShowsIt) {
  struct Caso {
    const char* nome;
    bool universale;
    std::uint8_t tipo_sonda, tipo_tps, accensione, dato_193;
    harness::Bytes frame;
    const char* riga;
  };
  const Caso casi[] = {
      {"0-1 V sensor, linear TPS, four cylinders",
       false,
       0,
       0,
       0,
       100,
       {39, 51, 128, 32, 100, 50, 1, 2},
       "3000,1,2.5,0.62,100,50,1,2"},
      {"inverted 5-0 V sensor",
       false,
       3,
       0,
       0,
       100,
       {39, 51, 128, 32, 100, 50, 1, 2},
       "3000,4,2.5,0.62,100,50,1,2"},
      {"linear 5-0 V TPS inverts its minimum",
       false,
       0,
       1,
       0,
       100,
       {39, 51, 51, 51, 100, 50, 0, 3},
       "3000,1,1,4,100,50,0,3"},
      {"mono-Bosch minimum from data 193",
       false,
       0,
       4,
       0,
       100,
       {39, 51, 51, 51, 100, 50, 2, 0},
       "3000,1,1,2,100,50,2,0"},
      {"eight cylinders", false, 0, 0, 3, 100, {39, 51, 51, 51, 100, 50, 1, 1}, "1500,1,1,1,100,50,1,1"},
      {"engine stopped", false, 0, 0, 0, 100, {255, 0, 0, 0, 0, 0, 0, 0}, "0,0,0,0,0,0,0,0"},
      {"states no cell shows", false, 0, 0, 0, 100, {39, 51, 51, 51, 100, 50, 3, 4}, "3000,1,1,1,100,50,,"},
      {"universal code: no indicators",
       true,
       0,
       0,
       0,
       100,
       {39, 51, 51, 51, 100, 50, 2},
       "3000,1,1,1,100,50,,"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    Avvia(c.universale ? std::optional<std::uint8_t>(CodiceUniversale()) : std::nullopt);
    ecu.settaggi[2] = c.tipo_sonda;
    ecu.settaggi[3] = c.tipo_tps;
    ecu.settaggi[4] = c.accensione;
    ecu.dati[193] = c.dato_193;
    ecu.Frame(c.frame);
    prova.Rinnova();
    Apri();
    EXPECT_EQ(Righe(), std::vector<std::string>{c.riga});
  }
}

TEST_F(Registro, AFrameTheViewDropsOrCannotDrawMakesNoRow) {
  Avvia();
  ecu.Frame({39, 51, 51, 51, 100, 50, 1, 1})
      .FrameGuasto({40, 51, 51, 51, 100, 50, 1, 1})
      .Occupata()
      .Frame({41, 51, 51, 51, 100, 50, 1, 1});
  Apri();
  EXPECT_EQ(Righe(), (std::vector<std::string>{"3000,1,1,1,100,50,1,1", "2900,1,1,1,100,50,1,1"}));
}

}  // namespace
