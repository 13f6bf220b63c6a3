// The whole program: start-up, the start-up failures with their exit statuses, and the end.
#include <gtest/gtest.h>

#include <string>

#include "configurator/solka.h"
#include "harness/foreign_code.h"
#include "harness/rig.h"
#include "platform/console.h"

namespace {

using harness::Options;
using harness::Rig;
using harness::Wiring;

// Runs the configurator's start-up on a simulated rig: keys are scripted by virtual time in
// microseconds, solka_main runs, and the screen, the requests the ECU received and the way the
// program ended are checked. rig.run gives no value when the code under it returns, and the exit
// status when it ends through exit, so a failed start shows as 1. Each wait for a key needs one in
// the script, since an empty script throws KeysExhausted.
TEST(StartUp, ShowsTheConnectionMessageWithTheCursorVisible) {
  Rig rig;
  MostraConnessione();
  EXPECT_EQ(rig.text_at(14, 12, 45), "CONNESSIONE CON LA CENTRALINA, ATTENDERE ....");
  EXPECT_EQ(rig.attr(14, 12), 0x0F);
  EXPECT_EQ(rig.ch(1, 1), 218);
  EXPECT_NE(rig.screen().cursor_shape(), _NOCURSOR);
}

TEST(StartUp, ConnectsDrawsTheMenuAndQuitsWithDisconnectionAndAClearScreen) {
  Rig rig;
  rig.keys().at(1'000'000, 'q');
  int status = -1;
  EXPECT_EQ(rig.run([&status] { status = solka_main(); }), std::nullopt);
  EXPECT_EQ(status, 0);
  const auto& requests = rig.ecu().requests();
  ASSERT_GE(requests.size(), 3u);
  EXPECT_EQ(requests.front().opcode, 10);
  EXPECT_EQ(requests[1].opcode, 1);
  EXPECT_EQ(requests.back().opcode, 9);
  // The key falls due at one second, so a last request no earlier than that was caused by
  // quitting, not by the connection.
  EXPECT_GE(requests.back().first_at, 1'000'000);
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(rig.row(y), std::string(80, ' ')) << y;
  EXPECT_EQ(rig.screen().cursor_shape(), _NOCURSOR);
}

TEST(StartUp, TheMenuIsOnScreenWithTheCursorHiddenWhileKeysAreAwaited) {
  Options options;
  options.ridotto = 1;
  Rig rig(options);
  // An empty key script makes the menu's first getch report the screen it waits on.
  try {
    solka_main();
    FAIL() << "the main loop returned without a key";
  } catch (const platform::KeysExhausted&) {
  }
  EXPECT_EQ(rig.text_at(29, 3, 22), "AUTOREGISTRANTE Z.E.L.");
  EXPECT_EQ(rig.text_at(10, 12, 17), " 3. GESTIONE FILE");
  EXPECT_EQ(rig.screen().cursor_shape(), _NOCURSOR);
}

TEST(StartUp, NoPortAnsweringEndsWithStatusOneAfterTheMessage) {
  Options options;
  options.com = {Wiring::kNothing, Wiring::kNothing};
  Rig rig(options);
  // Answers the message's wait for a key; the program then exits instead of returning.
  rig.keys().at(3'000'000, 'x');
  EXPECT_EQ(rig.run([] { solka_main(); }), 1);
  EXPECT_EQ(rig.text_at(12, 12, 28), "IMPOSSIBILE CONNETTERSI.....");
  EXPECT_EQ(rig.text_at(12, 14, 31), "Premere un tasto per continuare");
  EXPECT_TRUE(rig.keys().empty());
}

TEST(StartUp, ARefusedIdentificationEndsWithStatusOne) {
  Options options;
  options.ecu_code = harness::foreign_customer_code();
  Rig rig(options);
  rig.keys().at(3'000'000, 'x');
  EXPECT_EQ(rig.run([] { solka_main(); }), 1);
  EXPECT_EQ(rig.text_at(12, 12, 23), "ERRORE DI CONNESSIONE !");
  // The ECU did answer here, so the line is still closed with opcode 9 before the exit.
  EXPECT_EQ(rig.ecu().requests().back().opcode, 9);
}

TEST(StartUp, AKeyDuringTheHandshakeIsTheMenusFirstKey) {
  Options options;
  options.com = {Wiring::kScripted, Wiring::kNothing};
  Rig rig(options);
  rig.peer(0).respond([&rig](const harness::Bytes& request) -> std::optional<harness::Bytes> {
    // Opcode 1 stays unanswered while the other requests get their usual reply; the key at 0.1
    // seconds arrives during this exchange and must still be there for the menu.
    if (request[0] == 1) return std::nullopt;
    return rig.peer(0).default_reply(request);
  });
  rig.keys().at(100'000, 'Q');
  int status = -1;
  EXPECT_EQ(rig.run([&status] { status = solka_main(); }), std::nullopt);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(rig.peer(0).requests().back().bytes, (harness::Bytes{9, 9}));
}

}  // namespace
