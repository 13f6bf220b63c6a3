// The live view's data log end to end: a real configurator build with ZEL_LOG against the ECU
// simulator writes the log, and the real zel-log plots it; a log that cannot be opened is
// reported before the screen opens.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/ecu_sim_child.h"
#include "e2e/pty_child.h"
#include "e2e/terminal_session.h"
#include "scratch/folder.h"
#include "zellog/log_table.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The engine speed the view shows, as the number alone.
std::string Giri(const e2e::TerminalSession& term) {
  std::string testo = term.text_at(46, 7, 14);
  const std::size_t spazio = testo.find(' ');
  return spazio == std::string::npos || !testo.substr(spazio).starts_with(" RPM") ? ""
                                                                                  : testo.substr(0, spazio);
}

// The rows of the log's first session, once its file holds a header and rows; empty before.
std::vector<zellog::Row> Righe(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream testo;
  testo << in.rdbuf();
  std::istringstream lettura(testo.str());
  try {
    zellog::LogTable tabella = zellog::read_log_table(lettura);
    return tabella.sessions.empty() ? std::vector<zellog::Row>{} : tabella.sessions[0];
  } catch (const zellog::BadLog&) {
    return {};
  }
}

class RegistroE2e : public ::testing::Test {
 protected:
  const scratch::Folder scratch_{"zel-registro-e2e"};
  const fs::path dir = scratch_.path();
};

TEST_F(RegistroE2e, TheViewLogsWhatItShowsAndZelLogPlotsIt) {
  const fs::path log = dir / "drive.csv";
  e2e::EcuSimChild ecu(ZEL_ECU_SIM, {"--paced"});
  ASSERT_FALSE(ecu.pty_path().empty()) << ecu.errors();

  e2e::TerminalOptions opzioni;
  opzioni.child.program = ZEL_CONFIGURATOR;
  opzioni.child.environment = {{"ZEL_COM1", ecu.pty_path()}, {"ZEL_COM2", "/nonexistent"}, {"ZEL_LOG", log}};
  e2e::TerminalSession term(opzioni);
  ASSERT_TRUE(term.wait_for_text("AUTOREGISTRANTE Z.E.L.", 20s)) << term.dump();
  term.type("1");

  // Watch the screen until the file holds ten rows or more, of more than two seconds of
  // viewing: it is written once a second while the view runs, and a loaded machine shows
  // fewer frames a second.
  std::set<std::string> mostrati;
  const bool scritto = term.wait_until(
      [&] {
        if (!Giri(term).empty()) mostrati.insert(Giri(term));
        const std::vector<zellog::Row> righe = Righe(log);
        return righe.size() >= 10 && std::stol(righe.back().fields[0]) > 2000;
      },
      20s);
  ASSERT_TRUE(scritto) << term.dump();
  term.type("x");
  ASSERT_TRUE(term.wait_for_text("Q. USCITA", 10s)) << term.dump();
  term.type("q");
  const auto fine = term.wait_for_end(10s);
  ASSERT_TRUE(fine && fine->exited_with(0)) << term.dump();

  const std::vector<zellog::Row> righe = Righe(log);
  ASSERT_GE(righe.size(), 10u) << "the rows seen before the view was left";
  std::set<std::string> registrati;
  long prima = -1;
  for (const zellog::Row& r : righe) {
    EXPECT_GT(std::stol(r.fields[0]), prima) << "line " << r.line;
    prima = std::stol(r.fields[0]);
    registrati.insert(r.fields[1]);
  }
  ASSERT_FALSE(mostrati.empty());
  for (const std::string& g : mostrati)
    EXPECT_TRUE(registrati.contains(g)) << g << " RPM was shown, not logged";

  const fs::path immagine = dir / "drive.png";
  e2e::ChildSpec comando;
  comando.program = ZEL_LOG_PLOTTER;
  comando.arguments = {"plot", log.string(), "-o", immagine.string()};
  e2e::PtyChild plot(comando);
  std::optional<e2e::ChildEnd> esito;
  for (auto scadenza = std::chrono::steady_clock::now() + 20s;
       !esito && std::chrono::steady_clock::now() < scadenza;) {
    esito = plot.poll_end();
    if (!esito) std::this_thread::sleep_for(10ms);  // a slice of the wait for its end
  }
  ASSERT_TRUE(esito && esito->exited_with(0)) << (esito ? esito->code : -1);
  std::ifstream png(immagine, std::ios::binary);
  std::string firma(4, '\0');
  png.read(firma.data(), 4);
  EXPECT_EQ(firma, "\x89PNG");
}

TEST_F(RegistroE2e, ALogThatCannotBeOpenedIsReportedBeforeTheScreenOpensAndTheProgramGoesOn) {
  const std::string log = (dir / "missing" / "drive.csv").string();
  e2e::TerminalOptions opzioni;
  opzioni.child.program = ZEL_CONFIGURATOR;
  opzioni.child.environment = {{"ZEL_LOG", log}};
  e2e::TerminalSession term(opzioni);
  // In the build's language (the reason is the system's own).
  const std::string avviso = "ZEL_LOG: impossibile aprire " + log +
                             ": No such file or directory; la visualizzazione non viene registrata";
  // No serial device: the program goes on to say that it cannot connect, and a key ends it. The
  // notice came before its screen, on the terminal the screen gives back at the end.
  ASSERT_TRUE(term.wait_for_text("IMPOSSIBILE CONNETTERSI", 20s)) << term.dump();
  EXPECT_FALSE(term.find("ZEL_LOG")) << "the screen covers what came before it";
  term.type("x");
  const auto fine = term.wait_for_end(10s);
  ASSERT_TRUE(fine && fine->exited_with(1)) << term.dump();
  const auto dove = term.find("ZEL_LOG: impossibile aprire");
  ASSERT_TRUE(dove) << term.dump();
  const std::string righe =
      term.row_text(dove->row) + term.row_text(dove->row + 1);  // it fills more than a row
  EXPECT_TRUE(righe.starts_with(avviso)) << righe;
  EXPECT_EQ(term.dump().find("ZEL_LOG"), term.dump().rfind("ZEL_LOG")) << "reported once";
}

}  // namespace
