// Main-menu item 3 of the full layout against ecu-sim: the password, then one change in
// each of the four parameter menus, found in the simulator's EEPROM file afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "e2e/ecu_sim_child.h"
#include "e2e/terminal_session.h"
#include "ecusim/eeprom_file.h"
#include "password_di_prova.h"
#include "scratch/folder.h"

namespace {

using namespace std::chrono_literals;
using e2e::Key;

class SoftwareE2e : public ::testing::Test {
 protected:
  // The text from column x of row y, without the blanks after it.
  std::string Testo(int x, int y, int lunghezza) const {
    std::string t = term_->text_at(x, y, lunghezza);
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
  }
  // Waits until row y holds `atteso` from column x.
  bool Mostra(int x, int y, const std::string& atteso) {
    return term_->wait_until([&] { return Testo(x, y, static_cast<int>(atteso.size()) + 1) == atteso; }, 10s);
  }
  void Giu(int volte) {
    for (int k = 0; k < volte; ++k) term_->press(Key::Down);
  }

  scratch::Folder scratch_{"zel-software-e2e"};
  std::filesystem::path cartella_ = scratch_.path(), eeprom_ = cartella_ / "eeprom.txt";
  std::unique_ptr<e2e::TerminalSession> term_;
};

TEST_F(SoftwareE2e, OneChangeInEachMenuReachesTheEcu) {
  {
    e2e::EcuSimChild ecu(ZEL_ECU_SIM, {"--paced", "--eeprom", eeprom_.string()});
    ASSERT_FALSE(ecu.pty_path().empty()) << ecu.errors();
    e2e::TerminalOptions opzioni;
    opzioni.child.program = ZEL_CONFIGURATOR;
    opzioni.child.environment = {{"ZEL_COM1", ecu.pty_path()}, {"ZEL_COM2", "/nonexistent"}};
    term_ = std::make_unique<e2e::TerminalSession>(opzioni);
    ASSERT_TRUE(term_->wait_for_text("SELF-LEARNING FEEDBACK Z.E.L.", 20s)) << term_->dump();

    term_->type("3");
    ASSERT_TRUE(term_->wait_for_text("INSERT PASSWORD TO CONTINUE OR PRESS <ESC>", 10s)) << term_->dump();
    term_->type(ZEL_TEST_PASSWORD);
    ASSERT_TRUE(Mostra(34, 7, "*******")) << term_->dump();
    term_->press(Key::Enter);
    ASSERT_TRUE(term_->wait_for_text("SOFTWARE CONFIGURATION MENU", 10s)) << term_->dump();
    ASSERT_TRUE(Mostra(13, 8, "IDLE   configuration")) << term_->dump();

    // Idle, row 1: the time between two steps to rich.
    term_->type("1");
    ASSERT_TRUE(term_->wait_for_text("IDLE CONFIGURATION MENU", 10s)) << term_->dump();
    Giu(1);
    term_->press(Key::Enter);
    ASSERT_TRUE(Mostra(10, 8, "INSERT A VALUE [2 - 255 msec]")) << term_->dump();
    term_->type("10\r");
    ASSERT_TRUE(Mostra(61, 7, "10 msec")) << term_->dump();
    term_->press(Key::Escape);

    // Cruise, row 0: the reference, written twice, and the references' limit.
    ASSERT_TRUE(Mostra(13, 10, "CRUISE configuration")) << term_->dump();
    term_->type("2");
    ASSERT_TRUE(term_->wait_for_text("CRUISE CONFIGURATION MENU", 10s)) << term_->dump();
    term_->press(Key::Enter);
    ASSERT_TRUE(Mostra(10, 8, "INSERT A VALUE [ >0.5 V]")) << term_->dump();
    term_->type("0.7\r");
    ASSERT_TRUE(Mostra(60, 6, "0.7 V")) << term_->dump();
    term_->press(Key::Escape);

    // Maximum power, row 5: a locked threshold of 4 V.
    ASSERT_TRUE(Mostra(13, 12, "POWER  configuration")) << term_->dump();
    term_->type("3");
    ASSERT_TRUE(term_->wait_for_text("POWER CONFIGURATION MENU", 10s)) << term_->dump();
    Giu(5);
    term_->press(Key::Enter);
    ASSERT_TRUE(Mostra(10, 8, "POSSIBLE CHOICE")) << term_->dump();
    Giu(1);
    term_->press(Key::Enter);
    ASSERT_TRUE(Mostra(10, 8, "INSERT A VALUE [0 - 5 V]:")) << term_->dump();
    term_->type("4\r");
    ASSERT_TRUE(Mostra(61, 11, "LOCKED")) << term_->dump();
    EXPECT_TRUE(Mostra(61, 12, "4 V")) << term_->dump();
    term_->press(Key::Escape);

    // Other settings, row 3: the cut-off with deceleration.
    ASSERT_TRUE(Mostra(13, 14, "OTHERS")) << term_->dump();
    term_->type("4");
    ASSERT_TRUE(term_->wait_for_text("OTHERS CONFIGURATION", 10s)) << term_->dump();
    Giu(3);
    term_->press(Key::Enter);
    ASSERT_TRUE(Mostra(10, 8, "POSSIBLE CHOICE")) << term_->dump();
    Giu(2);
    term_->press(Key::Enter);
    ASSERT_TRUE(Mostra(61, 9, "WITH DECELERATION")) << term_->dump();
    term_->press(Key::Escape);

    ASSERT_TRUE(Mostra(13, 14, "OTHERS")) << term_->dump();
    term_->press(Key::Escape);
    ASSERT_TRUE(term_->wait_for_text("SELF-LEARNING FEEDBACK Z.E.L.", 10s)) << term_->dump();
    term_->type("q");
    auto fine = term_->wait_for_end(10s);
    ASSERT_TRUE(fine) << term_->dump();
    EXPECT_TRUE(fine->exited_with(0)) << fine->code;
  }  // the simulator saves its EEPROM file as it stops

  const ecusim::MemoryImage m = ecusim::load_eeprom(eeprom_);
  EXPECT_EQ(m.data[174], 10);
  EXPECT_EQ(m.data[200], 36);
  EXPECT_EQ(m.data[201], 36);
  EXPECT_EQ(m.data[198], 38) << "the cruise reference, larger than the factory idle one, plus 2";
  EXPECT_EQ(m.settings[10], 205);
  EXPECT_EQ(m.settings[7], 0);
  EXPECT_EQ(m.settings[20], 1);
  EXPECT_EQ(m.settings[19], 0);
}

}  // namespace
