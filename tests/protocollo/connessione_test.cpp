// The identification handshake at connection and the disconnection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "configurator/protocollo.h"
#include "configurator/solka.h"
#include "harness/foreign_code.h"
#include "harness/rig.h"
#include "platform/console.h"
#include "platform/port_report.h"

namespace {

using harness::Bytes;
using harness::Options;
using harness::Rig;
using harness::scripted_com1;

constexpr platform::Micros kMs = 1000;

// The start-up up to the handshake's end; nullopt when the program goes on.
std::optional<int> start(Rig& rig) {
  return rig.run([] {
    // The order matters: the handshake's requests travel on the line that this call brings up.
    AvviaLinea();
    Connessione();
  });
}

struct Identification {
  // Becomes the suffix of the generated test's name, where googletest takes only letters, digits
  // and underscores, and each name once per suite.
  std::string name;
  // The reply to the identification request. It is accepted only when both bytes are the same code
  // and that code is the program's own or the universal one.
  std::uint8_t first, second;
  std::string told = "";  // the line about COM1 at the end
};

class Accepted : public ::testing::TestWithParam<Identification> {};

TEST_P(Accepted, TheEcuIsIdentifiedAndCustomerCodeTakesItsCode) {
  Rig rig(scripted_com1());
  // The port report is kept outside the rig, so what an earlier test left there would otherwise be
  // read as this start-up's result.
  platform::port_report::forget();
  rig.peer(0).identify_as(GetParam().first, GetParam().second);
  EXPECT_EQ(start(rig), std::nullopt);
  EXPECT_TRUE(platform::port_report::is_connected()) << "no port is reported at a later failure";
  // With the universal pair this differs from the program's own code, so it shows that the value
  // was taken from the reply.
  EXPECT_EQ(cliente, GetParam().first);
  EXPECT_TRUE(rig.peer(0).requests_with(9).empty());
  EXPECT_EQ(rig.peer(0).requests_with(1).size(), 1u);
  // The last byte is the checksum, the sum of those before it; with a single byte before it, the
  // same value goes out twice.
  EXPECT_EQ(rig.peer(0).requests_with(1)[0].bytes, (Bytes{1, 1}));
}

INSTANTIATE_TEST_SUITE_P(Codes, Accepted,
                         ::testing::Values(Identification{"own", CodiceCliente(), CodiceCliente()},
                                           Identification{"universal", CodiceUniversale(),
                                                          CodiceUniversale()}),
                         [](const auto& test) { return test.param.name; });

class Refused : public ::testing::TestWithParam<Identification> {};

TEST_P(Refused, ShowsTheConnectionErrorDisconnectsAndEndsWithStatusOne) {
  Rig rig(scripted_com1());
  platform::port_report::forget();
  rig.peer(0).identify_as(GetParam().first, GetParam().second);
  // Late enough for the handshake to be over, since the ECU answers at once. A key that came
  // during a wait would end that wait instead of answering the error screen.
  rig.keys().at(5'000 * kMs, ' ');
  EXPECT_EQ(start(rig), 1);
  EXPECT_FALSE(platform::port_report::is_connected());
  // An ECU that gave another code twice is told at the end, with both codes; two bytes that
  // differ are no code at all, and the port's bytes tell for themselves.
  EXPECT_EQ(platform::port_report::found_line(0), GetParam().told);
  EXPECT_EQ(rig.text_at(12, 12, 23), "ERRORE DI CONNESSIONE !");
  EXPECT_EQ(rig.text_at(12, 14, 31), "Premere un tasto per continuare");
  EXPECT_TRUE(rig.keys().empty());
  auto disconnections = rig.peer(0).requests_with(9);
  ASSERT_EQ(disconnections.size(), 1u);
  EXPECT_EQ(disconnections[0].bytes, (Bytes{9, 9}));
  // The message came first: the disconnection went out after its key.
  EXPECT_GE(disconnections[0].first, 5'000 * kMs);
}

// In the second case the cast wraps a code of 255 to 0, so the two bytes differ whatever the
// program's code is.
INSTANTIATE_TEST_SUITE_P(
    Codes, Refused,
    ::testing::Values(
        Identification{"two_different_bytes", CodiceCliente(), CodiceUniversale()},
        Identification{"own_then_other", CodiceCliente(), static_cast<std::uint8_t>(CodiceCliente() + 1)},
        Identification{
            "another_code_twice", harness::foreign_customer_code(), harness::foreign_customer_code(),
            "COM1: una centralina con il codice cliente " + std::to_string(harness::foreign_customer_code()) +
                ", non quello di questo programma (" + std::to_string(CodiceCliente()) + ")"}),
    [](const auto& test) { return test.param.name; });

TEST(Handshake, ASilentEcuEndsTheProgramAfterTwentyOneWaitsWithoutDisconnecting) {
  Rig rig(scripted_com1());
  rig.peer(0).respond([&rig](const Bytes& request) -> std::optional<Bytes> {
    // Only the identification goes unanswered. The port search before it still needs its reply, or
    // the start-up would fail before reaching the handshake.
    if (request[0] == 1) return std::nullopt;
    return rig.peer(0).default_reply(request);
  });
  // Far beyond the 21 waits, which take about 21 x 32 = 672 ms, so the key can only answer the
  // error screen.
  rig.keys().at(60'000 * kMs, ' ');
  EXPECT_EQ(start(rig), 1);
  EXPECT_EQ(num_timeout, 21);
  EXPECT_EQ(rig.peer(0).requests_with(1).size(), 21u);
  EXPECT_TRUE(rig.peer(0).requests_with(9).empty());
  EXPECT_EQ(rig.text_at(12, 12, 23), "ERRORE DI CONNESSIONE !");
  // No pause after a timed-out wait: 21 requests of about 32 ms each.
  auto identifications = rig.peer(0).requests_with(1);
  // There are 20 gaps between 21 requests, about 640 ms, under the limit of 840 ms. A pause of 100
  // ms after each wait would bring them to about 2640 ms.
  EXPECT_LT(identifications.back().first - identifications.front().first, 21 * 40 * kMs);
}

TEST(Handshake, BusyRepliesAreAskedAgainAndDoNotCount) {
  Rig rig(scripted_com1());
  // More than the 21 failed waits that end the program, so the start-up would fail if busy replies
  // were counted. The 30 refusals and the accepted attempt make 31 requests.
  int busy = 30;
  rig.peer(0).respond([&rig, &busy](const Bytes& request) -> std::optional<Bytes> {
    // The opcode is tested first, so other requests do not use up the countdown.
    if (request[0] == 1 && busy-- > 0) return Bytes{124, 124};
    return rig.peer(0).default_reply(request);
  });
  EXPECT_EQ(start(rig), std::nullopt);
  EXPECT_EQ(rig.peer(0).requests_with(1).size(), 31u);
  EXPECT_EQ(cliente, CodiceCliente());
}

TEST(Handshake, AKeyLeavesTheEcuUnidentifiedAndTheKeyForTheMenu) {
  Options options = scripted_com1();
  // Not the program's own code, so the check of cliente below cannot pass by way of an
  // identification.
  options.ecu_code = CodiceUniversale();
  Rig rig(options);
  rig.peer(0).respond([&rig](const Bytes& request) -> std::optional<Bytes> {
    if (request[0] == 1) return std::nullopt;
    return rig.peer(0).default_reply(request);
  });
  // Falls among the silent waits, well before the twenty-first could end the program.
  rig.keys().at(200 * kMs, '2');
  EXPECT_EQ(start(rig), std::nullopt);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(cliente, CodiceCliente());
  EXPECT_EQ(getch(), '2');
}

// A wrong acknowledgement, whichever of its bytes is wrong, is asked again at once: the
// disconnection has no pause between attempts.
TEST(Disconnection, SendsNineNineUntilAcknowledged) {
  Rig rig(scripted_com1());
  // Connects with the default replies; the refusals are put in place only afterwards.
  rig.connect();
  // One reply is wrong from its first byte, the other only in its second. With the default
  // acknowledgement after them, three requests go out.
  std::vector<Bytes> refusals = {{7, 7}, {130, 7}};
  rig.peer(0).respond([&rig, &refusals](const Bytes& request) -> std::optional<Bytes> {
    if (request[0] != 9 || refusals.empty()) return rig.peer(0).default_reply(request);
    // Copied before the erase, which invalidates a reference to the first element.
    Bytes refusal = refusals.front();
    refusals.erase(refusals.begin());
    return refusal;
  });
  Disconnessione();
  auto sent = rig.peer(0).requests_with(9);
  ASSERT_EQ(sent.size(), 3u);
  for (const auto& request : sent) EXPECT_EQ(request.bytes, (Bytes{9, 9}));
  for (std::size_t i = 1; i < sent.size(); ++i) EXPECT_LT(sent[i].first - sent[i - 1].last, 40 * kMs) << i;
}

TEST(Disconnection, GivesUpSilentlyAfterTwentyOneTimedOutWaits) {
  Rig rig(scripted_com1());
  rig.connect();
  // Set after the connection, which could not succeed with an ECU silent to everything.
  rig.peer(0).respond([](const Bytes&) { return std::nullopt; });
  // Row 12 is where the error messages appear, so finding it unchanged afterwards shows that none
  // was drawn.
  std::string row12 = rig.row(12);
  Disconnessione();
  EXPECT_EQ(rig.peer(0).requests_with(9).size(), 21u);
  EXPECT_EQ(num_timeout, 21);
  EXPECT_EQ(rig.row(12), row12);
}

}  // namespace
