// The timeout step of a call state: what each waiting state sends again, how often and
// with which wait, and the give-up sequence when the repeats or the time run out.
#include "app/telephony/directory/CIpServComm_StatusClient.h"
#include "app/telephony/handler/HandlerEvents.h"
#include "tests/app/telephony/CallStateFixture.h"
#include "tests/app/telephony/HandlerTestReader.h"

namespace calltest {
namespace {

constexpr int32_t kHalf = 500'000;

class CallTimeout : public CallStateFixture {
 protected:
  // Runs one timeout step and returns what it sent.
  std::vector<SentDatagram> step() {
    host.clearRecords();
    call->onTimeout(host);
    return host.datagrams;
  }
  // Runs n steps that must each send the given datagrams and arm the given wait
  // (unchanged: the wait the state ran out with).
  void repeats(int n, const std::vector<std::pair<uint16_t, uint16_t>>& typeAndPort, uint32_t ssrc,
               int32_t wait, uint32_t stayIn) {
    for (int i = 1; i <= n; ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      const std::vector<SentDatagram> sent = step();
      ASSERT_EQ(typeAndPort.size(), sent.size());
      for (size_t k = 0; k < sent.size(); ++k) {
        EXPECT_EQ(typeAndPort[k].first, sent[k].type());
        EXPECT_EQ(typeAndPort[k].second, sent[k].port);
        EXPECT_EQ(ssrc, sent[k].ssrc());
        EXPECT_EQ(kPeerIp, sent[k].ip);
      }
      EXPECT_EQ(stayIn, call->state);
      EXPECT_EQ(wait, call->timeout);
      EXPECT_EQ(static_cast<uint32_t>(i), call->peer.repeatCount);
    }
  }
  // The call in state s, waiting (its wait ran out: the handler runs the step).
  void waiting(uint32_t s) {
    callIn(s);
    call->setTimeout(kSecond);
  }
  void expectIdle() {
    EXPECT_EQ(CC_IDLE, call->state);
    EXPECT_EQ(0, call->peer.valid);
    EXPECT_EQ(-1, call->timeout);
  }
};

TEST_F(CallTimeout, StepRunsOnlyForAStateThatWaits) {
  callIn(CC_PREP_CALL_CSD);
  call->peer.timeout = -1;
  call->timeout = 0;
  EXPECT_TRUE(step().empty());
  EXPECT_EQ(0u, call->peer.repeatCount);

  callIn(CC_IDLE);
  call->peer.valid = 0;
  EXPECT_TRUE(step().empty());
  EXPECT_TRUE(host.notifications.empty());

  // Without a taken peer a waiting state still repeats.
  callIn(CC_PREP_CALL_CSD);
  call->peer.valid = 0;
  call->setTimeout(kSecond);
  EXPECT_EQ(1u, step().size());
}

TEST_F(CallTimeout, ConnectedAndPushStatesHaveNoStep) {
  for (uint32_t s : {CC_ACCEPT, CC_PUSH}) {
    waiting(s);
    call->setTimeout(kSecond);
    EXPECT_TRUE(step().empty());
    EXPECT_EQ(s, call->state);
    EXPECT_TRUE(host.notifications.empty());
  }
}

TEST_F(CallTimeout, PrepCallCsdQueriesNineTimesThenHandsTheCallToTheServer) {
  waiting(CC_PREP_CALL_CSD);
  call->setTimeout(kSecond);
  repeats(9, {{rvcp::kQuery, kPeerPort}}, kOwnSsrc, kSecond, CC_PREP_CALL_CSD);
  step();
  EXPECT_TRUE(host.datagrams.empty());
  expectIdle();
  // The query failed (9), then the give-up says the call goes to the server (17).
  EXPECT_EQ((std::vector<int64_t>{kConnTimeoutPeer, kConnTimeoutPeerToServer}), host.statuses());
  EXPECT_EQ(0, call->serverFallback);
}

TEST_F(CallTimeout, ContactCsdSendsNinePairsThenRetriesThroughTheServer) {
  waiting(CC_CONTACT_CSD);
  call->setTimeout(kSecond);
  call->timeout = 400'000;  // what was left when it ran out
  repeats(9, {{rvcp::kContactRequest, kPeerPort}, {rvcp::kContactRequest, kPeerLocalPort}},
          kOwnSsrc, 400'000, CC_CONTACT_CSD);
  step();
  expectIdle();
  EXPECT_EQ((std::vector<int64_t>{kConnTimeoutPeer, kConnTimeoutPeerToServer}), host.statuses());
}

TEST_F(CallTimeout, ContactRsdAcceptsNineTimesThenFails) {
  waiting(CC_CONTACT_RSD);
  call->setTimeout(kSecond);
  repeats(9, {{rvcp::kContactAccept, kPeerPort}, {rvcp::kContactAccept, kPeerLocalPort}}, kPeerSsrc,
          kSecond, CC_CONTACT_RSD);
  step();
  expectIdle();
  EXPECT_EQ((std::vector<int64_t>{kConnTimeoutPeer, kConnTimeoutPeer}), host.statuses());

  // The same port twice is sent once.
  waiting(CC_CONTACT_RSD);
  call->currentClient.localPort = kPeerPort;
  EXPECT_EQ(1u, step().size());
}

TEST_F(CallTimeout, ExpectUserCsdCallsTwentyNineTimesThenFails) {
  waiting(CC_EXPECT_USER_CSD);
  call->serverFallback = 1;
  repeats(29, {{rvcp::kCall, kPeerPort}}, kOwnSsrc, kSecond, CC_EXPECT_USER_CSD);
  step();
  expectIdle();
  EXPECT_TRUE(host.datagrams.empty());
  // The set-up failure (9) and the give-up of a direct call (9), never "to server".
  EXPECT_EQ((std::vector<int64_t>{kConnTimeoutPeer, kConnTimeoutPeer}), host.statuses());
  EXPECT_EQ(0, call->serverFallback);
}

TEST_F(CallTimeout, ExpectUserCsdStopsWhenTwentyNineSecondsHavePassed) {
  waiting(CC_EXPECT_USER_CSD);
  clock.advance(29);
  EXPECT_EQ(1u, step().size());
  clock.advance(1);
  EXPECT_TRUE(step().empty());
  expectIdle();
  EXPECT_EQ((std::vector<int64_t>{kConnTimeoutPeer, kConnTimeoutPeer}), host.statuses());
}

TEST_F(CallTimeout, ExpectUserRsdAlertsTwentyNineTimesThenGivesUp) {
  waiting(CC_EXPECT_USER_RSD);
  repeats(29, {{rvcp::kAlerting, kPeerPort}}, kPeerSsrc, kSecond, CC_EXPECT_USER_RSD);
  step();
  expectIdle();
  EXPECT_EQ(std::vector<int64_t>{kConnTimeoutPeer}, host.statuses());

  waiting(CC_EXPECT_USER_RSD);
  clock.advance(30);
  EXPECT_TRUE(step().empty());
  expectIdle();
}

TEST_F(CallTimeout, PrepCallRsdReadiesNineTimesThenFails) {
  waiting(CC_PREP_CALL_RSD);
  repeats(9, {{rvcp::kReady, kPeerPort}}, kPeerSsrc, kSecond, CC_PREP_CALL_RSD);
  step();
  expectIdle();
  EXPECT_EQ((std::vector<int64_t>{kConnTimeoutPeer, kConnTimeoutPeer}), host.statuses());
}

TEST_F(CallTimeout, ServerCallStatesRepeatThroughTheServerThenFail) {
  struct Case {
    uint32_t state;
    uint16_t type;
    int repeats;
    bool serverTimeout;  // the give-up also reports the server's timeout (17, status 8)
  } cases[] = {
      {CC_SRV_PREP_CALL_CSD, rvcp::kFwdQuery, 9, true},
      {CC_SRV_PREP_CALL_RSD, rvcp::kFwdReady, 9, true},
      {CC_SRV_EXPECT_USER_CSD, rvcp::kFwdCall, 29, true},
      {CC_SRV_EXPECT_USER_RSD, rvcp::kFwdAlerting, 29, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    waiting(c.state);
    call->peer.connectionType = CIpClientData::kConnectionViaServer;
    for (int i = 1; i <= c.repeats; ++i) {
      SCOPED_TRACE(i);
      const std::vector<SentDatagram> sent = step();
      ASSERT_EQ(1u, sent.size());
      EXPECT_EQ(c.type, sent[0].type());
      EXPECT_FALSE(sent[0].fromPort);
      EXPECT_EQ(kSecond, call->timeout);
      EXPECT_EQ(c.state, call->state);
    }
    step();
    EXPECT_TRUE(host.datagrams.empty());
    expectIdle();
    // Set-up failed (9), the give-up of a call through the server (7).
    std::vector<int64_t> statuses{kConnTimeoutPeer, kConnTimeoutDisc};
    if (c.serverTimeout) statuses.push_back(kConnTimeoutServer);
    EXPECT_EQ(statuses, host.statuses());
    EXPECT_EQ(c.serverTimeout, host.find(17) != nullptr);
  }
}

TEST_F(CallTimeout, WaitRtpRepeatsTwentyTimesThenStopsTheAudio) {
  struct Case {
    uint32_t state;
    uint16_t type;
    uint32_t ssrc;
  } cases[] = {{CC_WAIT_RTP_CSD, rvcp::kCall, kOwnSsrc},
               {CC_WAIT_RTP_RSD, rvcp::kAccept, kPeerSsrc}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    waiting(c.state);
    repeats(20, {{c.type, kPeerPort}}, c.ssrc, kSecond, c.state);
    step();
    EXPECT_TRUE(host.datagrams.empty());
    expectIdle();
    EXPECT_EQ(std::vector<int32_t>{6}, host.notificationNumbers());
    EXPECT_EQ(kPeerIp, host.find(6)->ip);
    EXPECT_EQ(kPeerPort, host.find(6)->port);
    EXPECT_EQ((std::vector<int64_t>{kConnTimeoutPeer, kConnTimeoutPeer}), host.statuses());
  }
}

TEST_F(CallTimeout, ByeSentRepeatsByeEveryHalfSecondNineTimes) {
  waiting(CC_ACCEPT);
  ASSERT_EQ(1, call->onUserBye(host));
  ASSERT_EQ(kHalf, call->timeout);
  repeats(9, {{rvcp::kBye, kPeerPort}}, kPeerSsrc, kHalf, CC_BYE);
  step();
  EXPECT_TRUE(host.datagrams.empty());
  expectIdle();
  // The failed end (9), the give-up (9) and the missing answer (7).
  EXPECT_EQ((std::vector<int64_t>{kConnTimeoutPeer, kConnTimeoutPeer, kConnTimeoutDisc}),
            host.statuses());
}

TEST_F(CallTimeout, SrvWaitRtpWithoutRelayContactsThePeerDirectly) {
  waiting(CC_SRV_WAIT_RTP_CSD);
  repeats(20, {{rvcp::kContactRequest, kPeerPort}, {rvcp::kContactRequest, kPeerLocalPort}},
          kOwnSsrc, kSecond, CC_SRV_WAIT_RTP_CSD);
  step();
  expectIdle();
  EXPECT_EQ(std::vector<int32_t>{6}, host.notificationNumbers());

  waiting(CC_SRV_WAIT_RTP_RSD);
  call->peer.recentPort = 40000;
  repeats(1, {{rvcp::kContactAccept, 40000}, {rvcp::kContactAccept, kPeerLocalPort}}, kPeerSsrc,
          kSecond, CC_SRV_WAIT_RTP_RSD);
  call->peer.recentPort = 0;
  const std::vector<SentDatagram> sent = step();
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(kPeerPort, sent[0].port);
}

TEST_F(CallTimeout, FwdRequestRsdWaitsNineStepsSilentlyThenGivesUp) {
  waiting(CC_FWD_REQUEST_RSD);
  call->timeout = 300'000;
  for (int i = 0; i < 9; ++i) {
    EXPECT_TRUE(step().empty());
    EXPECT_EQ(CC_FWD_REQUEST_RSD, call->state);
    EXPECT_EQ(300'000, call->timeout);
  }
  step();
  expectIdle();
  EXPECT_EQ(std::vector<int64_t>{kConnTimeoutPeer}, host.statuses());
}

TEST_F(CallTimeout, IdleOrSuspendedWithATakenPeerGivesUp) {
  for (uint32_t s : {CC_IDLE, CC_SUSPEND}) {
    SCOPED_TRACE(s);
    waiting(s);
    call->setTimeout(kSecond);
    EXPECT_TRUE(step().empty());
    expectIdle();
    EXPECT_EQ(std::vector<int64_t>{kConnTimeoutPeer}, host.statuses());
  }
  // A call handed to the server reports that instead.
  waiting(CC_SUSPEND);
  call->serverFallback = 1;
  step();
  EXPECT_EQ(std::vector<int64_t>{kConnTimeoutPeerToServer}, host.statuses());
}

TEST_F(CallTimeout, NumbersAboveTheLastStateGiveUp) {
  for (uint32_t s : {26u, 40u}) {
    SCOPED_TRACE(s);
    waiting(s);
    EXPECT_TRUE(step().empty());
    expectIdle();
    EXPECT_EQ(std::vector<int64_t>{kConnTimeoutPeer}, host.statuses());
  }
}

TEST_F(CallTimeout, CallLogStateWritesItsRecordOnEveryStep) {
  waiting(CC_ACCEPT_CL);
  call->callLog.logCode = 7;
  call->callLog.logLength = 4;
  std::memcpy(call->callLog.logRecord, "abcd", 4);
  call->callLog.logFrequency = 250;  // the server's pace, in milliseconds
  for (int i = 0; i < 3; ++i) {
    const std::vector<SentDatagram> sent = step();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(rvcp::kWriteCallLog, sent[0].type());
    EXPECT_EQ(7u, sent[0].u32(rvcp::kTagLC));
    EXPECT_EQ("abcd", sent[0].field(rvcp::kTagLM));
    EXPECT_EQ(CC_ACCEPT_CL, call->state);
    EXPECT_EQ(250'000, call->timeout);
  }
  // Nothing pending: nothing is sent and the wait goes off.
  call->callLog.logLength = 0;
  EXPECT_TRUE(step().empty());
  EXPECT_EQ(-1, call->timeout);
  EXPECT_EQ(CC_ACCEPT_CL, call->state);
  EXPECT_TRUE(host.statuses().empty());
}

TEST_F(CallTimeout, FwdRequestCsdContactsThePeerAndTheServerNineTimesThenRetries) {
  waiting(CC_FWD_REQUEST_CSD);
  call->timeout = 700'000;
  for (uint32_t i = 1; i <= 9; ++i) {
    SCOPED_TRACE(i);
    const std::vector<SentDatagram> sent = step();
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ(rvcp::kContactRequest, sent[0].type());
    EXPECT_EQ(kPeerPort, sent[0].port);
    EXPECT_EQ(kOwnSsrc, sent[0].ssrc());
    EXPECT_EQ(kPeerRq, sent[0].u32(rvcp::kTagRQ));
    EXPECT_EQ(rvcp::kContactRequest, sent[1].type());
    EXPECT_EQ(kPeerLocalPort, sent[1].port);
    EXPECT_EQ(kPeerIp, sent[1].ip);
    EXPECT_EQ(rvcp::kFwdContactRequest, sent[2].type());
    EXPECT_EQ(kPeerRq, sent[2].u32(rvcp::kTagRQ));
    EXPECT_EQ(CC_FWD_REQUEST_CSD, call->state);
    EXPECT_EQ(700'000, call->timeout);
    EXPECT_EQ(i, call->peer.repeatCount);
  }
  EXPECT_TRUE(step().empty());
  expectIdle();
  EXPECT_EQ((std::vector<int64_t>{kConnTimeoutPeer, kConnTimeoutPeerToServer}), host.statuses());
}

// One step of a relay state by its relay mode: what it sends again and its next wait,
// or how it ends the call.
TEST_F(CallTimeout, RelayStatesStepByTheirRelayMode) {
  constexpr int32_t kRanOut = 300'000;
  constexpr int32_t kOneAndAHalf = 1'500'000;
  struct Case {
    uint32_t state;
    uint32_t relayMode;
    uint16_t sent;  // 0: nothing
    int32_t wait;
    bool ends;
    std::vector<int64_t> statuses;
  } cases[] = {
      {CC_RELAY_CSD, 1, rvcp::kRelayRequest, kSecond, false, {}},
      {CC_RELAY_CSD, 3, rvcp::kRelayCancel, kSecond, false, {}},
      {CC_RELAY_CSD, 2, 0, kSecond, false, {}},
      {CC_RELAY_CSD, 0, 0, kSecond, false, {}},
      // Reset: timeout of the peer, the give-up of a call with no client left, the
      // server's timeout and the relay's failure.
      {CC_RELAY_CSD,
       4,
       0,
       kSecond,
       true,
       {kConnTimeoutPeer, kConnTimeoutDisc, kConnTimeoutServer, kConnRelayFailed}},
      {CC_RELAY_RSD, 0, 0, kSecond, true, {kConnTimeoutPeer, kConnTimeoutDisc, kConnTimeoutServer}},
      {CC_RELAY_RSD, 1, rvcp::kRelayRequestOk, kSecond, false, {}},
      {CC_RELAY_RSD, 3, rvcp::kRelayCancel, kOneAndAHalf, false, {}},
      {CC_RELAY_RSD, 2, 0, kRanOut, false, {}},
      {CC_RELAY_RSD,
       4,
       0,
       kOneAndAHalf,
       true,
       {kConnTimeoutPeer, kConnTimeoutDisc, kConnTimeoutServer, kConnRelayFailed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + " mode " + std::to_string(c.relayMode));
    waiting(c.state);
    call->peer.relayMode = c.relayMode;
    call->timeout = kRanOut;
    const std::vector<SentDatagram> sent = step();
    if (c.sent == 0) {
      EXPECT_TRUE(sent.empty());
    } else {
      ASSERT_EQ(1u, sent.size());
      EXPECT_EQ(c.sent, sent[0].type());
    }
    EXPECT_EQ(c.wait, call->timeout);
    EXPECT_EQ(c.statuses, host.statuses());
    EXPECT_EQ(c.ends, host.find(17) != nullptr);
    if (c.ends) {
      EXPECT_EQ(CC_IDLE, call->state);
      EXPECT_EQ(0, call->peer.valid);
      EXPECT_EQ(0u, call->currentClient.publicIp);
      EXPECT_EQ(0u, call->currentClient.ssrc);
    } else {
      EXPECT_EQ(c.state, call->state);
      EXPECT_EQ(1u, call->peer.repeatCount);
    }
  }
}

TEST_F(CallTimeout, RelayStatesGiveUpThroughTheServerAfterNineRepeats) {
  for (uint32_t s : {CC_RELAY_CSD, CC_RELAY_RSD}) {
    SCOPED_TRACE(s);
    waiting(s);
    call->peer.relayMode = 1;
    for (int i = 0; i < 9; ++i) ASSERT_EQ(1u, step().size());
    EXPECT_TRUE(step().empty());
    EXPECT_EQ(CC_IDLE, call->state);
    EXPECT_EQ(0u, call->currentClient.publicIp);
    EXPECT_EQ((std::vector<int64_t>{kConnTimeoutPeer, kConnTimeoutDisc, kConnTimeoutServer}),
              host.statuses());
    EXPECT_NE(nullptr, host.find(17));
  }
}

TEST_F(CallTimeout, PunchStepsSendToTheNextPortPair) {
  struct Case {
    uint32_t state;
    uint16_t type;
    bool local;  // the public pair is used up: the local pair
    uint32_t searchMode;
    uint32_t ip;
    uint16_t first, second;  // after the port search
  } cases[] = {
      {CC_PUNCH_CSD, rvcp::kContactRequest, false, 0, kPeerIp, 1001, 2001},
      {CC_PUNCH_RSD, rvcp::kContactAccept, false, 1, kPeerIp, 999, 1999},
      {CC_PUNCH_CSD, rvcp::kContactRequest, true, 1, kPeerLocalIp, 2999, 3999},
      {CC_PUNCH_RSD, rvcp::kContactAccept, true, 0, kPeerLocalIp, 3001, 4001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + (c.local ? " local" : " public"));
    waiting(c.state);
    call->peer.searchMode = c.searchMode;
    call->peer.punchPorts[0] = 1000;
    call->peer.punchPorts[1] = 2000;
    call->peer.localPunchPorts[0] = 3000;
    call->peer.localPunchPorts[1] = 4000;
    call->peer.punchTries = c.local ? 0 : 3;
    call->peer.localPunchTries = 3;
    call->callLog.punchLocal = 1;
    const std::vector<SentDatagram> sent = step();
    ASSERT_EQ(2u, sent.size());
    for (const SentDatagram& d : sent) {
      EXPECT_EQ(c.type, d.type());
      EXPECT_EQ(c.ip, d.ip);
      EXPECT_EQ(kPeerSsrc, d.ssrc());
      EXPECT_EQ(kPeerRq, d.u32(rvcp::kTagRQ));
    }
    EXPECT_EQ(c.first, sent[0].port);
    EXPECT_EQ(c.second, sent[1].port);
    EXPECT_EQ(c.local ? 0 : 2, call->peer.punchTries);
    EXPECT_EQ(c.local ? 2 : 3, call->peer.localPunchTries);
    EXPECT_EQ(50'000, call->timeout);
    EXPECT_EQ(c.state, call->state);
  }
}

// The same give-ups driven as the process drives them: the handler's next wait, then its
// timeout processing when that wait ran out, with the seconds counter moved by hand.
// A host whose engine is started and enabled, its records cleared.
void startHost(RecordingCallHost& host) {
  host.init();
  host.Event(HdlrEvent::kEnable, nullptr, 0);  // enabled
  host.clearRecords();
}

// A direct call to the peer by address (event 56).
void callPeer(RecordingCallHost& host) {
  uint8_t data[6];
  std::memcpy(data, &kPeerIp, 4);
  std::memcpy(data + 4, &kPeerPort, 2);
  host.Event(HdlrEvent::kConnectDirect, data, sizeof data);
}

class HandlerDrivenTimeout : public testing::Test {
 protected:
  void SetUp() override { startHost(host); }
  void callPeer() { calltest::callPeer(host); }
  // One select round: the wait it gets, then the time it waits passes (whole seconds on
  // the counter) and the timeout processing runs.
  int32_t round() {
    const int32_t wait = host.nextWait();
    if (wait >= kSecond) clock.advance(wait / kSecond);
    host.timeout();
    return wait;
  }
  size_t count(uint16_t type) const {
    size_t n = 0;
    for (const SentDatagram& d : host.datagrams) n += d.type() == type ? 1 : 0;
    return n;
  }
  // A direct call taken as connected, then hung up by the user (event 58).
  void hangUpConnectedCall(CIpTelephonyState** call) {
    callPeer();
    *call = host.currentState();
    ASSERT_NE(nullptr, *call);
    (*call)->state = CC_ACCEPT;
    (*call)->peer.callState = CC_ACCEPT;
    host.Event(HdlrEvent::kDisconnect, nullptr, 0);
  }

  qntest::ManualClock clock;
  RecordingCallHost host;
};

TEST_F(HandlerDrivenTimeout, ASilentPeerIsQueriedOnceASecondThenHandedToTheServer) {
  callPeer();
  ASSERT_EQ(1u, count(rvcp::kQuery));
  for (size_t i = 2; i <= 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kSecond, round());
    EXPECT_EQ(i, count(rvcp::kQuery));
  }
  host.clearRecords();
  EXPECT_EQ(kSecond, round());
  EXPECT_TRUE(host.datagrams.empty());
  const std::vector<int64_t> statuses = host.statuses();
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(kConnTimeoutPeerToServer, statuses.back());
  EXPECT_EQ(CC_IDLE, host.currentState()->state);
}

TEST_F(HandlerDrivenTimeout, AnUnansweredByeIsSentAgainEveryHalfSecond) {
  // A registered unit: its status client next wakes for the status exchange.
  fieldsOf(host).statusClients()[0]->wait = 15 * kSecond;
  CIpTelephonyState* call = nullptr;
  ASSERT_NO_FATAL_FAILURE(hangUpConnectedCall(&call));
  ASSERT_EQ(CC_BYE, call->state);
  ASSERT_EQ(1u, count(rvcp::kBye));
  for (size_t i = 2; i <= 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(500'000, round());
    EXPECT_EQ(i, count(rvcp::kBye));
  }
  host.clearRecords();
  round();
  EXPECT_TRUE(host.datagrams.empty());
  EXPECT_EQ(CC_IDLE, call->state);
  ASSERT_FALSE(host.statuses().empty());
  EXPECT_EQ(kConnTimeoutDisc, host.statuses().back());
}

// An unregistered unit's status client waits 0, so the loop wakes once a second: a state
// that waited less (BYE's half second) is due at that wake, not passed over.
TEST_F(HandlerDrivenTimeout, AShorterWaitThanTheLoopsWakeIsStillDue) {
  fieldsOf(host).statusClients()[0]->wait = 0;
  CIpTelephonyState* call = nullptr;
  ASSERT_NO_FATAL_FAILURE(hangUpConnectedCall(&call));
  ASSERT_EQ(1u, count(rvcp::kBye));
  for (size_t i = 2; i <= 10; ++i) {
    SCOPED_TRACE(i);
    round();
    EXPECT_EQ(i, count(rvcp::kBye));
  }
  host.clearRecords();
  round();
  EXPECT_EQ(CC_IDLE, call->state);
  ASSERT_FALSE(host.statuses().empty());
  EXPECT_EQ(kConnTimeoutDisc, host.statuses().back());
}

// The engine's clocks in 10 ms ticks, as the machine's tick count moves.
class TickClock : public TelephonyClock::Source {
 public:
  TickClock() { TelephonyClock::setSource(this); }
  ~TickClock() override { TelephonyClock::setSource(nullptr); }
  int64_t ticks() override { return tick; }
  int64_t ticksPerSecond() override { return 100; }
  uint64_t wallMs() override { return static_cast<uint64_t>(tick) * 10u; }
  int64_t tick = 0;
};

// The loop as the process runs it, on a clock in ticks: the call starts late in a
// second, other core events come between (each brings the waits up to date), and the
// loop wakes up to 70 ms late as on a loaded machine. No QUERY repeat comes less than
// 0.9 s after the one before: the seconds counter ticking over just after a step no
// longer counts as a whole second of the next wait. An unregistered unit's status
// client makes the loop wait a whole second; a repeat due in between runs at the next
// event or wake, so events far apart make it late, never early.
TEST(HandlerDrivenTimeoutInTicks, QueryRepeatsNeverComeEarlyWhateverTheEventsBetween) {
  struct Case {
    int64_t start;    // tick of the call
    int64_t events;   // ticks between two unrelated events, 0 for none
    int64_t late[3];  // how late the loop wakes, in turn
    int64_t longest;  // the longest gap between two queries
  };
  const Case cases[] = {
      {1095, 13, {0, 0, 0}, 120}, {1095, 13, {0, 3, 7}, 120}, {1001, 7, {7, 0, 2}, 120},
      {1050, 0, {0, 7, 1}, 120},  {1099, 97, {0, 0, 0}, 200}, {1040, 50, {5, 0, 0}, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " events " << c.events);
    TickClock clock;
    clock.tick = c.start;
    RecordingCallHost host;
    startHost(host);
    callPeer(host);
    std::vector<int64_t> queries;
    auto recordQueries = [&] {
      size_t n = 0;
      for (const SentDatagram& d : host.datagrams) n += d.type() == rvcp::kQuery ? 1 : 0;
      while (queries.size() < n) queries.push_back(clock.tick);
    };
    recordQueries();
    int64_t nextEvent = c.events != 0 ? c.start + c.events : INT64_MAX;
    for (int step = 0; queries.size() < 10 && clock.tick < c.start + 2000; ++step) {
      const int32_t wait = host.nextWait();
      ASSERT_GT(wait, 0);
      // The select wait ends at the first tick at or after it, or later.
      const int64_t due = clock.tick + (wait + 9'999) / 10'000 + c.late[step % 3];
      if (nextEvent < due) {
        clock.tick = nextEvent;
        nextEvent += c.events;
        host.Event(HdlrEvent::kReRegisterCount, nullptr,
                   0);  // the re-registration count: touches no call
      } else {
        clock.tick = due;
        host.timeout();
      }
      recordQueries();
    }
    ASSERT_EQ(10u, queries.size());
    for (size_t i = 1; i < queries.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_GE(queries[i] - queries[i - 1], 90);
      EXPECT_LE(queries[i] - queries[i - 1], c.longest);
    }
  }
}

}  // namespace
}  // namespace calltest
