// The exact reply of the model to each request, for both identities.
#include <gtest/gtest.h>

#include "ecu_test_util.h"
#include "ecusim/ecu.h"

namespace ecusim {
namespace {

using testing::send;
using Bytes = std::vector<std::uint8_t>;

// Sends requests to an Ecu model and compares the replies byte for byte. The table of cases runs
// on factory memory with a new Ecu for each row, so no row sees another's writes. The other tests
// either vary the customer code through config() or send several requests to one Ecu, to see a
// write come back in a later read. A reply that carries a value is 130, the value and their sum
// modulo 256.
EcuConfig config(std::uint8_t customer_code) {
  EcuConfig c;
  c.customer_code = customer_code;
  return c;
}

// An empty `reply` means that the model must stay silent.
struct Case {
  const char* what;
  Bytes request;
  Bytes reply;
};

class Replies : public ::testing::TestWithParam<Case> {};

TEST_P(Replies, MatchTheFrameRules) {
  Ecu ecu;  // own customer code, factory memory
  EXPECT_EQ(send(ecu, GetParam().request), GetParam().reply) << GetParam().what;
}

// Two-byte requests repeat their command, and longer ones end in a sum: 8 + 204 + 200 = 412, sent
// as 156.
INSTANTIATE_TEST_SUITE_P(
    FactoryEcu, Replies,
    ::testing::Values(
        Case{"identification", {1, 1}, {0x5A, 0x5A}}, Case{"read ignition type", {4, 4, 8}, {130, 0, 130}},
        Case{"read cut-off", {4, 0, 4}, {130, 1, 131}},
        // 130 + 200 = 330, 74 modulo 256: the checksum wraps
        Case{"read max opening via its data byte", {4, 13, 17}, {130, 200, 74}},
        Case{"read unused setting 17", {4, 17, 21}, {130, 0, 130}},
        Case{"read setting beyond 21: no reply", {4, 22, 26}, {}},
        Case{"write a setting", {5, 15, 1, 21}, {130, 130}},
        Case{"read mono-Bosch hysteresis", {7, 193, 200}, {130, 10, 140}},
        Case{"read cut-off release speed", {7, 204, 211}, {130, 58, 188}},
        Case{"read data 0", {7, 0, 7}, {130, 0, 130}},
        Case{"write a data byte", {8, 204, 200, 156}, {130, 130}}, Case{"disconnect", {9, 9}, {130, 130}},
        Case{"probe, both bytes 10 one request", {10, 10}, {130}},
        Case{"open group", {12, 1, 13}, {130, 130}}, Case{"close group", {12, 0, 12}, {130, 130}},
        Case{"configuration loaded", {13, 13}, {130, 130}}));

TEST(Identity, IdentifiesWithItsCustomerCodeTwice) {
  for (std::uint8_t code : {kOwnCustomerCode, kUniversalCustomerCode, std::uint8_t{0x33}}) {
    Ecu ecu(config(code));
    EXPECT_EQ(send(ecu, {1, 1}), (Bytes{code, code}));
  }
}

// The live frame: 130, the data bytes, their checksum; eight data bytes only for the
// configurator's own customer code.
TEST(Identity, LiveFrameLengthFollowsTheCustomerCode) {
  struct {
    std::uint8_t code;
    std::size_t data_bytes;
  } cases[] = {{kOwnCustomerCode, 8}, {kUniversalCustomerCode, 7}, {0x33, 7}};
  for (auto c : cases) {
    Ecu ecu(config(c.code));
    Bytes reply = send(ecu, {11, 11}, 2'000'000);
    // 130, the data and the checksum make 10 bytes for the own code and 9 for the others. A wrong
    // size stops the test here, since the slices below rely on it.
    ASSERT_EQ(reply.size(), 1 + c.data_bytes + 1) << int(c.code);
    EXPECT_EQ(reply.front(), 130);
    EXPECT_EQ(reply.back(), checksum(std::span(reply).first(reply.size() - 1)));
    // Taken at the same instant as the request, so the model has not moved on between the frame
    // and these values.
    LiveValues v = ecu.live_values(2'000'000);
    Bytes expected{v.speed, v.lambda, v.tps, v.min_tps, v.actuator, v.default_position, v.lambda_state};
    if (c.data_bytes == 8) expected.push_back(v.tps_state);
    EXPECT_EQ(Bytes(reply.begin() + 1, reply.end() - 1), expected);
  }
}

TEST(Writes, AreReadBackAndTheEepromIsDirty) {
  Ecu ecu;
  EXPECT_FALSE(ecu.dirty());
  send(ecu, {8, 204, 20, 232});
  EXPECT_EQ(send(ecu, {7, 204, 211}), (Bytes{130, 20, 150}));
  send(ecu, {5, 4, 3, 12});
  EXPECT_EQ(send(ecu, {4, 4, 8}), (Bytes{130, 3, 133}));
  EXPECT_TRUE(ecu.dirty());
}

TEST(Writes, ActuatorLimitSettingsAreStoredAtData207And208) {
  Ecu ecu;
  // Setting 13 and data byte 207 are one value seen from two sides, as are 14 and 208. 180 written
  // as a setting is read as data with checksum 130 + 180 = 310, so 54; below, 150 written as data
  // is read back as the setting.
  send(ecu, {5, 13, 180, 198});
  send(ecu, {5, 14, 30, 49});
  EXPECT_EQ(send(ecu, {7, 207, 214}), (Bytes{130, 180, 54}));
  EXPECT_EQ(send(ecu, {7, 208, 215}), (Bytes{130, 30, 160}));
  send(ecu, {8, 207, 150, 109});
  EXPECT_EQ(send(ecu, {4, 13, 17}), (Bytes{130, 150, 24}));
}

TEST(Writes, FixedDefaultPositionIsReadBackAtData168) {
  Ecu ecu;
  send(ecu, {5, 5, 120, 130});
  EXPECT_EQ(ecu.memory().setting(setting::kFixedDefault), 120);
  EXPECT_EQ(ecu.memory().data(address::kDefaultPosition), 120);
}

TEST(Writes, SettingEightOneErasesToFactoryDefaults) {
  Ecu ecu;
  send(ecu, {8, 204, 20, 232});
  // A setting is changed as well as a data byte, so the comparison with the factory image covers
  // both kinds of memory.
  send(ecu, {5, 2, 3, 10});
  send(ecu, {5, 8, 0, 13});  // 0 is no erase
  EXPECT_EQ(ecu.memory().data(204), 20);
  EXPECT_EQ(send(ecu, {5, 8, 1, 14}), (Bytes{130, 130}));
  EXPECT_EQ(ecu.memory().image(), factory_defaults());
  EXPECT_EQ(send(ecu, {4, 8, 12}), (Bytes{130, 0, 130}));  // the erase is an action, not a value
}

}  // namespace
}  // namespace ecusim
