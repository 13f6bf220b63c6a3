// Main-menu item 2 of a real configurator build against the ECU simulator: the ignition
// type and the cut-off release speed changed on screen are in the simulator's EEPROM file
// once it has stopped.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "e2e/ecu_sim_child.h"
#include "e2e/terminal_session.h"
#include "ecusim/eeprom_file.h"
#include "scratch/folder.h"

namespace {

using namespace std::chrono_literals;

std::string Valore(const e2e::TerminalSession& term, int riga) {
  std::string testo = term.text_at(58, 5 + riga, 20);
  testo.erase(testo.find_last_not_of(' ') + 1);
  return testo;
}

TEST(SettaggioE2e, TheIgnitionTypeAndTheCutOffSpeedReachTheEcusEeprom) {
  const scratch::Folder cartella("settaggio_e2e");
  const std::filesystem::path eeprom = cartella.path() / "eeprom.txt";

  auto ecu = std::make_unique<e2e::EcuSimChild>(
      ZEL_ECU_SIM, std::vector<std::string>{"--paced", "--eeprom", eeprom.string()});
  ASSERT_FALSE(ecu->pty_path().empty()) << ecu->errors();
  e2e::TerminalOptions opzioni;
  opzioni.child.program = ZEL_CONFIGURATOR;
  opzioni.child.environment = {{"ZEL_COM1", ecu->pty_path()}, {"ZEL_COM2", "/nonexistent"}};
  e2e::TerminalSession term(opzioni);
  ASSERT_TRUE(term.wait_for_text("AUTOREGISTRANTE Z.E.L.", 20s)) << term.dump();

  term.type("2");
  ASSERT_TRUE(
      term.wait_until([&] { return Valore(term, 0) == "4 CILINDRI" && Valore(term, 12) == "2000 RPM"; }, 10s))
      << term.dump();
  EXPECT_TRUE(term.find("MENU DI CONFIGURAZIONE VETTURA"));

  // Line 0: "8 CILINDRI", three options down. The cut-off speed keeps its rpm.
  term.press(e2e::Key::Enter);
  ASSERT_TRUE(term.wait_for_text("POSSIBILE SCELTA", 10s)) << term.dump();
  for (int k = 0; k < 3; ++k) term.press(e2e::Key::Down);
  ASSERT_TRUE(term.wait_until([&] { return term.text_at(7, 11, 3) == "-->"; }, 10s)) << term.dump();
  term.press(e2e::Key::Enter);
  // 58 halved to 29: the same speed.
  ASSERT_TRUE(
      term.wait_until([&] { return Valore(term, 0) == "8 CILINDRI" && Valore(term, 12) == "2000 RPM"; }, 10s))
      << term.dump();

  // Line 12: 2500 rpm with eight cylinders is the byte 23.
  for (int k = 0; k < 12; ++k) term.press(e2e::Key::Down);
  ASSERT_TRUE(term.wait_until([&] { return term.text_at(6, 17, 3) == "-->"; }, 10s)) << term.dump();
  term.press(e2e::Key::Enter);
  ASSERT_TRUE(term.wait_for_text("IMMETTERE UN VALORE [1200 - 5000 rpm]", 10s)) << term.dump();
  term.type("2500");
  term.press(e2e::Key::Enter);
  ASSERT_TRUE(term.wait_until([&] { return Valore(term, 12) == "2500 RPM"; }, 10s)) << term.dump();

  term.press(e2e::Key::Escape);
  ASSERT_TRUE(term.wait_for_text("Q. USCITA", 10s)) << term.dump();
  term.type("q");
  auto fine = term.wait_for_end(10s);
  ASSERT_TRUE(fine) << term.dump();
  EXPECT_TRUE(fine->exited_with(0)) << fine->code;
  EXPECT_EQ(term.bells(), 1);  // the entry field sounds its ENTER

  ecu.reset();  // the simulator saves its EEPROM file as it stops
  const ecusim::MemoryImage immagine = ecusim::load_eeprom(eeprom);
  EXPECT_EQ(immagine.settings[4], 3);
  EXPECT_EQ(immagine.data[204], 23);
  EXPECT_EQ(immagine.data[213], 16);  // 33 halved along with the ignition type
}

}  // namespace
