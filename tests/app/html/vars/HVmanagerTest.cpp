// The web process's variables: clamping, the strict dotted quad, 16-character texts,
// the byte fields of the parallel-port blocks and the change modes.
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/print/QNToutStreamMem.h"
#include "app/common/QNTvarParport.h"
#include "app/common/QNTvarSminmax.h"
#include "app/common/SysvarTable.h"
#include "html/vars/HVmanager.h"
#include "support/StandInHub.h"

namespace {

// The variable objects belong to the process, so one manager serves every case.
HVmanager& vars() {
  // Built on the first call and kept until the process ends, so values and change marks pass from
  // one test to the next. That is why the tests, or their TearDown, finish with clearChanged.
  static HVmanager manager;
  return manager;
}

// The result is 1 for a value taken, even if clamped or cut, -1 for a text the variable refuses
// and 0 for an unknown name.
struct AssignCase {
  const char* name;
  const char* text;
  int result;
  const char* shown;  // null: not checked
};

TEST(HVmanager, AssignsClampsAndRefuses) {
  // Numbers out of range are pulled to the nearest limit (70000 to 65535, 0 to 1), while a bad
  // address is refused whole. Twenty letters are cut to sixteen, and "httpport" shows that case
  // does not matter in names.
  const AssignCase cases[] = {
      {"HTTPPORT", "70000", 1, "65535"},
      {"HTTPPORT", "0", 1, "1"},
      {"HTTPPORT", "8080", 1, "8080"},
      {"BADTHRESH", "-5", 1, "0"},
      {"ETH0IP", "10.0.0.256", -1, nullptr},
      {"ETH0IP", "10.0.0", -1, nullptr},
      {"ETH0IP", "10.0.0.1", 1, "10.0.0.1"},
      {"TLSRCNAME", "abcdefghijklmnopqrst", 1, "abcdefghijklmnop"},
      {"NOSUCHVAR", "1", 0, nullptr},
      {"httpport", "81", 1, "81"},
  };
  for (const AssignCase& c : cases) {
    EXPECT_EQ(c.result, vars().assign(c.name, c.text)) << c.name << " " << c.text;
    if (c.shown != nullptr) {
      EXPECT_STREQ(c.shown, vars().textByName(c.name).text()) << c.name;
    }
  }
  (void)vars().clearChanged();
}

// Calling takeUpdated also clears the mark, so a second call gives false until the value really
// changes.
TEST(HVmanager, HttpPortUpdatedOnlyOnANewValue) {
  auto* port = static_cast<QNTvarSminmax*>(vars().findById(QNNsysvar::HTTPPORT));
  // 8181 must differ from the value the port holds on entry, or the first takeUpdated would
  // already be false.
  ASSERT_EQ(1, vars().assign("HTTPPORT", "8181"));
  EXPECT_TRUE(port->takeUpdated());
  EXPECT_FALSE(port->takeUpdated());
  ASSERT_EQ(1, vars().assign("HTTPPORT", "8181"));
  EXPECT_FALSE(port->takeUpdated());
  (void)vars().clearChanged();
}

struct IndexCase {
  const char* field;
  const char* value;
  int result;
  int index;  // the byte that holds the value, -1 none
};

// A field is the block's name and one or two digits for a byte from 0 to 7, so 3 and 03 are the
// same byte and 08 is refused. Unlike in assign, the case of the name counts. The value has to be
// a number that fits a byte, so 256 is refused.
TEST(HVmanager, IndexedFieldsOfTheParallelPort) {
  auto* block = static_cast<QNTvarParport*>(vars().findById(QNNsysvar::sPPINPUT));
  const IndexCase cases[] = {
      {"sPPINPUT3", "1", 1, 3},    {"sPPINPUT03", "2", 1, 3}, {"sPPINPUT07", "1", 1, 7},
      {"sPPINPUT08", "1", 0, -1},  {"sPPINPUT", "1", 0, -1},  {"sPPINPUT3x", "1", 0, -1},
      {"sPPINPUT123", "1", 0, -1}, {"SPPINPUT3", "1", 0, -1}, {"sPPINPUT2", "256", 0, -1},
      {"sPPINPUT2", "x", 0, -1},
  };
  for (const IndexCase& c : cases) {
    EXPECT_EQ(c.result, assignIndexedVar(*block, c.field, c.value)) << c.field;
    if (c.index >= 0) {
      EXPECT_EQ(std::stoi(c.value), block->get()[c.index]) << c.field;
    }
  }
  // The way back writes no leading zero, though 03 is accepted as input.
  EXPECT_STREQ("sPPINPUT3", indexedVarName(*block, 3).text());
  (void)vars().clearChanged();
}

// A mode from 0 to 3 tells which kind of network setting changed and -1 that none did;
// registrationChanged is a separate answer. The marks are cleared before each case, so a result
// comes from one variable alone.
TEST(HVmanager, ChangeModesFollowTheChangedVariables) {
  struct ModeCase {
    const char* name;
    const char* text;
    int mode;
    bool registration;
  };
  const ModeCase cases[] = {
      {"UMTSPIN", "1234", 3, false},    {"WIFIESSID", "net", 2, false},
      {"ETH1IP", "10.1.1.1", 1, false}, {"ETH0GATEW", "10.0.0.9", 0, false},
      {"DEVNAME", "unit7", -1, true},   {"TAVIXLISTEN", "1", -1, true},
      {"LOOPMODE", "1", -1, false},
  };
  for (const ModeCase& c : cases) {
    (void)vars().clearChanged();
    ASSERT_EQ(1, vars().assign(c.name, c.text)) << c.name;
    EXPECT_EQ(c.mode, vars().networkChangeMode()) << c.name;
    EXPECT_EQ(c.registration, vars().registrationChanged()) << c.name;
  }
  (void)vars().clearChanged();
}

TEST(HVmanager, CodecSettingsRefuseNegativeValuesAndReapplyOnlyARememberedSet) {
  int32_t before[HVmanager::kCodecValues];
  vars().getCodecSettings(before);
  // The negative value stands third, so the comparison below also proves that the two good values
  // before it were not stored.
  const int32_t negative[HVmanager::kCodecValues] = {1, 2, -3, 4, 5};
  EXPECT_EQ(0, vars().setCodecSettings(negative));
  int32_t after[HVmanager::kCodecValues];
  vars().getCodecSettings(after);
  for (int i = 0; i < HVmanager::kCodecValues; ++i) EXPECT_EQ(before[i], after[i]);
  vars().reapplyCallCodecSettings();
  // With no set remembered the first value is -1, and reapplying must leave it so.
  EXPECT_EQ(-1, vars().callCodec[0]);
  EXPECT_EQ(0, vars().selectProfile(0));
  (void)vars().clearChanged();
}

// The manager linked to a stand-in hub: what it sends arrives there as data packets.
class HVmanagerLinked : public ::testing::Test {
 protected:
  // The client's connect needs the hub's answer, so it runs on its own thread while this one
  // accepts. The manager gets the client only after the connection stands.
  void SetUp() override {
    auto connected = std::async(std::launch::async,
                                [&] { return client_.connect(hub_.address(), 7, 2'000'000); });
    hub_.acceptConnect(3);
    ASSERT_EQ(0, connected.get());
    vars().setCoreClient(&client_);
    (void)vars().clearChanged();
  }
  // The manager outlives the fixture, so it has to let go of the client before client_ is
  // destroyed, or it would keep a dangling pointer.
  void TearDown() override {
    vars().setCoreClient(nullptr);
    (void)vars().clearChanged();
  }
  // The payloads of the data packets that reached the hub so far.
  std::vector<qntest::Bytes> sent() {
    // Reads until the hub has nothing more within the wait, so each call empties what has arrived
    // and the next sees only later packets. Payloads under four bytes are dropped, because codeOf
    // reads four without checking.
    std::vector<qntest::Bytes> payloads;
    while (auto p = hub_.receive(200)) {
      if (p->payload.size() >= 4) payloads.push_back(p->payload);
    }
    return payloads;
  }
  // The lowest byte comes first: 15, 0, 0, 0 gives 15. The top byte is widened before the shift,
  // since 128 or more shifted by 24 does not fit a signed int.
  static uint32_t codeOf(const qntest::Bytes& payload) {
    return payload[0] | payload[1] << 8 | payload[2] << 16 |
           static_cast<uint32_t>(payload[3]) << 24;
  }
  // Declared before the client, so the hub is destroyed after it.
  qntest::StandInHub hub_;
  QNTudpClient client_;
};

TEST_F(HVmanagerLinked, SendChangedSendsOneMessageOnlyWhenSomethingIsQueued) {
  vars().sendChanged();
  EXPECT_TRUE(sent().empty());
  // Two changes are queued to show that they leave in a single message.
  ASSERT_EQ(1, vars().assign("LOOPMODE", "1"));
  ASSERT_EQ(1, vars().assign("DEVNAME", "desk"));
  vars().sendChanged();
  const std::vector<qntest::Bytes> first = sent();
  ASSERT_EQ(1u, first.size());
  EXPECT_EQ(15u, codeOf(first[0]));
  // Skips the four bytes of the code; the name follows with its closing zero.
  const std::string body(first[0].begin() + 4, first[0].end());
  EXPECT_NE(std::string::npos, body.find(std::string("desk") + '\0'));
  vars().sendChanged();  // the queue was cleared by the first send
  EXPECT_TRUE(sent().empty());
}

TEST_F(HVmanagerLinked, SelectProfileAppliesAProfileOnceAndSendsItsVariables) {
  // Starts from profile 0, because choosing the profile already in force does nothing and returns
  // 0.
  ASSERT_EQ(1, vars().assign("sPROFILE", "0"));
  (void)vars().clearChanged();
  ASSERT_EQ(1, vars().selectProfile(1));
  // Profile 1 is the entry at index 0; its words are compared with the variables as decimal text.
  const CodingProfile* profile = vars().profiles.at(0);
  ASSERT_NE(nullptr, profile);
  EXPECT_STREQ("1", vars().textByName("sPROFILE").text());
  EXPECT_EQ(std::to_string(profile->word[CodingProfile::kCodecMode]),
            vars().textByName("sENCMODE").text());
  EXPECT_EQ(std::to_string(profile->word[CodingProfile::kMaxDecoderBuffer]),
            vars().textByName("sMAXDECBUF").text());
  std::vector<qntest::Bytes> messages = sent();
  // This message comes from selectProfile itself, as sendChanged has not been called yet.
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ(15u, codeOf(messages[0]));
  // The five variables stay queued for the next send.
  vars().sendChanged();
  messages = sent();
  ASSERT_EQ(1u, messages.size());
  // The current profile again: nothing.
  EXPECT_EQ(0, vars().selectProfile(1));
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(0, vars().selectProfile(9999));
}

TEST(HVmanager, ListVariablesByIdThenByName) {
  QNToutStreamMem memory;
  QNTprint out(&memory);
  ASSERT_EQ(1, vars().assign("DEVNAME", "Studio A"));
  ASSERT_EQ(1, vars().assign("HTTPPORT", "80"));
  vars().listVariables(out);
  const std::string text(memory.c_str());
  const size_t byId = text.find("Variables sorted by ID:\n");
  const size_t byName = text.find("Variables sorted by name:\n");
  ASSERT_EQ(0u, byId) << text;
  ASSERT_NE(std::string::npos, byName);
  // The id is right-aligned in five places and the name padded to ten. Texts stand in brackets,
  // numbers do not, and the newlines on both sides pin the whole line.
  EXPECT_NE(std::string::npos, text.find("\n    2 DEVNAME   : [Studio A]\n")) << text;
  EXPECT_NE(std::string::npos, text.find("\n   84 HTTPPORT  : 80\n")) << text;
  // 74 lines under each heading.
  size_t lines = 0;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  // A heading and its 74 lines make 75, twice, so a new variable changes this count.
  EXPECT_EQ(2u * 75u, lines);
  // By name: AESMODE comes before DEVNAME.
  EXPECT_LT(text.find(" AESMODE", byName), text.find(" DEVNAME", byName));
  (void)vars().clearChanged();
}

}  // namespace
