// A new rig starts every test from the state of a freshly started program, whatever the
// test before it left in the configurator's globals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "configurator/cerca_file.h"
#include "configurator/configurazione_sbananata.h"
#include "configurator/configurazione_software.h"
#include "configurator/immissione.h"
#include "configurator/impostazioni_build.h"
#include "configurator/inserisci_nome.h"
#include "configurator/protocollo.h"
#include "configurator/solka.h"
#include "configurator/tabella_settaggi.h"
#include "configurator/visualizzazione.h"
#include "harness/rig.h"
#include "messages/catalogo.h"

namespace {

// Fills the configurator's globals with values that differ from their start values, so that the
// first test can tell a real reset from a variable nobody touched. That test dirties them during
// the life of one rig, builds a second and compares each global with its start value. The second
// test checks the opposite direction: layout values given in the options must win over those the
// reset takes from the build. A global added to the program needs a line both here and in the
// first test.
void Sporca() {
  recived_byte = 99;
  num_timeout = 7;
  pressed = 1;
  cliente = static_cast<std::uint8_t>(impostazioni_build::cliente + 1);
  ridotto = static_cast<std::uint8_t>(!impostazioni_build::ridotto);
  con_directory = static_cast<std::uint8_t>(!impostazioni_build::con_directory);
  std::strcpy(dato, "123.4");
  std::fill(std::begin(buffer_dati_v), std::end(buffer_dati_v), std::uint8_t{5});
  std::fill(std::begin(buffer_dati_old), std::end(buffer_dati_old), std::uint8_t{6});
  gia_dati = 1;
  pseudo_default = 1;
  std::fill(std::begin(buffer_dati), std::end(buffer_dati), std::uint8_t{8});
  std::fill(std::begin(attive), std::end(attive), comuni.non_attivo.s);
  mintpslocked = 1;
  std::strcpy(nome, "PROVA.zel");
  std::strcpy(file_name, "ALTRO.ZEL");
  std::strcpy(file_buffer[299], "F.ZEL");
  std::strcpy(dir_buffer[14], "SUB");
  std::strcpy(directory, "C:\\ZEL");
  num_file = 3;
  num_dir = 2;
  view_num = 71;
  max_col = 3;
  cippa_ok = 1;
  cont_time = 1234;
}

TEST(Azzeramento, ANewRigFindsEveryGlobalAtItsStartValue) {
  {
    // The inner scope ends this rig's life before the next one is built, so the two never overlap
    // and the values written here outlive their rig.
    harness::Rig sporco;
    Sporca();
  }
  harness::Rig rig;
  EXPECT_EQ(recived_byte, 0);
  EXPECT_EQ(num_timeout, 0);
  EXPECT_EQ(pressed, 0);
  // These three start from the build's settings, not from zero, so the expected values hold for
  // whichever build is tested.
  EXPECT_EQ(cliente, impostazioni_build::cliente);
  EXPECT_EQ(ridotto, impostazioni_build::ridotto);
  EXPECT_EQ(con_directory, impostazioni_build::con_directory);
  EXPECT_STREQ(dato, "");
  auto zero = [](std::uint8_t b) { return b == 0; };
  EXPECT_TRUE(std::all_of(std::begin(buffer_dati_v), std::end(buffer_dati_v), zero));
  EXPECT_TRUE(std::all_of(std::begin(buffer_dati_old), std::end(buffer_dati_old), zero));
  EXPECT_EQ(gia_dati, 0);
  EXPECT_EQ(pseudo_default, 0);
  EXPECT_TRUE(std::all_of(std::begin(buffer_dati), std::end(buffer_dati), zero));
  EXPECT_TRUE(std::all_of(std::begin(attive), std::end(attive), [](const char* t) { return t == nullptr; }));
  EXPECT_EQ(mintpslocked, 0);
  EXPECT_STREQ(nome, "");
  EXPECT_STREQ(file_name, "");
  // A high index on purpose: a reset that cleared just the first entries of the table would pass a
  // check of entry 0.
  EXPECT_STREQ(file_buffer[299], "");
  EXPECT_STREQ(dir_buffer[14], "");
  EXPECT_STREQ(directory, "");
  EXPECT_EQ(num_file, 0);
  EXPECT_EQ(num_dir, 0);
  EXPECT_EQ(view_num, 0);
  EXPECT_EQ(max_col, 0);
  EXPECT_EQ(cippa_ok, 0);
  // The one counter here that starts at 1: clearing all globals to zero would not be enough.
  EXPECT_EQ(cont_time, 1);
}

TEST(Azzeramento, TheTestsChoiceOfLayoutHoldsOverTheBuildsValue) {
  harness::Options opzioni;
  // The opposite of the build's value, so the test cannot pass merely because the build's value
  // was left in place.
  opzioni.ridotto = static_cast<std::uint8_t>(!impostazioni_build::ridotto);
  opzioni.con_directory = static_cast<std::uint8_t>(!impostazioni_build::con_directory);
  harness::Rig rig(opzioni);
  EXPECT_EQ(ridotto, *opzioni.ridotto);
  EXPECT_EQ(con_directory, *opzioni.con_directory);
}

}  // namespace
