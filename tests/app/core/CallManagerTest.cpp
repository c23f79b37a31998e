// The call manager against a stand-in hub and a hand-driven clock: commands, the busy
// rule, push targets and the target file, the translations of both call engines,
// autoanswer, redial, autodisconnect, the start-up redial and the codec override.
#include <memory>
#include <string>
#include <sys/select.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpcommHeader.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/print/QNTastrs.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "app/common/BuddyList.h"
#include "app/common/SharedNames.h"
#include "app/common/SysvarTable.h"
#include "app/core/server/CallManager.h"
#include "app/core/server/MyVarstore.h"
#include "support/CoreUnit.h"
#include "support/UnitRoot.h"

namespace {

using qntest::u32;
// Marks what went through sendToAll(), so that broadcasts and messages to one client type share a
// single list and a comparison also checks their order.
constexpr int kAll = -1;
constexpr int kTel = QNNclientType::kTelephony;
constexpr int kSip = QNNclientType::kSIP;
constexpr int kHw = QNNclientType::kHardware;

// Strings travel with their terminating zero, so an empty text is one zero byte and not nothing.
std::string text(const std::string& t) { return t + '\0'; }
// The status message as clients get it: code 39, state, kind of call, cause and a text. The tests
// compare whole messages, so a field that is wrong or out of place fails them.
std::string status(uint32_t state, uint32_t kind, uint32_t cause, const std::string& info) {
  return u32(39) + u32(state) + u32(kind) + u32(cause) + text(info);
}
std::string melody(const char* m) { return u32(62) + text(m); }
// One setting inside a message with code 15: its id, the letter u for the value type widened to 32
// bits, and the value.
std::string item(int32_t id, uint32_t v) { return u32(id) + u32('u') + u32(v); }

struct Sent {
  int type;
  std::string bytes;
  bool operator==(const Sent& o) const { return type == o.type && bytes == o.bytes; }
};

// Lets a failed comparison print the bytes as decimal numbers. The payloads are full of zeros and
// would be unreadable as text. It has to stay in the namespace of Sent for the test library to
// find it.
std::ostream& operator<<(std::ostream& os, const Sent& s) {
  os << "{" << s.type << ",";
  for (unsigned char c : s.bytes) os << ' ' << static_cast<int>(c);
  return os << "}";
}

// Stands in for the hub: it records what the call manager sends and logs instead of passing it on.
// The settings and the phonebook are real objects, which tests change directly before a call.
class StubHost : public CallHost {
 public:
  // The payload is copied at once, since the message belongs to the caller and is only borrowed
  // for the call.
  void sendToType(int type, QNTudpcommMsg& msg) override { sent.push_back({type, payload(msg)}); }
  void sendToAll(QNTudpcommMsg& msg) override { sent.push_back({kAll, payload(msg)}); }
  void logLine(const QNTastrc& t, int) override { lines.emplace_back(t.text()); }
  MyVarstore& varstore() override { return store; }
  const BuddyList& phonebook() override { return book; }

  static std::string payload(const QNTudpcommMsg& msg) {
    return std::string(reinterpret_cast<const char*>(msg.payload()),
                       static_cast<size_t>(msg.length()));
  }
  // Looks for a whole line, not a part of one. Lines stay when take() empties the messages and
  // when make() builds a new manager, so a test that expects the same text in several rounds has
  // to clear lines itself.
  bool logged(const std::string& t) const {
    for (const std::string& l : lines)
      if (l == t) return true;
    return false;
  }
  // Hands over the messages recorded since the last call and leaves the list empty. Tests also
  // call it just to discard what their preparation sent.
  std::vector<Sent> take() {
    std::vector<Sent> out;
    out.swap(sent);
    return out;
  }

  std::vector<Sent> sent;
  std::vector<std::string> lines;
  MyVarstore store;
  BuddyList book;
};

class CallManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { make(); }

  // Replaces the manager as a restart would. The reset comes first because a plain assignment
  // would build the new one while the old one still existed, with both on the same host, timers
  // and files. Settings, phonebook, clock, log lines and unsent expectations stay as they were,
  // and a target file left by the old manager is loaded by the new one.
  void make() {
    calls.reset();
    calls = std::make_unique<CallManager>(host, [this] { return now; });
    calls->registerTimers(loop);
  }
  // Moves the clock on and runs the timers that are due.
  void advance(int64_t us) {
    // One pass of the loop with empty descriptor sets and no ready descriptor, so only timers can
    // act. Time moves only here, which lets tests cover hours and check deadlines to the
    // microsecond.
    now += us;
    fd_set w, r, e;
    FD_ZERO(&w);
    FD_ZERO(&r);
    FD_ZERO(&e);
    int64_t earliest = 0;
    loop.prepare(w, r, e, earliest);
    loop.dispatch(w, r, e, 0);
  }
  // A message as the dispatcher hands it on: read position after the code.
  static std::unique_ptr<QNTudpcommMsg> message(uint32_t code, const std::string& rest) {
    // The code is written and read back again, because the handlers expect the dispatcher to have
    // consumed it and start with the field behind it.
    auto msg = std::make_unique<QNTudpcommMsg>(QNTudpcommHeader::kSize, 4000);
    const std::string bytes = u32(code) + rest;
    msg->setPayload(bytes.data(), static_cast<int>(bytes.size()));
    uint32_t skipped = 0;
    msg->getU32(skipped);
    return msg;
  }
  // Commands used here are 0 call, 1 accept, 2 reject and 3 disconnect. The text follows in each
  // case, as a single zero byte if there is no URI.
  void command(uint32_t c, const std::string& uri = "") {
    calls->onCommand(*message(39, u32(c) + text(uri)));
  }
  void dial(const std::string& uri) { command(0, uri); }
  // The cause is signed but travels as 32 unsigned bits, so -1 goes out as 0xFFFFFFFF and must
  // come back as -1.
  void rvcp(int32_t s, int32_t r = 0) {
    calls->onRvcpStatus(*message(33, u32(s) + u32(static_cast<uint32_t>(r))));
  }
  void sip(uint32_t s, const std::string& rest = "") {
    calls->onSipStatus(*message(164, u32(s) + rest));
  }
  // The tail carries the address and port that a caller without a group needs.
  void ring(const std::string& name, const std::string& group, const std::string& tail = "") {
    calls->onRing(*message(5, text(name) + text(group) + tail));
  }
  // Settings are stored as text, hence the number is turned into digits. The id must exist in the
  // table, as the result of the lookup is used unchecked.
  void setVar(int32_t id, uint32_t v) {
    host.store.findById(id)->setText(QNTastr(std::to_string(v).c_str()));
  }
  void setText(int32_t id, const char* t) { host.store.findById(id)->setText(QNTastr(t)); }
  // Connects an outgoing RVCP call and forgets what it sent.
  void connectRvcp(const std::string& uri = "rvcp:studio2@radio") {
    // Report 3 is the one that turns the dialled call into a connected one, which redial and
    // autodisconnect depend on.
    dial(uri);
    rvcp(3);
    host.take();
  }
  std::string file(const char* unitPath) { return root.readFile(unitPath); }
  bool exists(const char* unitPath) { return access(root.real(unitPath).c_str(), F_OK) == 0; }

  // The order of these members matters. They are destroyed from the bottom up, so the manager goes
  // before the host and the loop it refers to, the loop before the clock it reads, and the unit
  // root with the files last.
  qntest::UnitRoot root;
  // Starts well above zero because a deadline of 0 means a stopped timer in the checks below.
  int64_t now = 50'000'000;
  QNTselFDSET loop{[this] { return now; }};
  StubHost host;
  std::unique_ptr<CallManager> calls;
};

// The setting is a choice and not a count: 1 gives 3 attempts, 2 gives 10 and 3 gives 100000.
// Values outside the range, here 4 and -1, disable redialling like 0. Before the first
// setRedialCount() the budget is -1, which keeps "not set yet" apart from "disabled".
TEST_F(CallManagerTest, RedialSettingGivesTheBudget) {
  const int32_t table[][2] = {{0, 0}, {1, 3}, {2, 10}, {3, 100000}, {4, 0}, {-1, 0}};
  EXPECT_EQ(-1, calls->redialBudget());
  for (const auto& row : table) {
    calls->setRedialCount(row[0]);
    EXPECT_EQ(row[1], calls->redialBudget()) << row[0];
  }
}

TEST_F(CallManagerTest, CallCommandSendsStatusThenTheRequest) {
  struct Case {
    const char* uri;
    uint32_t kind;
    Sent request;
  };
  const Case cases[] = {
      {"rvcp:studio2@radio", 1, {kTel, u32(73) + text("studio2") + text("radio")}},
      {"sip:bob@example.org", 2, {kSip, u32(163) + u32(1) + text("bob@example.org")}},
      {"rvcpd:10.0.0.7:9000", 4, {kTel, u32(72) + u32(0x0A000007) + std::string("\x28\x23", 2)}},
      {"rtp:10.0.0.7", 3, {kTel, u32(91) + u32(1) + u32(0x0A000007) + u32(9150) + u32(0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    make();
    host.take();
    dial(c.uri);
    const std::vector<Sent> expected = {{kAll, status(4, c.kind, 12, c.uri)}, c.request};
    EXPECT_EQ(expected, host.take());
    EXPECT_EQ(4u, calls->state());
    EXPECT_EQ(c.kind, calls->kind());
    EXPECT_TRUE(host.logged(std::string("CALLMGR cmd: Received call-request for [") + c.uri + "]"));
    command(3);
  }
}

TEST_F(CallManagerTest, UnparsableUriIsSyntaxError) {
  Buddy b;
  b.clear();
  // The error number is taken from the parser itself, so the test checks that it is passed on and
  // does not depend on its value.
  const int e = b.parseUri("ftp:host");
  ASSERT_LT(e, 0);
  dial("ftp:host");
  // Only the final status is sent, with kind 0: no call was begun, so state 4 is never announced.
  const std::vector<Sent> expected = {
      {kAll, status(12, 0, 13, "Bad buddy syntax 1: " + std::to_string(e))}};
  EXPECT_EQ(expected, host.take());
  EXPECT_TRUE(
      host.logged("CALLMGR error: Cannot convert to buddy: <ftp:host> error " + std::to_string(e)));
}

// The URI parses, but nohost gives no address for the request. By then state 4 has already been
// announced, so a second status has to take it back. That one still names kind 4, while the
// manager itself is back at 0.
TEST_F(CallManagerTest, RequestThatCannotBeBuiltIsSyntaxError2) {
  dial("rvcpd:nohost");
  const std::vector<Sent> sent = host.take();
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(status(4, 4, 12, "rvcpd:nohost"), sent[0].bytes);
  EXPECT_EQ(status(12, 4, 13, "Bad buddy syntax 2: -185"), sent[1].bytes);
  EXPECT_EQ(0u, calls->kind());
}

// A refused call must leave the running one alone. The answer therefore repeats the state, kind
// and URI of the running call with cause 14, and no request goes to an engine. Only a push target
// may be added to push targets; a second RVCPD call is refused although the protocol is the same.
TEST_F(CallManagerTest, BusyRuleRefusesAllButFurtherPushTargets) {
  struct Case {
    const char* running;
    const char* next;
    bool accepted;
  };
  const Case cases[] = {
      {"rvcp:a@g", "sip:b@x", false},
      {"sip:b@x", "rvcp:a@g", false},
      {"rtp:10.0.0.1", "sip:b@x", false},
      {"rvcp:a@g", "rtp:10.0.0.1", false},
      {"rvcpd:10.0.0.2", "rvcpd:10.0.0.3", false},
      {"rtp:10.0.0.1", "rtp:10.0.0.2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.running) + " then " + c.next);
    make();
    dial(c.running);
    // Read before the second dial, so that the refusal is compared with the call that was running
    // then.
    const uint32_t kind = calls->kind();
    host.take();
    dial(c.next);
    const std::vector<Sent> sent = host.take();
    ASSERT_FALSE(sent.empty());
    if (c.accepted) {
      EXPECT_EQ(status(4, 3, 12, c.next), sent[0].bytes);
    } else {
      const std::vector<Sent> expected = {{kAll, status(4, kind, 14, c.running)}};
      EXPECT_EQ(expected, sent);
      EXPECT_TRUE(host.logged("CALLMGR rejected call"));
    }
    // Ends the call of this round. For push targets it also removes their file, which the next
    // make() would otherwise load.
    command(3);
  }
}

TEST_F(CallManagerTest, PushTargetsAreSortedUniqueAndAtMostFive) {
  for (const char* uri : {"rtp:10.0.0.7", "rtp:10.0.0.3", "rtp:10.0.0.3", "rtp:10.0.0.5",
                          "rtp:10.0.0.1", "rtp:10.0.0.9", "rtp:10.0.0.2"})
    dial(uri);
  EXPECT_EQ("rtp:10.0.0.1\nrtp:10.0.0.3\nrtp:10.0.0.5\nrtp:10.0.0.7\nrtp:10.0.0.9\n",
            file(CallManager::kTargetFile));
  EXPECT_EQ(5u, calls->targets().size());
  const std::vector<std::string> actions = root.actions();
  // The list must survive a power cut, so writing the file has to include a sync.
  EXPECT_NE(std::find(actions.begin(), actions.end(), "sync"), actions.end());
  host.take();
  command(3);
  // One stop request ends the push to all five targets, followed by a single status.
  const std::vector<Sent> expected = {{kTel, u32(91) + u32(0)}, {kAll, status(9, 3, 0, "")}};
  EXPECT_EQ(expected, host.take());
  EXPECT_FALSE(exists(CallManager::kTargetFile));
}

// A file is taken as a whole or not at all. Several lines are allowed only if all are push
// targets; a duplicate, a sixth target, a mixture or an unreadable line gives an empty list. The
// manager reads the file when it is built, hence the make() in each round, and it leaves a refused
// file in place.
TEST_F(CallManagerTest, TargetFileLoading) {
  struct Case {
    const char* content;
    size_t targets;
  };
  const Case cases[] = {
      {"rvcp:studio2@radio\n", 1},
      {"rvcp:a@g\nrvcp:b@g\n", 0},
      {"rtp:10.0.0.2\nrtp:10.0.0.1\n", 2},
      {"rtp:10.0.0.2\nrtp:10.0.0.2\n", 0},
      {"rtp:1.0.0.1\nrtp:1.0.0.2\nrtp:1.0.0.3\nrtp:1.0.0.4\nrtp:1.0.0.5\nrtp:1.0.0.6\n", 0},
      {"rtp:10.0.0.1\nsip:x@y\n", 0},
      {"bogus\n", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    root.writeFile(CallManager::kTargetFile, c.content);
    make();
    EXPECT_EQ(c.targets, calls->targets().size());
    EXPECT_TRUE(exists(CallManager::kTargetFile));
  }
  root.writeFile(CallManager::kTargetFile, "rtp:10.0.0.2\nrtp:10.0.0.1\n");
  make();
  EXPECT_EQ("rtp:10.0.0.1", std::string(calls->targets()[0].uri().text()));
}

TEST_F(CallManagerTest, AcceptRejectAndDisconnectByState) {
  // Accept and reject only act on an incoming call.
  command(1);
  command(2);
  EXPECT_TRUE(host.take().empty());
  EXPECT_TRUE(host.logged("CALLMGR cmd: call-reject ignored in idle state!"));
  dial("sip:bob@x");
  // Report 6 means ringing at the far end. The call is outgoing, so the reject that follows must
  // still have no effect, while disconnect ends it.
  sip(6);
  host.take();
  command(2);
  EXPECT_TRUE(host.take().empty());
  command(3);
  std::vector<Sent> expected = {{kSip, u32(163) + u32(2)}, {kAll, status(9, 2, 0, "")}};
  EXPECT_EQ(expected, host.take());
  // The disconnect only asked the SIP engine to stop. Its report 0 makes the manager idle, and
  // without it the ring below would meet a call still in progress.
  sip(0, u32(0) + text("") + u32(0));
  host.take();

  ring("caller", "radio");
  host.take();
  command(1);
  expected = {{kTel, u32(77)}};
  EXPECT_EQ(expected, host.take());
  // Accepting does not end the incoming state, which lasts until the engine reports the
  // connection. A reject straight after it is therefore still carried out, with cause 15.
  command(2);
  expected = {{kTel, u32(78)}, {kAll, status(9, 1, 15, "")}};
  EXPECT_EQ(expected, host.take());

  make();
  sip(1, u32(0) + text("sip:alice@y"));
  host.take();
  command(1);
  expected = {{kSip, u32(163) + u32(3)}};
  EXPECT_EQ(expected, host.take());

  make();
  // With no call known, the request to hang up still goes to the telephony client, but no status
  // is sent, as nothing has changed.
  command(3);
  expected = {{kTel, u32(74)}};
  EXPECT_EQ(expected, host.take());
  EXPECT_TRUE(host.logged("CALLMGR cmd: disc-request: ignored in idle state"));
  command(7);
  EXPECT_TRUE(host.logged("CALLMGR cmd: unknown command 7"));
}

// Report 0 ends the call and its cause is translated: 8 and 10 pass unchanged, while 15 and -1
// both become 11. Then the status comes before the melody, but on a connection the melody comes
// first. Report 6 is logged and sends nothing.
TEST_F(CallManagerTest, RvcpStatusTranslation) {
  struct Case {
    int32_t s;
    int32_t r;
    std::vector<Sent> sent;
  };
  const std::string uri = "rvcp:studio2@radio";
  const Case cases[] = {
      {1, 0, {{kAll, status(5, 1, 12, "")}}},
      {2, 0, {{kAll, status(5, 1, 12, "")}}},
      {3, 0, {{kHw, melody("A5E5")}, {kAll, status(11, 1, 16, uri)}}},
      {4, 0, {{kHw, melody("A5E5")}, {kAll, status(11, 1, 17, uri)}}},
      {5, 0, {{kAll, status(10, 1, 12, "")}}},
      {0, 8, {{kAll, status(12, 0, 8, "")}, {kHw, melody("c5a5")}}},
      {0, 10, {{kAll, status(12, 0, 10, "")}, {kHw, melody("c5a5")}}},
      {0, 15, {{kAll, status(12, 0, 11, "")}, {kHw, melody("c5a5")}}},
      {0, -1, {{kAll, status(12, 0, 11, "")}, {kHw, melody("c5a5")}}},
      {6, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    // Each case starts from a fresh outgoing call, because a state that was already reported would
    // not be sent again.
    make();
    dial(uri);
    host.take();
    rvcp(c.s, c.r);
    EXPECT_EQ(c.sent, host.take());
  }
  EXPECT_TRUE(host.logged("CALLMGR Don't know this RVCP call state: 6"));
  EXPECT_TRUE(host.logged("CALLMGR rcv: RVCP status 6 (Alert), cause 0 (Normal)"));
}

TEST_F(CallManagerTest, RvcpNoResendIdleReportsAndOtherProtocol) {
  dial("rvcp:a@g");
  rvcp(1);
  host.take();
  // The same report twice must not make the clients handle the same state twice, so only a log
  // line tells of the second.
  rvcp(1);
  EXPECT_TRUE(host.take().empty());
  EXPECT_TRUE(host.logged("CALLMGR xmt: no resend: Call proceeding"));

  make();
  // A connection report without a call plays the melody, but it does not create a call and no
  // status follows.
  rvcp(3);
  const std::vector<Sent> melodyOnly = {{kHw, melody("A5E5")}};
  EXPECT_EQ(melodyOnly, host.take());
  EXPECT_TRUE(host.logged("CALLMGR No call in progress => IGNORED!"));

  make();
  dial("sip:b@x");
  host.take();
  // An RVCP call that turns up during a SIP call is rejected, while the idle report further down
  // needs no answer, since there is nothing left to end.
  rvcp(1);
  const std::vector<Sent> reject = {{kTel, u32(78)}};
  EXPECT_EQ(reject, host.take());
  rvcp(0);
  EXPECT_TRUE(host.take().empty());
  EXPECT_TRUE(host.logged("CALLMGR SIP call in progress - ignored"));

  sip(99);
  EXPECT_TRUE(host.logged("CALLMGR rcv: SIP status 99 - cannot translate!"));
  make();
  dial("rvcp:a@g");
  host.take();
  // The reverse case: SIP activity during an RVCP call is answered by telling the SIP engine to
  // end its call.
  sip(6);
  const std::vector<Sent> end = {{kSip, u32(163) + u32(2)}};
  EXPECT_EQ(end, host.take());
  EXPECT_TRUE(host.logged("CALLMGR rcv: SIP status 6 - RVCP call pending!"));
}

// Several engine states share one client state: 3, 4 and 5 become 5, and 8, 9 and 10 become 10.
// Report 7 brings the address without a scheme, and bob@x is shown as sip:bob@x. Report 0 carries
// a code, a text and a cause; the text reaches the clients unchanged. Unlike with RVCP, the melody
// precedes the final status.
TEST_F(CallManagerTest, SipStatusTranslation) {
  struct Case {
    uint32_t s;
    std::string data;
    std::vector<Sent> sent;
  };
  const Case cases[] = {
      {0,
       u32(0) + text("Busy here") + u32(4),
       {{kHw, melody("c5a5")}, {kAll, status(12, 0, 4, "Busy here")}}},
      {2, "", {{kAll, status(8, 2, 12, "")}}},
      {3, "", {{kAll, status(5, 2, 12, "")}}},
      {4, "", {{kAll, status(5, 2, 12, "")}}},
      {5, "", {{kAll, status(5, 2, 12, "")}}},
      {6, "", {{kAll, status(6, 2, 12, "")}}},
      {7, u32(0) + text("bob@x"), {{kHw, melody("A5E5")}, {kAll, status(11, 2, 16, "sip:bob@x")}}},
      {8, "", {{kAll, status(10, 2, 12, "")}}},
      {9, "", {{kAll, status(10, 2, 12, "")}}},
      {10, "", {{kAll, status(10, 2, 12, "")}}},
      {11, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    make();
    dial("sip:bob@x");
    host.take();
    sip(c.s, c.data);
    EXPECT_EQ(c.sent, host.take());
  }
  make();
  dial("sip:bob@x");
  sip(6);
  host.take();
  sip(6);
  EXPECT_TRUE(host.take().empty());
  EXPECT_TRUE(host.logged("CALLMGR rcv: SIP status 6 - no resend: Call ringing out"));
}

// With autoanswer on, the accept request goes out first and the clients are told state 14;
// otherwise they see 13 and the user decides. In both cases the call counts as incoming.
TEST_F(CallManagerTest, RingsAndAutoanswer) {
  struct Case {
    uint32_t autoanswer;
    bool sipCall;
    std::vector<Sent> sent;
  };
  const Case cases[] = {
      {0, false, {{kAll, status(13, 1, 12, "rvcp:caller@radio")}}},
      {1, false, {{kTel, u32(77)}, {kAll, status(14, 1, 12, "rvcp:caller@radio")}}},
      {0, true, {{kAll, status(13, 2, 12, "sip:alice@y")}}},
      {1, true, {{kSip, u32(163) + u32(3)}, {kAll, status(14, 2, 12, "sip:alice@y")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.autoanswer * 2 + c.sipCall);
    make();
    // Set after the manager is built, so the setting has to be read when the ring arrives.
    setVar(QNNsysvar::AUTOANSWER, c.autoanswer);
    if (c.sipCall) {
      sip(1, u32(0) + text("sip:alice@y"));
    } else {
      ring("caller", "radio");
    }
    EXPECT_EQ(c.sent, host.take());
    EXPECT_TRUE(calls->incoming());
  }
  // A ring without group is an RVCPD caller by address; a second ring is ignored.
  setVar(QNNsysvar::AUTOANSWER, 0);
  make();
  // A group of one space marks a caller without a group. Its name is then ignored, and the address
  // and port from the tail form the URI.
  ring("box", " ", u32(0x0A000009) + std::string("\x28\x23", 2));
  std::vector<Sent> expected = {{kAll, status(13, 4, 12, "rvcpd:10.0.0.9:9000")}};
  EXPECT_EQ(expected, host.take());
  // A repeated ring during an incoming RVCPD call gets no answer at all, since a reject would end
  // the very call that is waiting. The ring during a SIP call below is rejected.
  ring("box", " ", u32(0x0A000009) + std::string("\x28\x23", 2));
  EXPECT_TRUE(host.take().empty());
  EXPECT_TRUE(host.logged("CALLMGR rcv: RVCP ring - ignored"));
  make();
  dial("sip:b@x");
  host.take();
  ring("caller", "radio");
  expected = {{kTel, u32(78)}};
  EXPECT_EQ(expected, host.take());
}

// In the log lines the first number is the count of redials made and the second the budget. The
// count stays at -1 until an outgoing call has connected, which is how calls that never connected,
// and incoming ones, are kept from being redialled.
TEST_F(CallManagerTest, RedialDecisions) {
  calls->setRedialCount(1);
  connectRvcp();
  // The file names the peer only while the call is connected. It is gone after the disconnect,
  // even though a redial is pending.
  EXPECT_EQ("rvcp:studio2@radio\n", file(CallManager::kTargetFile));
  rvcp(0, 9);
  EXPECT_TRUE(host.logged("CALLMGR Redial: Disc cause 9 0/3: REDIAL!"));
  EXPECT_FALSE(exists(CallManager::kTargetFile));
  host.take();
  // One tenth of a second before the 12 seconds are over nothing may be sent. The loop then
  // crosses the limit: 11.9 and 0.2 seconds in the first round, 11.8 and 0.2 in the later ones,
  // which is exactly 12.
  advance(11'900'000);
  EXPECT_TRUE(host.take().empty());
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    advance(200'000);
    // In a redial the request goes out before the status, the opposite of a dialled call.
    const std::vector<Sent> expected = {{kTel, u32(73) + text("studio2") + text("radio")},
                                        {kAll, status(4, 1, 12, "rvcp:studio2@radio")}};
    EXPECT_EQ(expected, host.take());
    EXPECT_TRUE(host.logged("CALLMGR: Redial " + std::to_string(n) + " to rvcp:studio2@radio"));
    rvcp(0, 5);
    host.take();
    advance(11'800'000);
  }
  EXPECT_TRUE(host.logged("CALLMGR Redial: Disc cause 5 3/3: no redial"));
  host.take();
  // The third failure has used up the budget, so even a much longer wait brings no further call.
  advance(20'000'000);
  EXPECT_TRUE(host.take().empty());

  struct Case {
    const char* what;
    bool connect;
    bool incoming;
    int32_t cause;
    int32_t peerSetting;
    const char* line;
  };
  const Case cases[] = {
      {"reason 8", true, false, 8, -1, "CALLMGR Redial: Disc cause 8 0/3: no redial"},
      {"never connected", false, false, 9, -1, "CALLMGR Redial: Disc cause 9 -1/3: no redial"},
      {"incoming", true, true, 9, -1, "CALLMGR Redial: Disc cause 9 -1/3: no redial"},
      {"peer setting 0", true, false, 9, 0, "CALLMGR Redial: Disc cause 9 0/0: no redial"},
      {"peer setting 2", true, false, 9, 2, "CALLMGR Redial: Disc cause 9 0/10: REDIAL!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The phonebook belongs to the host and outlives make(), so an entry from an earlier case has
    // to be removed here.
    host.book = BuddyList();
    if (c.peerSetting >= 0) {
      Buddy b;
      b.parseUri("rvcp:studio2@radio");
      // The peer's own setting takes precedence over the general one: 0 forbids the redial and 2
      // raises the budget from 3 to 10.
      b.redial = c.peerSetting;
      host.book.add(b);
    }
    make();
    calls->setRedialCount(1);
    // Two cases expect the very same line, so the second would pass on the line of the first if
    // the log were kept.
    host.lines.clear();
    if (c.incoming) {
      ring("studio2", "radio");
    } else {
      dial("rvcp:studio2@radio");
    }
    if (c.connect) rvcp(3);
    rvcp(0, c.cause);
    EXPECT_TRUE(host.logged(c.line));
  }
}

// Two units whose redials call each other at the same moment both end busy (cause 4):
// the next redial then waits longer by a nibble of the unit's own address, so two units
// whose addresses differ apart within two attempts. Other causes keep the 12 s.
TEST_F(CallManagerTest, RedialAfterABusyWaitsLongerByTheOwnAddress) {
  struct Case {
    uint32_t address;
    int32_t cause;
    int64_t first, second;  // the extra wait after redial 1 and after redial 2 failed
  } cases[] = {
      {0x0A630001, 4, 300'000, 0},       {0x0A630002, 4, 600'000, 0},
      {0x0A630021, 4, 300'000, 600'000}, {0x0A6300F0, 4, 0, 4'500'000},
      {0x0A630001, 5, 0, 0},             {0x0A630002, 8, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.address << std::dec << " cause " << c.cause);
    make();
    calls->setRedialCount(1);
    calls->setOwnAddress(c.address);
    connectRvcp();
    rvcp(0, 9);
    // Reaches the deadline exactly and so starts redial 1, whose failure is the first one
    // measured.
    advance(CallManager::kRedialDelayUs);
    ASSERT_EQ(1, calls->redialAttempts());
    for (int64_t extra : {c.first, c.second}) {
      const int64_t failed = now;
      rvcp(0, c.cause);
      EXPECT_EQ(failed + CallManager::kRedialDelayUs + extra, calls->redialTimer().deadline());
      EXPECT_EQ(extra > 0, host.logged("CALLMGR Redial after busy: " +
                                       std::to_string(extra / 1000) + " ms later"));
      // Cleared so that a line from redial 1 cannot answer the check after redial 2, where the
      // extra wait may be 0 and no such line may appear.
      host.lines.clear();
      advance(CallManager::kRedialDelayUs + extra);
    }
    // One redial before the loop and one in each of its two rounds.
    EXPECT_EQ(3, calls->redialAttempts());
  }
}

// The five settings of the peer go out together between the status and the call request, so they
// are in force before the engine starts the call. A client never sees a half-changed set, because
// apply and restore are one message each.
TEST_F(CallManagerTest, CodecOverrideAndRestoreAreOneMessageEach) {
  Buddy b;
  b.parseUri("rvcp:studio2@radio");
  b.codecMode = 3;
  b.minBitrate = 64;
  b.maxBitrate = 128;
  b.minDecoderBuffer = 100;
  b.maxDecoderBuffer = 400;
  host.book.add(b);
  const int32_t ids[] = {QNNsysvar::sENCMODE, QNNsysvar::sMINBR, QNNsysvar::sMAXBR,
                         QNNsysvar::sMINDECBUF, QNNsysvar::sMAXDECBUF};
  // All five differ from the peer's values and from each other, so a value that is not restored or
  // lands under the wrong id is noticed.
  const uint32_t before[] = {7, 32, 256, 60, 600};
  for (int i = 0; i < 5; ++i) setVar(ids[i], before[i]);
  host.take();
  dial("rvcp:studio2@radio");
  const std::string applied =
      u32(15) + item(56, 3) + item(57, 64) + item(58, 128) + item(66, 100) + item(68, 400);
  std::vector<Sent> expected = {{kAll, status(4, 1, 12, "rvcp:studio2@radio")},
                                {kAll, applied},
                                {kTel, u32(73) + text("studio2") + text("radio")}};
  EXPECT_EQ(expected, host.take());
  EXPECT_TRUE(host.logged("CALLMGR: Buddy-specific codec mode set: 3 bir=64/128 buf=100/400"));
  rvcp(3);
  host.take();
  // The end of the call restores the old values, sent after the final status and before the
  // melody.
  rvcp(0, 0);
  const std::string restored =
      u32(15) + item(56, 7) + item(57, 32) + item(58, 256) + item(66, 60) + item(68, 600);
  expected = {{kAll, status(12, 0, 0, "")}, {kAll, restored}, {kHw, melody("c5a5")}};
  EXPECT_EQ(expected, host.take());
  EXPECT_TRUE(host.logged("CALLMGR Codec mode restored to 7"));
  EXPECT_FALSE(calls->codecSaved());
  // A SIP peer's own settings are not applied.
  Buddy s;
  s.parseUri("sip:x@y");
  s.codecMode = 2;
  host.book.add(s);
  dial("sip:x@y");
  // Only the status and the call request: a third message would be the codec settings.
  EXPECT_EQ(2u, host.take().size());
}

// A line feed alone counts as 0 seconds and starts a timer that is due at once, whereas an empty
// file starts none. Text after the number makes the content invalid, and a missing line feed at
// the end does no harm.
TEST_F(CallManagerTest, AutodisconnectFileCases) {
  struct Case {
    const char* content;
    int64_t seconds;  // -1: no timer
  };
  const Case cases[] = {{"3600\n", 3600}, {"", -1}, {"\n", 0}, {"10 minutes\n", -1}, {"90", 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    root.writeFile(CallManager::kAutodiscFile, c.content);
    make();
    connectRvcp();
    if (c.seconds < 0) {
      EXPECT_EQ(0, calls->autodiscTimer().deadline());
    } else {
      // The clock has not moved since the connection, so the 0 second timer is set but has not run
      // yet and can be inspected.
      EXPECT_EQ(calls->connectTime() + c.seconds * 1'000'000, calls->autodiscTimer().deadline());
      EXPECT_TRUE(
          host.logged("CALLMGR autodisc timer started: " + std::to_string(c.seconds) + " sec"));
    }
    command(3);
    // The disconnect command alone is not the end of the call; the check below expects the timer
    // to be stopped once the engine reports idle.
    rvcp(0);
    EXPECT_EQ(0, calls->autodiscTimer().deadline()) << "stopped by the idle report";
  }
}

// An attempt to dial, even a refused one, shows that somebody is at the unit, and the full hour
// begins again. After 1000 seconds the old deadline would be 2600 seconds away; nothing happening
// for 3599 shows that it was replaced, and the last second reaches the new one exactly.
TEST_F(CallManagerTest, AutodisconnectEndsTheCallAndARefusedCallRestartsIt) {
  root.writeFile(CallManager::kAutodiscFile, "3600\n");
  connectRvcp();
  advance(1'000'000'000);
  dial("sip:b@x");
  EXPECT_EQ(now + 3'600'000'000, calls->autodiscTimer().deadline());
  host.take();
  advance(3'599'000'000);
  EXPECT_TRUE(host.take().empty());
  advance(1'000'000);
  const std::vector<Sent> expected = {{kTel, u32(74)}, {kAll, status(9, 1, 0, "")}};
  EXPECT_EQ(expected, host.take());
  EXPECT_TRUE(host.logged("CALLMGR  autodisconnect"));
}

// The conditions arrive in rising order, and a saved call waits for the one it depends on: RVCP
// for 2, SIP for 1. SIP without a server and RVCPD depend on no registration and start at 0.
TEST_F(CallManagerTest, StartupRedialPerProtocolAndCondition) {
  struct Case {
    const char* file;
    const char* sipServer;
    int firstMatching;  // the lowest condition that starts it
  };
  const Case cases[] = {
      {"rvcp:studio2@radio\n", "", 2},
      {"sip:bob@x\n", "proxy.example", 1},
      {"sip:bob@x\n", "", 0},
      {"rvcpd:10.0.0.7\n", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    root.writeFile(CallManager::kTargetFile, c.file);
    setText(QNNsysvar::SIPSERVER, c.sipServer);
    make();
    // Too early, as the budget is still unknown. The call is logged and must not count, which
    // startupDone() confirms below even for the cases that start at condition 0.
    calls->notifyStartup(0);
    EXPECT_TRUE(host.logged("CALLMGR: ERROR - notifyStartup() before setRedialCount()"));
    calls->setRedialCount(2);
    for (int cond = 0; cond < c.firstMatching; ++cond) calls->notifyStartup(cond);
    EXPECT_FALSE(calls->startupDone());
    host.take();
    calls->notifyStartup(c.firstMatching);
    EXPECT_TRUE(calls->startupDone());
    // The saved call is not made directly but through the redial timer, set to one second. It
    // therefore counts as redial 1 afterwards.
    EXPECT_EQ(now + 1'000'000, calls->redialTimer().deadline());
    advance(1'000'000);
    const std::vector<Sent> sent = host.take();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(4u, calls->state());
    EXPECT_EQ(1, calls->redialAttempts());
    command(3);
    // Both engines report idle, so the round ends whichever protocol the case used.
    rvcp(0);
    sip(0, u32(0) + text("") + u32(0));
  }
  EXPECT_TRUE(host.logged("CALLMGR startup: TAVIX registered: Checking..."));
  EXPECT_TRUE(host.logged("CALLMGR: Startup redial to (rvcp:studio2@radio)"));

  root.writeFile(CallManager::kTargetFile, "rvcp:studio2@radio\n");
  make();
  calls->setRedialCount(0);
  // Condition 1 would be too low for an RVCP target, but with redialling disabled there is nothing
  // to wait for and the start-up is finished at once.
  calls->notifyStartup(1);
  EXPECT_TRUE(host.logged("CALLMGR startup: SIP registered: Redialling disabled"));
  EXPECT_TRUE(calls->startupDone());

  // Push targets are called at once, every one of them.
  root.writeFile(CallManager::kTargetFile, "rtp:10.0.0.2\nrtp:10.0.0.1\n");
  make();
  calls->setRedialCount(1);
  host.take();
  calls->notifyStartup(2);
  const std::vector<Sent> sent = host.take();
  // Two messages for each target, without the clock moving. They go out in sorted order, while the
  // file keeps the order it was written in.
  ASSERT_EQ(4u, sent.size());
  EXPECT_EQ(status(4, 3, 12, "rtp:10.0.0.1"), sent[0].bytes);
  EXPECT_EQ(status(4, 3, 12, "rtp:10.0.0.2"), sent[2].bytes);
  EXPECT_EQ("rtp:10.0.0.2\nrtp:10.0.0.1\n", file(CallManager::kTargetFile))
      << "known targets: not rewritten";
}

TEST_F(CallManagerTest, PushStopAndPanicDial) {
  // Without a push call the report must change nothing.
  calls->onPushStop();
  EXPECT_TRUE(host.logged("CALLMGR rcv: pushstop ignored!"));
  dial("rtp:10.0.0.1");
  host.take();
  // The end of a push is reported as idle with kind 0 and the text PushEnd. No melody is played,
  // and the target file goes, so the next start does not call the targets again.
  calls->onPushStop();
  const std::vector<Sent> ended = {{kAll, status(12, 0, 12, "PushEnd")}};
  EXPECT_EQ(ended, host.take());
  EXPECT_FALSE(exists(CallManager::kTargetFile));

  // Bit 0 means hang up and is passed on although no call is running. Another bit dials the
  // phonebook entry whose panic number equals it, and without such an entry the event is only
  // logged.
  calls->onPanicDial(*message(114, u32(0)));
  const std::vector<Sent> disc = {{kTel, u32(74)}};
  EXPECT_EQ(disc, host.take());
  EXPECT_TRUE(host.logged("Panic dial disconnect executed."));
  calls->onPanicDial(*message(114, u32(3)));
  EXPECT_TRUE(host.logged("Panic dial, bit 3: no buddy!"));
  Buddy b;
  b.parseUri("rvcp:studio2@radio");
  b.panic = 3;
  host.book.add(b);
  calls->onPanicDial(*message(114, u32(3)));
  EXPECT_TRUE(host.logged("Execute panic dial, bit 3"));
  EXPECT_EQ(2u, host.take().size());
  EXPECT_EQ(1u, calls->kind());
}

TEST_F(CallManagerTest, StatusForANewClient) {
  dial("sip:bob@x");
  QNTudpcommMsg msg(QNTudpcommHeader::kSize, 100);
  // State and kind come from the call in progress, while cause and text are the caller's. The URI
  // is not added, so an empty text stays empty.
  calls->buildStatus(msg, 12, "");
  EXPECT_EQ(status(4, 2, 12, ""), StubHost::payload(msg));
}

}  // namespace
