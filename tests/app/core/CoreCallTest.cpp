// The call manager through the built core, with test clients in the roles of the
// front panel, the call engine, the SIP agent, the hardware process and storage: a
// call placed, connected and ended, an incoming call answered automatically and a
// lost call redialled.
#include <chrono>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "CoreMessages.h"
#include "support/CoreUnit.h"

namespace {

using qntest::CoreUnit;
using qntest::drainGreeting;
using qntest::nextMessage;
using qntest::send;
using qntest::u32;
using qntest::unsignedItem;

// These numbers are the client types given to attach, which set the role a test client plays
// towards the hub.
constexpr int kHardware = 1;
constexpr int kUI = 3;
constexpr int kStorage = 4;
constexpr int kTelephony = 6;
constexpr int kSip = 8;
const char* const kUri = "rvcp:studio2@radio";
const char* const kTargetFile = "/flash/conf/established";

// Strings travel with their terminating zero, which is what separates them from the next field:
// "radio" takes six bytes.
std::string text(const std::string& s) { return s + '\0'; }
// Code 39 runs both ways: a client sends it as a command, and the hub sends it in this layout as a
// status.
std::string status(uint32_t state, uint32_t kind, uint32_t cause, const std::string& info) {
  return u32(39) + u32(state) + u32(kind) + u32(cause) + text(info);
}
// The hub splits the address for the call engine: rvcp:studio2@radio goes out as the two strings
// studio2 and radio, without the scheme.
const std::string kRequest = u32(73) + text("studio2") + text("radio");

// The next message of the client with that code, skipping others, within the time.
std::string nextWithCode(QNTudpClient& client, uint32_t code, int timeoutMs = 2000) {
  // Messages with other codes are consumed, so a test that needs them must read them first. The
  // deadline is checked between reads of up to 200 ms, so the wait can run about that much over.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    const std::string msg = nextMessage(client, 200);
    if (!msg.empty() && qntest::readU32(msg) == code) return msg;
  }
  // An empty result means the time ran out, which a test can also use to show silence.
  return std::string();
}

struct CallUnit {
  CallUnit() {
    ui = unit.attach(kUI);
    telephony = unit.attach(kTelephony);
    sip = unit.attach(kSip);
    hardware = unit.attach(kHardware);
    storage = unit.attach(kStorage);
    // Draining waits until all five are attached, so whatever reached the earlier clients during
    // the later attaches is removed too.
    for (QNTudpClient* c : {ui.get(), telephony.get(), sip.get(), hardware.get(), storage.get()})
      drainGreeting(*c);
  }
  // Storage's first set with the two call settings.
  void settings(uint32_t autoanswer, uint32_t autoredial) {
    // Item 17 carries the automatic answer and item 38 the automatic redial. The function returns
    // void because the ASSERT macros need that.
    ASSERT_EQ(0, send(*storage, 0,
                      u32(15) + unsignedItem(17, autoanswer) + unsignedItem(38, autoredial)));
    // The log line shows that the hub has taken the settings, so the drain below starts from a
    // known point.
    ASSERT_TRUE(unit.log().waitFor("Initial set of system variables received from 'storage'"));
    for (QNTudpClient* c : {ui.get(), telephony.get(), sip.get(), hardware.get(), storage.get()})
      drainGreeting(*c);
  }
  bool targetFileExists() { return access(unit.root().real(kTargetFile).c_str(), F_OK) == 0; }

  // Declared before the clients, so that they are destroyed first, while the unit still exists.
  CoreUnit unit;
  std::unique_ptr<QNTudpClient> ui, telephony, sip, hardware, storage;
};

TEST(CoreCall, CallPlacedConnectedAndEnded) {
  QN_IN_PRIVATE_NETWORK();
  CallUnit u;
  const std::string accepted = status(4, 1, 12, kUri);
  const std::string connected = status(11, 1, 16, kUri);
  const std::string discAccepted = status(9, 1, 0, "");
  const std::string idle = status(12, 0, 0, "");
  ASSERT_EQ(0, send(*u.ui, 0, u32(39) + u32(0) + text(kUri)));
  // nextMessage skips nothing, so this pair also fixes the order: the status goes out before the
  // request to the engine.
  EXPECT_EQ(accepted, nextMessage(*u.telephony));
  EXPECT_EQ(kRequest, nextMessage(*u.telephony));
  ASSERT_EQ(0, send(*u.telephony, 0, u32(33) + u32(3) + u32(0)));
  EXPECT_EQ(connected, nextMessage(*u.telephony));
  EXPECT_TRUE(u.unit.log().waitFor(
      "CALLMGR xmt: Connected RVCP cause(connDirect) info(rvcp:studio2@radio)"));
  // The file is written after the status has gone out: the next command finds it there.
  ASSERT_EQ(0, send(*u.ui, 0, u32(39) + u32(7)));
  // An unknown command changes nothing in the call. Its log line only shows that the hub has
  // finished the step before it, so the file can be read without a race.
  EXPECT_TRUE(u.unit.log().waitFor("CALLMGR cmd: unknown command 7"));
  EXPECT_EQ(std::string(kUri) + "\n", u.unit.root().readFile(kTargetFile));

  ASSERT_EQ(0, send(*u.ui, 0, u32(39) + u32(3)));
  // On ending, the order is reversed: the engine gets its request first and the status follows.
  EXPECT_EQ(u32(74), nextMessage(*u.telephony));
  EXPECT_EQ(discAccepted, nextMessage(*u.telephony));
  ASSERT_EQ(0, send(*u.telephony, 0, u32(33) + u32(0) + u32(0)));
  EXPECT_EQ(idle, nextMessage(*u.telephony));

  // Only this client gets message 62 among the statuses, so its whole sequence is checked in one
  // go, after the call has ended.
  const std::vector<std::string> toHardware = {
      accepted, u32(62) + text("A5E5"), connected, discAccepted, idle, u32(62) + text("c5a5")};
  for (const std::string& expected : toHardware) EXPECT_EQ(expected, nextMessage(*u.hardware));
  for (QNTudpClient* c : {u.ui.get(), u.sip.get(), u.storage.get()}) {
    for (const std::string& expected : {accepted, connected, discAccepted, idle})
      EXPECT_EQ(expected, nextMessage(*c));
  }
  EXPECT_FALSE(u.targetFileExists());

  // A client attaching now hears the current status.
  auto shell = u.unit.attach(5);
  // The status given to a new client carries cause 12, although the idle status sent to all at the
  // end of the call carried 0.
  EXPECT_EQ(status(12, 0, 12, ""), nextWithCode(*shell, 39));
}

TEST(CoreCall, IncomingRingAnsweredAutomatically) {
  QN_IN_PRIVATE_NETWORK();
  CallUnit u;
  u.settings(1, 0);
  const std::string ring = u32(5) + text("caller") + text("radio");
  ASSERT_EQ(0, send(*u.telephony, 0, ring));
  // The answer to the engine precedes the status. The status address is put together from the two
  // strings of the ring, caller and radio.
  EXPECT_EQ(u32(77), nextMessage(*u.telephony));
  EXPECT_EQ(status(14, 1, 12, "rvcp:caller@radio"), nextMessage(*u.telephony));
  EXPECT_EQ(status(14, 1, 12, "rvcp:caller@radio"), nextWithCode(*u.ui, 39));
  EXPECT_EQ(ring, nextMessage(*u.ui)) << "the ring itself is passed on after the status";
  EXPECT_TRUE(
      u.unit.log().waitFor("CALLMGR rcv: RVCP ring from (rvcp:caller@radio) - autoanswered"));
}

TEST(CoreCall, LostCallIsRedialledOnce) {
  QN_IN_PRIVATE_NETWORK();
  CallUnit u;
  u.settings(0, 1);
  ASSERT_EQ(0, send(*u.ui, 0, u32(39) + u32(0) + text(kUri)));
  ASSERT_EQ(kRequest, nextWithCode(*u.telephony, 73));
  ASSERT_EQ(0, send(*u.telephony, 0, u32(33) + u32(3) + u32(0)));
  ASSERT_EQ(status(4, 1, 12, kUri), nextWithCode(*u.ui, 39));
  ASSERT_EQ(status(11, 1, 16, kUri), nextWithCode(*u.ui, 39));
  // The first number, 0, reports the connection gone and the second is the cause. No client asked
  // for the end, and cause 9 reappears in the status.
  ASSERT_EQ(0, send(*u.telephony, 0, u32(33) + u32(0) + u32(9)));
  EXPECT_EQ(status(12, 0, 9, ""), nextWithCode(*u.ui, 39));
  EXPECT_TRUE(u.unit.log().waitFor("CALLMGR Redial: Disc cause 9 0/3: REDIAL!"));
  // Ten seconds of silence and then a window of five more place the redial between about 10 and 15
  // s after the loss.
  EXPECT_TRUE(nextWithCode(*u.telephony, 73, 10'000).empty()) << "not before 12 s";
  EXPECT_EQ(kRequest, nextWithCode(*u.telephony, 73, 5'000));
  EXPECT_EQ(status(4, 1, 12, kUri), nextWithCode(*u.ui, 39));
  EXPECT_TRUE(u.unit.log().waitFor("CALLMGR: Redial 1 to rvcp:studio2@radio"));
}

// A redial that ends busy (two units whose redials call each other) waits longer by the
// own address: here .2 on the streaming interface, 600 ms after the first redial.
TEST(CoreCall, ARedialEndingBusyWaitsLongerByTheOwnAddress) {
  QN_IN_PRIVATE_NETWORK();
  CallUnit u;
  // Drained on its own because settings() drains only the five clients of the fixture.
  auto netkeeper = u.unit.attach(9);
  drainGreeting(*netkeeper);
  u.settings(0, 1);
  qntest::setStreamingInterface(*u.storage, 0);
  ASSERT_EQ(0, send(*netkeeper, 0,
                    u32(38) + qntest::interfaceRecord(0x0A630002u, 1, 1) +
                        qntest::interfaceRecord(0, 0, 0) + qntest::interfaceRecord(0, 0, 0) +
                        qntest::interfaceRecord(0, 0, 0)));
  // Once the front panel hears message 38, the hub has handled the interface records, so the own
  // address is known before the call starts.
  ASSERT_NE("", nextWithCode(*u.ui, 38));
  ASSERT_EQ(0, send(*u.ui, 0, u32(39) + u32(0) + text(kUri)));
  ASSERT_EQ(kRequest, nextWithCode(*u.telephony, 73));
  ASSERT_EQ(0, send(*u.telephony, 0, u32(33) + u32(3) + u32(0)));
  ASSERT_EQ(0, send(*u.telephony, 0, u32(33) + u32(0) + u32(9)));
  ASSERT_EQ(kRequest, nextWithCode(*u.telephony, 73, 15'000));
  ASSERT_TRUE(u.unit.log().waitFor("CALLMGR: Redial 1 to rvcp:studio2@radio"));
  // The clock starts before the message is sent, so the measured wait cannot come out shorter than
  // the real one.
  const auto busy = std::chrono::steady_clock::now();
  ASSERT_EQ(0, send(*u.telephony, 0, u32(33) + u32(0) + u32(4)));
  EXPECT_TRUE(u.unit.log().waitFor("CALLMGR Redial after busy: 600 ms later"));
  EXPECT_EQ(kRequest, nextWithCode(*u.telephony, 73, 20'000));
  // The expected wait is 12 s plus 0.6 s, so 12.6 s. The lower limit of 12.55 s rules out a plain
  // 12 s redial and leaves 50 ms for timing.
  const double waited =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - busy).count();
  // The longer wait to a few milliseconds of the hub's loop, well past the plain 12 s.
  EXPECT_GT(waited, 12.55) << "not before the longer wait";
  EXPECT_LT(waited, 16.0);
  EXPECT_TRUE(u.unit.log().waitFor("CALLMGR: Redial 2 to rvcp:studio2@radio"));
}

}  // namespace
