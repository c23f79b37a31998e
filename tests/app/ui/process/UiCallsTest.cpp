// Calls from the front panel against the built core (its call manager), storage and ui,
// with test clients in the places of the call engine and the hardware process: the
// phonebook key and the knob dial the buddy under the cursor, an incoming call brings up
// its question with the ring melody and is answered or rejected, and the disconnect key
// asks before it hangs up. What ui itself sent to the core is read from a capture of the
// loopback.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiUnit.h"
#include "app/common/MessageCodes.h"
#include "app/common/SysvarTable.h"
#include "support/CallCommands.h"
#include "support/Capture.h"
#include "support/ClientTypes.h"
#include "support/CoreUnit.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"

namespace uitest {
namespace {

constexpr int kKnobPress = 14;
constexpr int kEsc = 15;
constexpr int kPhonebookKey = 16;
constexpr int kDisconnectKey = 18;

constexpr uint32_t kCallAccepted = 4;
constexpr uint32_t kConnected = 11;
constexpr uint32_t kIdle = 12;
constexpr uint32_t kIncoming = 13;

std::string text(const std::string& t) { return t + std::string(1, '\0'); }

// A phonebook entry of message 25: name, group, password, nickname, protocol, panic,
// then redial, coding mode and the four coding values.
std::string entry(const std::string& name, const std::string& group, const std::string& nickname,
                  uint32_t protocol) {
  std::string e = text(name) + text(group) + text("") + text(nickname) + qntest::u32(protocol) +
                  qntest::u32(0) + qntest::u32(static_cast<uint32_t>(-1)) +
                  qntest::u32(static_cast<uint32_t>(-1));
  for (int i = 0; i < 4; ++i) e += qntest::u32(0);
  return e;
}

// The body of the next message of that code the client receives within the deadline
// (other messages are skipped), "<none>" when none came.
std::string awaitCode(QNTudpClient& client, uint32_t code, int timeoutMs = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    const std::string m = qntest::nextMessage(client, 200);
    if (m.size() >= 4 && qntest::readU32(m) == code) return m.substr(4);
  }
  return "<none>";
}

// The next message of that code with that body, skipping the others; false at the deadline.
bool awaitBody(QNTudpClient& client, uint32_t code, const std::string& body) {
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < end) {
    if (awaitCode(client, code, 1000) == body) return true;
  }
  return false;
}

// The grid's first cell holds text.
bool gridShown() { return phonebookShown() && litPixels(22, 4, 100, 13) > 20; }
// The grid's highlight (grey level 10) lies on cell n.
bool cursorOn(int n) {
  return litPixels(4 + 121 * (n / 4) + 14, 4 + 14 * (n % 4) + 1, 100, 11, 10) > 600;
}
// The rows of the question area that hold text.
int questionRows() {
  int rows = 0;
  for (int y = 0; y < 42; ++y) rows += litPixels(0, y, 256, 1) > 0;
  return rows;
}

// The call commands ui sent to the core (message 39 of source type 3), in their order.
std::vector<uint32_t> commandsFromUi(qntest::Capture& capture) {
  std::vector<uint32_t> commands;
  for (const std::string& hex : capture.fields("udp.dstport == 7999", {"data.data"})) {
    // Header: slot, type 4 (data), sequence, source type 3 (UI), destination; the code.
    if (hex.size() < 32 || hex.substr(2, 2) != "04" || hex.substr(8, 4) != "0300") continue;
    if (hex.substr(16, 8) != "27000000") continue;
    commands.push_back(static_cast<uint32_t>(std::stoul(hex.substr(24, 2), nullptr, 16)));
  }
  return commands;
}

int sendFrom(QNTudpClient& client, const std::string& payload) {
  QNTudpClient::TxMsg& msg = client.newMsg();
  msg.putBlock(payload.data(), static_cast<int>(payload.size()));
  return msg.send(0);
}

class CallsUnit {
 public:
  explicit CallsUnit(const UiOptions& options = {}) : u(options) {
    telephony = u.unit.attach(qntest::kTelephony);
    hardware = u.unit.attach(qntest::kHardware);
    // Autoanswer off in the core, so that a ring waits for the panel.
    EXPECT_TRUE(u.shell->send(15, ulongItem(QNNsysvar::AUTOANSWER, 0)));
    EXPECT_TRUE(u.firstPoll());
  }
  // The call engine reports a state of message 33 (and its reason).
  bool engineStatus(int32_t state, int32_t reason = 0) {
    return sendFrom(*telephony, qntest::u32(ipd_tel_connStatus) +
                                    qntest::u32(static_cast<uint32_t>(state)) +
                                    qntest::u32(static_cast<uint32_t>(reason))) == 0;
  }
  // A ring of the call engine from an RVCP peer.
  bool ring(const std::string& name, const std::string& group) {
    return sendFrom(*telephony, qntest::u32(ipd_tel_userAlert) + text(name) + text(group)) == 0;
  }
  bool waitState(uint32_t state, qntest::CallStatus* seen = nullptr) {
    return qntest::waitState(*u.shell, state, seen, 10s);
  }
  bool until(const std::string& what, const std::function<bool()>& check) {
    return u.until(what, check, 10s);
  }

  UiUnit u;
  std::unique_ptr<QNTudpClient> telephony;
  std::unique_ptr<QNTudpClient> hardware;
};

TEST(UiCalls, PhonebookKeyAndKnobDialTheBuddyUnderTheCursor) {
  QN_IN_PRIVATE_NETWORK();
  CallsUnit c;
  ASSERT_TRUE(c.u.shell->send(ipd_core_buddyList, entry("10.99.0.7", "", "Alpha", 4) +
                                                      entry("studio-b", "public", "Bravo", 1)));
  ASSERT_TRUE(c.u.outputHas("Buddy list received, 2 entries", 10s)) << c.u.output();

  c.u.panel->click(kPhonebookKey);
  ASSERT_TRUE(c.until("the phonebook", [] { return gridShown() && cursorOn(0); }));
  c.u.panel->keepScreen("phonebook");
  c.u.panel->turnMain(1);
  ASSERT_TRUE(c.until("the cursor on Bravo", [] { return cursorOn(1); }));
  EXPECT_EQ(awaitCode(*c.telephony, ipd_tel_connName, 1000), "<none>") << "a turn dials nothing";
  c.u.panel->click(kKnobPress);
  EXPECT_EQ(awaitCode(*c.telephony, ipd_tel_connName), text("studio-b") + text("public"));
  qntest::CallStatus status;
  ASSERT_TRUE(c.waitState(kCallAccepted, &status));
  EXPECT_EQ(status.info, "rvcp:studio-b@public");
  // The status window replaced the grid.
  EXPECT_TRUE(c.until("the status window", statusOverviewShown));
  c.u.panel->keepScreen("after-dial");

  ASSERT_TRUE(c.engineStatus(0));
  ASSERT_TRUE(c.waitState(kIdle));
  // The phonebook key while the grid is in front dials as a press does.
  c.u.panel->click(kPhonebookKey);
  ASSERT_TRUE(c.until("the phonebook again", [] { return gridShown() && cursorOn(1); }));
  c.u.panel->turnMain(-1);
  ASSERT_TRUE(c.until("the cursor on Alpha", [] { return cursorOn(0); }));
  c.u.panel->click(kPhonebookKey);
  const std::string direct = awaitCode(*c.telephony, ipd_tel_connDirect);
  ASSERT_EQ(direct.size(), 6u) << direct;
  EXPECT_EQ(qntest::readU32(direct), 0x0A630007u);
  ASSERT_TRUE(c.waitState(kCallAccepted, &status));
  EXPECT_EQ(status.info, "rvcpd:10.99.0.7");
}

TEST(UiCalls, IncomingCallIsAnsweredOnThePanelAndDisconnectAsksFirst) {
  QN_IN_PRIVATE_NETWORK();
  std::unique_ptr<qntest::Capture> capture;
  UiOptions options;
  options.beforeUi = [&](qntest::UnitRoot& root) {
    capture = std::make_unique<qntest::Capture>("lo", "udp port 7999 or udp port 9",
                                                root.real("/tmp/calls.pcap"));
  };
  CallsUnit c(options);
  ASSERT_TRUE(capture->started()) << capture->output();

  struct Case {
    const char* name;
    std::vector<int> turnsThenKey;  // knob turns, then the last key
    uint32_t engineCode;            // what the call engine is told, 0 for nothing
  };
  const Case cases[] = {
      {"accept", {kKnobPress}, ipd_tel_userAccept},
      {"reject", {-1, kKnobPress}, ipd_tel_userReject},
      {"escape", {kEsc}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(c.ring("studio-a", "public"));
    qntest::CallStatus ringing;
    ASSERT_TRUE(c.waitState(kIncoming, &ringing));
    EXPECT_EQ(ringing.info, "rvcp:studio-a@public");
    ASSERT_TRUE(c.until("the incoming call", questionShown));
    // Two lines: the question and the caller under it.
    EXPECT_GT(questionRows(), 14);
    EXPECT_TRUE(awaitBody(*c.hardware, ipd_hw_playMelody, text("A3-3A3-3A3")));
    c.u.panel->keepScreen(std::string("incoming-") + k.name);
    for (int key : k.turnsThenKey) {
      if (key < 0) {
        c.u.panel->turnMain(key);
      } else {
        c.u.panel->click(key);
      }
    }
    ASSERT_TRUE(c.until("the main menu", mainMenuShown));
    if (k.engineCode != 0) {
      EXPECT_NE(awaitCode(*c.telephony, k.engineCode), "<none>");
    } else {
      EXPECT_EQ(awaitCode(*c.telephony, ipd_tel_userAccept, 1000), "<none>");
    }
    ASSERT_TRUE(c.engineStatus(0));
    ASSERT_TRUE(c.waitState(kIdle));
  }

  // The disconnect key while idle.
  c.u.panel->click(kDisconnectKey);
  ASSERT_TRUE(c.until("the idle question", questionShown));
  const int idleRows = questionRows();
  c.u.panel->keepScreen("disconnect-idle");
  c.u.panel->click(kEsc);
  ASSERT_TRUE(c.until("the main menu", mainMenuShown));
  c.u.panel->click(kDisconnectKey);
  ASSERT_TRUE(c.until("the idle question", questionShown));
  c.u.panel->click(kKnobPress);  // Cancel
  ASSERT_TRUE(c.until("the main menu", mainMenuShown));
  EXPECT_EQ(awaitCode(*c.telephony, ipd_tel_disconnect, 1000), "<none>");
  c.u.panel->click(kDisconnectKey);
  ASSERT_TRUE(c.until("the idle question", questionShown));
  c.u.panel->click(kDisconnectKey);
  ASSERT_TRUE(c.until("the main menu", mainMenuShown));
  EXPECT_NE(awaitCode(*c.telephony, ipd_tel_disconnect), "<none>");
  EXPECT_TRUE(c.u.unit.log().waitFor("disc-request: ignored in idle state", 10s));

  // Connected: the question names the peer; YES hangs up.
  ASSERT_TRUE(c.ring("studio-a", "public"));
  ASSERT_TRUE(c.waitState(kIncoming));
  ASSERT_TRUE(c.until("the incoming call", questionShown));
  ASSERT_TRUE(c.engineStatus(3));
  ASSERT_TRUE(c.waitState(kConnected));
  ASSERT_TRUE(c.u.outputHas("Call status received: 11"));
  c.u.panel->click(kDisconnectKey);
  ASSERT_TRUE(c.until("the question with the peer",
                      [&] { return questionShown() && questionRows() > idleRows + 6; }));
  c.u.panel->keepScreen("disconnect-connected");
  c.u.panel->turnMain(1);
  c.u.panel->click(kKnobPress);
  ASSERT_TRUE(c.until("the main menu", mainMenuShown));
  EXPECT_NE(awaitCode(*c.telephony, ipd_tel_disconnect), "<none>");

  capture->stop();
  EXPECT_EQ(commandsFromUi(*capture), (std::vector<uint32_t>{qntest::kAccept, qntest::kReject,
                                                             qntest::kHangUp, qntest::kHangUp}))
      << capture->output();
}

}  // namespace
}  // namespace uitest
