// The server-assisted events of a call state with a recording host: the builders and
// their destinations, the forwarded request, the call through the server, the punch
// start and steps, the turn to the relay, the relay and its cancel, push mode and the
// server's call log.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/telephony/base/RvcpProtocol.h"
#include "app/telephony/calls/CIpTelephonyState.h"
#include "app/telephony/directory/DirectoryData.h"
#include "tests/app/telephony/HandlerTestReader.h"
#include "tests/app/telephony/RecordingHost.h"

namespace {

using qntest::hostIp;
using qntest::SentDatagram;

// Used both as the unit's own public port in SetUp and as the last argument of host.receive in the
// parser tests.
constexpr uint16_t kOwnPort = 9150;
constexpr uint32_t kOwnRequestId = 0x7700;
// It differs from kOwnRequestId so that a check of the RQ field tells whose id went out: FWDCALL
// carries the unit's own 0x7700, FwdAccept the peer's 0x4242.
constexpr uint32_t kPeerRequestId = 0x4242;

// The fixture serves two kinds of test. Most drive the member call directly, setting its state by
// hand and reading the host's records. The parser tests leave call idle and use a state the host
// creates itself, reached by host.receive.
class ServerCallTest : public testing::Test {
 protected:
  void SetUp() override {
    host.init();
    // The same address as the member server below, which the destination checks compare with;
    // change both together.
    host.directoryData().directoryServers = {{"192.0.2.10", "dir"}};
    host.codecNames = {"MP2/256"};
    // Nothing here adds an entry, and front() of an empty list is undefined, so the identity list
    // must already be filled when this line runs.
    CIpClientData& own = host.directoryData().identityList.front();
    own.publicIp = hostIp("198.51.100.2");
    own.publicPort = kOwnPort;
    own.requestId = kOwnRequestId;
    own.ssrc = host.directoryData().directorySsrc;
    // Tests change the server record after this point and expect the call's next message to follow
    // the change, so the record has to stay the host's own.
    call = std::make_unique<CIpTelephonyState>(fieldsOf(host).serverRecord(),
                                               host.directoryData().identityList);
  }
  // Destroys the call while the host it refers to is still whole. The declaration order below
  // would give the same order of destruction.
  void TearDown() override { call.reset(); }

  // A named peer behind a translator, as the server reports it.
  void givePeer(uint16_t recent, uint16_t reported, uint32_t localIp, uint16_t localPort,
                int32_t up, int32_t down) {
    // Only the fields named here are written. The relay address, the relay mode, the SSRC and the
    // call state keep what an earlier step or table row left in them.
    CIpClientData& p = call->peer;
    p.valid = 1;
    p.publicIp = peerIp;
    p.publicPort = reported;
    // The recent port comes first in the argument list and the reported one second; swapped, they
    // would swap the two predicted punch ports.
    p.recentPort = recent;
    p.localIp = localIp;
    p.localPort = localPort;
    p.upCount = up;
    p.downCount = down;
    p.requestId = kPeerRequestId;
    copyField(p.name, CIpClientData::kNameSize, "studio2");
    copyField(p.group, CIpClientData::kNameSize, "radio");
  }
  // Puts the call into a state without running any transition: no message goes out and the timer
  // stays as it was. The peer's own callState is set along with it because handlers judge it too,
  // as the busy test shows by making the two differ.
  void enter(uint32_t state) {
    call->state = state;
    call->peer.callState = state;
  }
  // Returns copies in the order of sending, gathered since the records were last cleared, so the
  // result stays good after more datagrams go out.
  std::vector<SentDatagram> sentOf(uint16_t type) const {
    std::vector<SentDatagram> out;
    for (const auto& d : host.datagrams)
      if (d.type() == type) out.push_back(d);
    return out;
  }
  // Needs at least one recorded datagram. The reference points into the host's list, so read it
  // before the next send or clear.
  const SentDatagram& lastSent() const { return host.datagrams.back(); }
  // SRV_CALL for the named peer: its public port 41000, its translator's last port 41020.
  std::vector<uint8_t> serverCall(uint32_t ssrc) const {
    // This local datagram hides the fixture's member of the same name.
    qntest::Datagram call(rvcp::kSrvCall, ssrc);
    call.u32(rvcp::kTagRQ, kPeerRequestId).u32(rvcp::kTagIP, peerIp).u16(rvcp::kTagPT, 41000);
    call.u32(rvcp::kTagNT, 5).u32(rvcp::kTagSC, 1).u16(rvcp::kTagRP, 41020);
    // With the zero counts that follow, a punch started from this message searches from above:
    // 41020 + 75 = 41095 for the first port and 41000 + 75 = 41075 for the second.
    call.u16(rvcp::kTagNP, 40000).u16(rvcp::kTagXP, 42000).u32(rvcp::kTagUC, 0);
    call.u16(rvcp::kTagPU, 0).u16(rvcp::kTagNU, 0).u16(rvcp::kTagXU, 0).u32(rvcp::kTagDC, 0);
    call.u16(rvcp::kTagPD, 0).u16(rvcp::kTagND, 0).u16(rvcp::kTagXD, 0);
    call.text(rvcp::kTagDG, "radio").text(rvcp::kTagDN, "studio2");
    // A zero I2 leaves the peer without a local address, so a punch start sends three datagrams
    // and not four.
    call.u32(rvcp::kTagI2, 0).u16(rvcp::kTagP2, 0).text(rvcp::kTagSF, "MP2/256");
    return call.build();
  }
  // A call state of the handler under the key of ssrc, with the named peer of the
  // server's reports in the given state; the host's records cleared.
  CIpTelephonyState& handlerCall(uint32_t key, uint32_t s) {
    // EXPECT and not ASSERT, because the fatal form returns without a value and so compiles only
    // in a function returning void.
    EXPECT_EQ(0, host.createKey(nullptr, 0, key, 0));
    // createKey leaves the new state as the current one. The reference belongs to the host and is
    // good only until the handler drops that call.
    CIpTelephonyState& state = *host.currentState();
    state.peer.valid = 1;
    // The peer's SSRC is the directory one whatever key the state is kept under, so a server
    // message whose header carries the directory SSRC can still belong to this call.
    state.peer.ssrc = host.directoryData().directorySsrc;
    state.peer.requestId = kPeerRequestId;
    state.peer.publicIp = peerIp;
    state.peer.publicPort = 40000;
    copyField(state.peer.name, CIpClientData::kNameSize, "studio2");
    copyField(state.peer.group, CIpClientData::kNameSize, "radio");
    state.state = s;
    state.peer.callState = s;
    host.clearRecords();
    return state;
  }

  // Declared ahead of the host, so it is constructed before it and destroyed after it.
  qntest::ManualClock clock;
  qntest::RecordingHost host;
  std::unique_ptr<CIpTelephonyState> call;
  const uint32_t server = hostIp("192.0.2.10");
  const uint32_t peerIp = hostIp("203.0.113.9");
  const uint32_t peerLocal = hostIp("10.1.1.5");
};

// ---- builders ----

TEST_F(ServerCallTest, ForwardedCallMessagesGoToTheServerRecordAsItIs) {
  givePeer(40010, 40000, 0, 0, 0, 0);
  // Guards the premise of the test: with no address in the server record, the message is sent to
  // address 0 and not to the directory server's address. The relay messages further down behave
  // differently and do use that address.
  ASSERT_EQ(0u, fieldsOf(host).serverRecord().serverAddress);
  call->FWDCALL(host);
  const SentDatagram& d = lastSent();
  EXPECT_EQ(rvcp::kFwdCall, d.type());
  EXPECT_FALSE(d.fromPort);
  EXPECT_EQ(0u, d.ip);
  // Both range ports are unset here, and 0 + 0 / 2 gives port 0.
  EXPECT_EQ(0, d.port);
  EXPECT_EQ(host.directoryData().directorySsrc, d.ssrc());
  EXPECT_TRUE(d.scrambled());
  EXPECT_EQ("radio", d.text(rvcp::kTagGN));
  // field() yields the raw bytes, seven letters and the terminating zero. The explicit length of 8
  // is needed because a string built from the literal alone would stop before the zero.
  EXPECT_EQ(std::string("studio2\0", 8), d.field(rvcp::kTagDN));
  EXPECT_EQ(kOwnRequestId, d.u32(rvcp::kTagRQ));
  EXPECT_EQ(hostIp("198.51.100.2"), d.u32(rvcp::kTagIP));
  EXPECT_EQ(kOwnPort, d.u16(rvcp::kTagPT));
  EXPECT_EQ(std::string("MP2/256\0", 8), d.field(rvcp::kTagSF));
}

struct TargetCase {
  uint16_t lowest;
  uint16_t highest;
  uint16_t call;      // lowest + d / 2
  uint16_t alerting;  // lowest + d / 4
  uint16_t accept;    // lowest + d / 3
};

// Here d is highest minus lowest, taken as a signed number, so a range given the wrong way round
// counts back from lowest instead of wrapping.
TEST_F(ServerCallTest, ForwardTargetPortsDivideTheSignedRangeTowardZero) {
  // For 10010 and 10000, d is -10: -10 / 2 = -5 gives 10005, -10 / 4 = -2 gives 10008 and -10 / 3
  // = -3 gives 10007. Rounding down would give 10007 and 10006 for the last two. For 65530 and 10,
  // d is -65520, so the offsets are -32760, -16380 and -21840.
  const TargetCase cases[] = {
      {10000, 10010, 10005, 10002, 10003},
      {10010, 10000, 10005, 10008, 10007},
      {65530, 10, 32770, 49150, 43690},
  };
  givePeer(0, 40000, 0, 0, 0, 0);
  // An address other than the directory server's, so the check in the loop proves that the
  // destination is read from the server record.
  fieldsOf(host).serverRecord().serverAddress = hostIp("192.0.2.99");
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.lowest);
    fieldsOf(host).serverRecord().lowestPort = c.lowest;
    fieldsOf(host).serverRecord().highestPort = c.highest;
    call->FWDCALL(host);
    EXPECT_EQ(c.call, lastSent().port);
    call->FwdAlerting(host);
    EXPECT_EQ(c.alerting, lastSent().port);
    EXPECT_EQ(rvcp::kFwdAlerting, lastSent().type());
    call->FwdAccept(host);
    EXPECT_EQ(c.accept, lastSent().port);
    EXPECT_EQ(rvcp::kFwdAccept, lastSent().type());
    EXPECT_EQ(hostIp("192.0.2.99"), lastSent().ip);
  }
  // The last datagram is the FwdAccept of the final row. Nothing is sent after this, so the
  // reference stays good.
  const SentDatagram& accept = lastSent();
  EXPECT_EQ("radio", accept.text(rvcp::kTagDG));
  // The accept names the peer's request id, while the forwarded call above names the unit's own.
  EXPECT_EQ(kPeerRequestId, accept.u32(rvcp::kTagRQ));
  EXPECT_EQ("MP2/256", accept.text(rvcp::kTagSF));
}

TEST_F(ServerCallTest, RelayAndLogMessagesGoToTheServerWithPortZero) {
  givePeer(0, 40000, 0, 0, 0, 0);
  // The relay has its own address, different from the server's, so the loop below shows that relay
  // messages go to the server that assigns the relay and not to the relay itself.
  call->peer.relayIp = hostIp("192.0.2.50");
  call->RelayRequest(host);
  call->FwdRelayRequestOK(host);
  call->RelayCancel(host);
  call->RelayCancelOK(host);
  // The copy gets another request id, so that the fifth message proves it takes its id from the
  // contact passed in and not from the call's peer.
  CIpClientData contact = call->peer;
  contact.requestId = 0x99;
  call->FwdContactRequest(host, contact);
  const uint16_t types[] = {rvcp::kRelayRequest, rvcp::kRelayRequestOk, rvcp::kRelayCancel,
                            rvcp::kRelayCancelOk, rvcp::kFwdContactRequest};
  // Fatal on purpose, since the loop and the checks after it index five entries.
  ASSERT_EQ(5u, host.datagrams.size());
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(types[i], host.datagrams[i].type());
    EXPECT_EQ(server, host.datagrams[i].ip);
    EXPECT_EQ(0, host.datagrams[i].port);
    EXPECT_EQ(host.directoryData().directorySsrc, host.datagrams[i].ssrc());
  }
  EXPECT_EQ("studio2", host.datagrams[0].text(rvcp::kTagDN));
  EXPECT_EQ(kPeerRequestId, host.datagrams[0].u32(rvcp::kTagRQ));
  EXPECT_EQ(peerIp, host.datagrams[1].u32(rvcp::kTagIP));
  EXPECT_EQ(40000, host.datagrams[1].u16(rvcp::kTagPT));
  // The cancel leaves out the peer's address, while both OK messages carry it.
  EXPECT_FALSE(host.datagrams[2].has(rvcp::kTagIP));
  EXPECT_EQ(peerIp, host.datagrams[3].u32(rvcp::kTagIP));
  EXPECT_EQ(0x99u, host.datagrams[4].u32(rvcp::kTagRQ));
  EXPECT_EQ("radio", host.datagrams[4].text(rvcp::kTagGN));
}

// ---- forwarded request ----

TEST_F(ServerCallTest, UserForwardedRequestOpensBothWaysAndAsksTheServer) {
  // The peer gets a local address, yet the direct requests below both go to its public address.
  givePeer(0, 40000, peerLocal, 9150, 0, 0);
  EXPECT_EQ(1, call->onUserFwdRequest(host));
  EXPECT_EQ(static_cast<uint32_t>(CC_FWD_REQUEST_CSD), call->state);
  // Timeouts are in microseconds, so this is one second.
  EXPECT_EQ(1000000, call->timeout);
  const auto requests = sentOf(rvcp::kContactRequest);
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ(40000, requests[0].port);
  // The second request tries the peer's local port at its public address, which works where the
  // translator keeps port numbers unchanged.
  EXPECT_EQ(9150, requests[1].port);
  EXPECT_EQ(peerIp, requests[1].ip);
  ASSERT_EQ(1u, sentOf(rvcp::kFwdContactRequest).size());
  // Again in FwdRequestCSD (its repeat): 3.5 s.
  EXPECT_EQ(1, call->onUserFwdRequest(host));
  EXPECT_EQ(3500000, call->timeout);
  // Two in total, one for each call of the handler, as the records were not cleared in between.
  EXPECT_EQ(2u, sentOf(rvcp::kFwdContactRequest).size());
}

TEST_F(ServerCallTest, ForwardedRequestErrorEndsOnlyARelayRequest) {
  givePeer(0, 40000, 0, 0, 0, 0);
  enter(CC_SRV_PREP_CALL_CSD);
  // In this file's checks -1 mostly means that the event was declined. Here the state has to stay
  // as it was.
  EXPECT_EQ(-1, call->onSrvFwdRequestError(host));
  EXPECT_EQ(static_cast<uint32_t>(CC_SRV_PREP_CALL_CSD), call->state);
  enter(CC_RELAY_CSD);
  EXPECT_EQ(0, call->onSrvFwdRequestError(host));
  EXPECT_EQ(static_cast<uint32_t>(CC_IDLE), call->state);
  // Ending a call also clears the peer's valid flag, besides setting the state to CC_IDLE.
  EXPECT_EQ(0, call->peer.valid);
}

TEST_F(ServerCallTest, ForwardedRequestToACallThatRunsIsAnsweredBusyThroughTheServer) {
  givePeer(0, 40000, 0, 0, 0, 0);
  enter(CC_ACCEPT);
  call->peer.callState = CC_BYE;  // a call being ended: no late arrival of its own
  call->currentClient.requestId = 0x55;
  // The request is declined with -1 either way; what differs is whether the caller is told. The
  // peer's callState decides that, not the state of the call, which stays CC_ACCEPT through both
  // halves.
  EXPECT_EQ(-1, call->onFwdRequest(host));
  ASSERT_EQ(1u, sentOf(rvcp::kFwdReject).size());
  EXPECT_EQ(server, sentOf(rvcp::kFwdReject)[0].ip);

  host.clearRecords();
  call->peer.callState = CC_ACCEPT;  // the connected peer's own late request
  EXPECT_EQ(-1, call->onFwdRequest(host));
  // A reject here would tell the peer already in the call that the unit is busy, so nothing may be
  // sent.
  EXPECT_TRUE(host.datagrams.empty());
}

TEST_F(ServerCallTest, ForwardedRequestOnAnIdleStateWaitsForTheCaller) {
  EXPECT_EQ(0, call->onFwdRequest(host));
  EXPECT_EQ(static_cast<uint32_t>(CC_FWD_REQUEST_RSD), call->state);
  EXPECT_EQ(CIpClientData::kConnectionViaServer, call->currentClient.connectionType);
  // The repeat has to be accepted and not answered as busy, although the state is no longer idle.
  EXPECT_EQ(0, call->onFwdRequest(host));  // repeated by the server
  EXPECT_EQ(static_cast<uint32_t>(CC_FWD_REQUEST_RSD), call->state);
}

// ---- call through the server ----

TEST_F(ServerCallTest, ServerCallRingsOnceASecondAndAnswersEveryCallWithAlerting) {
  givePeer(0, 40000, 0, 0, 0, 0);
  enter(CC_SRV_PREP_CALL_RSD);
  // The first SRV_CALL moves the call on to waiting for the user; the two that follow are taken in
  // that new state.
  EXPECT_EQ(0, call->onFwdCall(host));
  EXPECT_EQ(static_cast<uint32_t>(CC_SRV_EXPECT_USER_RSD), call->state);
  EXPECT_EQ(1u, sentOf(rvcp::kFwdAlerting).size());
  EXPECT_TRUE(host.notificationsOf(14).empty());  // no alert in the first second
  // The clock moves only by hand, so this call falls in the same second as the first: it is
  // answered with an alerting but rings nobody.
  EXPECT_EQ(0, call->onFwdCall(host));
  EXPECT_TRUE(host.notificationsOf(14).empty());
  clock.advance(1);
  EXPECT_EQ(0, call->onFwdCall(host));
  // Three calls, three alertings, but a single ring: the answer goes out each time, while the ring
  // depends on the clock having moved on a second.
  EXPECT_EQ(3u, sentOf(rvcp::kFwdAlerting).size());
  EXPECT_EQ(1u, host.notificationsOf(14).size());
  EXPECT_EQ(1000000, call->timeout);
}

// The forwarded CALL goes on its repeat only, never in answer to the server's ALERTING.
TEST_F(ServerCallTest, ServerAlertingIsTakenWithoutAForwardedCall) {
  givePeer(0, 40000, 0, 0, 0, 0);
  enter(CC_SRV_EXPECT_USER_CSD);
  // A value the handlers do not set themselves in this file, so finding it unchanged afterwards
  // proves that the alerting did not restart the timer. A restart would put off the repeat that
  // sends the forwarded CALL.
  call->setTimeout(300'000);
  EXPECT_EQ(0, call->onFwdAlerting(host));
  EXPECT_TRUE(sentOf(rvcp::kFwdCall).empty());
  EXPECT_EQ(300'000, call->timeout);
  enter(CC_SRV_PREP_CALL_CSD);
  // One state earlier the call is not yet waiting for the remote user, so the alerting is
  // declined.
  EXPECT_EQ(-1, call->onFwdAlerting(host));
}

TEST_F(ServerCallTest, ServerRejectEndsTheCall) {
  givePeer(0, 40000, 0, 0, 0, 0);
  enter(CC_SRV_EXPECT_USER_CSD);
  call->setTimeout(1000000);
  // The result is -1 although the reject is acted upon: the call ends, so the return value alone
  // does not tell whether the state changed.
  EXPECT_EQ(-1, call->onFwdReject(host, 1, "Encoder not ok"));
  EXPECT_EQ(static_cast<uint32_t>(CC_IDLE), call->state);
  EXPECT_EQ(0, call->peer.valid);
  // A timer of -1 is a stopped one.
  EXPECT_EQ(-1, call->timeout);
}

// ---- hole punching ----

struct PunchCase {
  const char* name;
  uint16_t recent;     // M
  uint16_t reported;   // P
  uint16_t localPort;  // L
  bool local;
  int32_t up;
  int32_t down;
  // Expected first pair at the peer's public address, before a step has moved it.
  uint16_t ports[2];
  // 0 starts below the known ports and searches upward; 1 starts above them and searches downward.
  uint32_t searchMode;
  // Compared only when localTries is above 0; rows without a local address leave zeros here.
  uint16_t localPorts[2];
  // 150 when the peer has a local address, otherwise 0, which leaves out the second half of the
  // sweep.
  int32_t localTries;
};

// The parameter interface is what lets TEST_P run the same body for each row while keeping the
// fixture's SetUp and helpers.
class PunchStart : public ServerCallTest, public testing::WithParamInterface<PunchCase> {};

TEST_P(PunchStart, PredictsThePairsFromTheServersReport) {
  const PunchCase& c = GetParam();
  givePeer(c.recent, c.reported, c.local ? peerLocal : 0, c.localPort, c.up, c.down);
  enter(CC_SRV_EXPECT_USER_CSD);
  ASSERT_EQ(0, call->onFwdAccept(host));
  EXPECT_EQ(static_cast<uint32_t>(CC_PUNCH_CSD), call->state);
  // givePeer does not set the SSRC, so this value comes from the start of the punch.
  EXPECT_EQ(host.directoryData().directorySsrc, call->peer.ssrc);
  EXPECT_EQ(150, call->peer.punchTries);
  EXPECT_EQ(c.ports[0], call->peer.punchPorts[0]);
  EXPECT_EQ(c.ports[1], call->peer.punchPorts[1]);
  EXPECT_EQ(c.searchMode, call->peer.searchMode);
  EXPECT_EQ(c.localTries, call->peer.localPunchTries);
  EXPECT_EQ(c.localTries > 0 ? 1 : 0, call->callLog.punchLocal);
  if (c.localTries > 0) {
    EXPECT_EQ(c.localPorts[0], call->peer.localPunchPorts[0]);
    EXPECT_EQ(c.localPorts[1], call->peer.localPunchPorts[1]);
  }
  EXPECT_EQ(50000, call->timeout);
  // The reported ports are kept apart because a datagram that comes through may overwrite
  // publicPort; the turn to the relay puts the saved value back.
  EXPECT_EQ(c.reported, call->peer.savedPort);
  EXPECT_EQ(c.recent, call->peer.savedRecentPort);

  // The first datagrams: both predicted ports, the local port at the public address and,
  // with a local address, the reported port there.
  const auto requests = sentOf(rvcp::kContactRequest);
  // Fatal, since requests[2] and requests[3] are read below.
  ASSERT_EQ(c.local ? 4u : 3u, requests.size());
  EXPECT_EQ(peerIp, requests[0].ip);
  EXPECT_EQ(c.ports[0], requests[0].port);
  EXPECT_EQ(c.ports[1], requests[1].port);
  EXPECT_EQ(c.localPort, requests[2].port);
  EXPECT_EQ(peerIp, requests[2].ip);
  if (c.local) {
    EXPECT_EQ(peerLocal, requests[3].ip);
    // At the local address the first try is the reported port. The predicted local pair has its
    // turn only once the public pair is used up.
    EXPECT_EQ(c.reported, requests[3].port);
  }
  for (const auto& r : requests) EXPECT_EQ(kPeerRequestId, r.u32(rvcp::kTagRQ));
}

// The expected ports lie 75 away from the known ones, half of the 150 tries, so the sweep passes
// over the known port about midway. For M 40010 and P 40000 with equal counts that is 40085 and
// 40075. The local pair lies 74 away from L and P: 9150 + 74 = 9224 and 40074. Results are taken
// modulo 65536: 20 - 75 = -55 becomes 65481, and a reported port of 0 gives 0 + 74 = 74.
INSTANTIATE_TEST_SUITE_P(
    Table, PunchStart,
    testing::Values(
        // Moved down more often: start below, search upward.
        PunchCase{
            "UpBelowDown", 40010, 40000, 9150, true, 1, 3, {39935, 39925}, 0, {9076, 39926}, 150},
        PunchCase{
            "UpAboveDown", 40010, 40000, 9150, true, 5, 2, {40085, 40075}, 1, {9224, 40074}, 150},
        // Equal counts (also both 0): start above, search downward.
        PunchCase{
            "CountsEqual", 40010, 40000, 9150, true, 0, 0, {40085, 40075}, 1, {9224, 40074}, 150},
        // No recent port: the pair centres on the reported port, the second takes L.
        PunchCase{
            "RecentPortZero", 0, 40000, 9150, true, 0, 0, {40075, 9225}, 1, {9224, 40074}, 150},
        // No reported port: the second port comes from the local port.
        PunchCase{
            "ReportedPortZero", 40010, 0, 9150, true, 0, 0, {40085, 9225}, 1, {9224, 74}, 150},
        PunchCase{"NoLocalAddress", 40010, 40000, 9150, false, 0, 0, {40085, 40075}, 1, {0, 0}, 0},
        // A recent port of 20 wraps below port 0.
        PunchCase{"WrapBelowZero", 20, 30, 9150, false, 0, 1, {65481, 65491}, 0, {0, 0}, 0}),
    [](const testing::TestParamInfo<PunchCase>& info) { return std::string(info.param.name); });

TEST_F(ServerCallTest, PunchStepsSweepEachPairThenTheCallerTurnsToTheRelay) {
  // Equal counts give a downward search from 40085 in public and from 9224 at the local address.
  givePeer(40010, 40000, peerLocal, 9150, 0, 0);
  enter(CC_SRV_EXPECT_USER_CSD);
  ASSERT_EQ(0, call->onFwdAccept(host));
  // Read before the first step, so that the expected ports are counted from the start of the
  // sweep.
  const uint16_t p0 = call->peer.punchPorts[0];
  const uint16_t l0 = call->peer.localPunchPorts[0];
  host.clearRecords();
  // Every step runs when the 50-ms timer is used up.
  for (int step = 1; step <= 300; ++step) {
    // Checks that each step starts the 50 ms timer again; a step that did not would leave the
    // punch standing still.
    ASSERT_EQ(50000, call->timeout) << step;
    call->onPunchTimedout(host);
  }
  const auto requests = sentOf(rvcp::kContactRequest);
  // Each step sends one request for each port of its pair: 150 steps on the public pair and 150 on
  // the local one make 600.
  ASSERT_EQ(600u, requests.size());
  // The start itself has already tried the predicted port, so the first step moves before it
  // sends: 40085 - 1 = 40084.
  EXPECT_EQ(static_cast<uint16_t>(p0 - 1), requests[0].port);  // downward search
  // Index 298 is the first request of step 150, at 40085 - 150 = 39935; index 299 is its second
  // and still goes to the public address.
  EXPECT_EQ(static_cast<uint16_t>(p0 - 150), requests[298].port);
  EXPECT_EQ(peerIp, requests[299].ip);
  EXPECT_EQ(peerLocal, requests[300].ip);
  // Step 151 is the first at the local address: 9224 - 1 = 9223. The last one, at index 598,
  // reaches 9224 - 150 = 9074.
  EXPECT_EQ(static_cast<uint16_t>(l0 - 1), requests[300].port);
  EXPECT_EQ(static_cast<uint16_t>(l0 - 150), requests[598].port);
  EXPECT_EQ(0, call->peer.punchTries);
  EXPECT_EQ(0, call->peer.localPunchTries);
  // Using up both counters does not end the punch at once. The last datagrams get one more timer
  // period to be answered, and the next timeout turns to the relay.
  EXPECT_EQ(static_cast<uint32_t>(CC_PUNCH_CSD), call->state);

  call->peer.publicPort = 41111;  // merged from a punched datagram: undone
  call->onPunchTimedout(host);
  EXPECT_EQ(static_cast<uint32_t>(CC_RELAY_CSD), call->state);
  EXPECT_EQ(1u, call->peer.relayMode);
  EXPECT_EQ(5000000, call->timeout);
  // The relay request must name the port the server knows, so the value kept at the start of the
  // punch is put back.
  EXPECT_EQ(40000, call->peer.publicPort);
  ASSERT_EQ(1u, sentOf(rvcp::kRelayRequest).size());
  EXPECT_EQ(server, sentOf(rvcp::kRelayRequest)[0].ip);
  // The step that turns to the relay sends no further punch datagram.
  EXPECT_EQ(600u, sentOf(rvcp::kContactRequest).size());
}

TEST_F(ServerCallTest, PeerWithoutLocalAddressTurnsToTheRelayAfterThePublicPair) {
  // More moves up than down also starts above, as equal counts do. A local address of 0 leaves
  // only the public half of the sweep.
  givePeer(40010, 40000, 0, 9150, 2, 1);
  enter(CC_SRV_EXPECT_USER_CSD);
  ASSERT_EQ(0, call->onFwdAccept(host));
  host.clearRecords();
  for (int step = 0; step < 150; ++step) call->onPunchTimedout(host);
  EXPECT_EQ(300u, sentOf(rvcp::kContactRequest).size());
  EXPECT_EQ(static_cast<uint32_t>(CC_PUNCH_CSD), call->state);
  // The 151st timeout, where a peer with a local address would need the 301st.
  call->onPunchTimedout(host);
  EXPECT_EQ(static_cast<uint32_t>(CC_RELAY_CSD), call->state);
  EXPECT_EQ(1u, sentOf(rvcp::kRelayRequest).size());
}

TEST_F(ServerCallTest, CalledUnitPunchesWithAcceptsThenWaitsForTheRelay) {
  givePeer(40010, 40000, 0, 9150, 0, 0);
  enter(CC_SRV_EXPECT_USER_RSD);
  // The user's accept does two things at once: it tells the server with FWD_ACCEPT and starts the
  // punch, with contact accepts where the calling unit sends contact requests.
  EXPECT_EQ(1, call->onSrvUserAccept(host));
  EXPECT_EQ(static_cast<uint32_t>(CC_PUNCH_RSD), call->state);
  ASSERT_EQ(1u, sentOf(rvcp::kFwdAccept).size());
  EXPECT_EQ(3u, sentOf(rvcp::kContactAccept).size());
  for (const auto& a : sentOf(rvcp::kContactAccept))
    EXPECT_EQ(host.directoryData().directorySsrc, a.ssrc());
  for (int step = 0; step < 150; ++step) call->onPunchTimedout(host);
  // Three from the start and two for each of the 150 steps; the records were not cleared in
  // between.
  EXPECT_EQ(303u, sentOf(rvcp::kContactAccept).size());
  call->onPunchTimedout(host);
  EXPECT_EQ(static_cast<uint32_t>(CC_RELAY_RSD), call->state);
  EXPECT_EQ(0u, call->peer.relayMode);
  // The called unit does not ask for a relay. It marks that it is waiting and gives the caller's
  // request ten seconds to come back through the server.
  EXPECT_EQ(1, call->peer.relayWait);
  EXPECT_EQ(10000000, call->timeout);
  EXPECT_TRUE(sentOf(rvcp::kRelayRequest).empty());
}

TEST_F(ServerCallTest, ServerCallInPunchRsdRestartsThePunch) {
  givePeer(40010, 40000, 0, 9150, 0, 0);
  enter(CC_SRV_EXPECT_USER_RSD);
  ASSERT_EQ(1, call->onSrvUserAccept(host));
  for (int step = 0; step < 40; ++step) call->onPunchTimedout(host);
  // One try is used up for each step: 150 - 40 = 110.
  EXPECT_EQ(110, call->peer.punchTries);
  host.clearRecords();
  // A further SRV_CALL in the middle of a punch is taken as a new start: the tries go back to 150,
  // the ports to the first prediction (40010 + 75 = 40085), and the accept goes to the server
  // again.
  EXPECT_EQ(0, call->onFwdCall(host));
  EXPECT_EQ(static_cast<uint32_t>(CC_PUNCH_RSD), call->state);
  EXPECT_EQ(150, call->peer.punchTries);
  EXPECT_EQ(40085, call->peer.punchPorts[0]);
  ASSERT_EQ(1u, sentOf(rvcp::kFwdAccept).size());
  EXPECT_EQ(3u, sentOf(rvcp::kContactAccept).size());
  EXPECT_EQ(50000, call->timeout);
}

TEST_F(ServerCallTest, PunchStartOutsideThePunchStatesIsRefused) {
  givePeer(40010, 40000, 0, 9150, 0, 0);
  enter(CC_ACCEPT);
  // Both entries check the state first, so a connected call sends no stray punch datagrams.
  EXPECT_EQ(-1, call->onStartPunchCSD(host));
  EXPECT_EQ(-1, call->onStartPunch(host));
  EXPECT_TRUE(host.datagrams.empty());
}

// ---- relay ----

TEST_F(ServerCallTest, RelayRequestOfTheServerStartsTheCalledUnitsAudioAtTheRelay) {
  givePeer(40010, 40000, 0, 9150, 0, 0);
  // A copy of the peer with the relay's address added, passed separately so that the call's own
  // peer shows afterwards what was taken over.
  CIpClientData record = call->peer;
  record.relayIp = hostIp("192.0.2.50");
  record.relayPort = 7000;
  enter(CC_PUNCH_RSD);
  // While the punch still runs the relay is declined; the same record is accepted once the call
  // waits in CC_RELAY_RSD.
  EXPECT_EQ(-1, call->onSrvRelayRequest(host, record));
  enter(CC_RELAY_RSD);
  EXPECT_EQ(0, call->onSrvRelayRequest(host, record));
  EXPECT_EQ(static_cast<uint32_t>(CC_SRV_WAIT_RTP_RSD), call->state);
  EXPECT_EQ(1, call->peer.relayed);
  EXPECT_EQ(1u, call->peer.relayMode);
  EXPECT_EQ(hostIp("192.0.2.50"), call->peer.relayIp);
  EXPECT_EQ(1u, sentOf(rvcp::kRelayRequestOk).size());
  // The audio is started towards the relay, so the notification names the relay's address and port
  // and not the peer's.
  const auto start = host.notificationsOf(5);
  ASSERT_EQ(1u, start.size());
  EXPECT_EQ(hostIp("192.0.2.50"), start[0].ip);
  EXPECT_EQ(7000u, start[0].port);
  EXPECT_EQ(1000000, call->timeout);
}

TEST_F(ServerCallTest, RelayAssignmentStartsTheCallersAudioUnlessMediaAlreadyRunThere) {
  givePeer(40010, 40000, 0, 9150, 0, 0);
  enter(CC_RELAY_CSD);
  // Relay mode 2 makes the assignment be declined, so that audio is not started a second time.
  call->peer.relayMode = 2;
  // The parser's record: a copy of the peer with the relay's address.
  CIpClientData record = call->peer;
  record.relayIp = hostIp("192.0.2.50");
  record.relayPort = 7002;
  EXPECT_EQ(-1, call->onSrvRelayRequestOK(host, record));
  EXPECT_EQ(static_cast<uint32_t>(CC_RELAY_CSD), call->state);
  EXPECT_TRUE(host.notificationsOf(5).empty());

  call->peer.relayMode = 1;
  // The record was copied while the mode was 2, so both have to be set back before the assignment
  // can be accepted.
  record.relayMode = 1;
  EXPECT_EQ(0, call->onSrvRelayRequestOK(host, record));
  EXPECT_EQ(static_cast<uint32_t>(CC_SRV_WAIT_RTP_CSD), call->state);
  EXPECT_EQ(1, call->peer.relayed);
  // One and a half seconds of waiting for audio on the calling side, against one second on the
  // called side.
  EXPECT_EQ(1500000, call->timeout);
  const auto start = host.notificationsOf(5);
  ASSERT_EQ(1u, start.size());
  EXPECT_EQ(7002u, start[0].port);
  enter(CC_PUNCH_CSD);
  // In a punch state the assignment is declined even with a valid relay address.
  EXPECT_EQ(-1, call->onSrvRelayRequestOK(host, record));
}

TEST_F(ServerCallTest, RelayEndsByTheUserTheServerOrAnError) {
  struct Case {
    const char* name;
    uint32_t state;
    // A plain function pointer is enough: lambdas without captures convert to it, and the call and
    // the host are passed in.
    int (*event)(CIpTelephonyState&, CIpTelephonyStateHdlr&);
    int result;
    uint32_t next;
    // The loop sets 1000000 before each event, so that value here means the event left the timer
    // alone.
    int32_t timer;
    uint16_t sent;  // 0: none
    bool stopsRelay;
  };
  // A hang-up by the user does not end the call at once: it stays in its relay state for up to 1.5
  // s, and the CancelOk row shows the server's answer ending it. A cancel from the server ends it
  // directly in a relay state. Elsewhere the cancel is declined and not confirmed, yet the audio
  // at the relay is still stopped.
  const Case cases[] = {
      {"UserByeCsd", CC_RELAY_CSD,
       [](CIpTelephonyState& s, CIpTelephonyStateHdlr& h) { return s.onRelayUserBye(h); }, 1,
       CC_RELAY_CSD, 1500000, rvcp::kRelayCancel, true},
      {"UserByeRsd", CC_RELAY_RSD,
       [](CIpTelephonyState& s, CIpTelephonyStateHdlr& h) { return s.onRelayUserBye(h); }, 1,
       CC_RELAY_RSD, 1500000, rvcp::kRelayCancel, true},
      {"CancelOk", CC_RELAY_CSD,
       [](CIpTelephonyState& s, CIpTelephonyStateHdlr& h) { return s.onSrvRelayCancelOK(h); }, 0,
       CC_IDLE, -1, 0, false},
      {"ServerCancel", CC_RELAY_RSD,
       [](CIpTelephonyState& s, CIpTelephonyStateHdlr& h) { return s.onSrvRelayCancel(h); }, 0,
       CC_IDLE, -1, rvcp::kRelayCancelOk, true},
      {"ServerCancelElsewhere", CC_SRV_WAIT_RTP_CSD,
       [](CIpTelephonyState& s, CIpTelephonyStateHdlr& h) { return s.onSrvRelayCancel(h); }, -1,
       CC_SRV_WAIT_RTP_CSD, 1000000, 0, true},
      {"CancelError", CC_RELAY_CSD,
       [](CIpTelephonyState& s, CIpTelephonyStateHdlr& h) { return s.onSrvRelayCancelError(h); }, 1,
       CC_IDLE, -1, 0, false},
      {"RequestError", CC_RELAY_CSD,
       [](CIpTelephonyState& s, CIpTelephonyStateHdlr& h) { return s.onSrvRelayRequestError(h); },
       0, CC_IDLE, -1, 0, false},
      {"RequestErrorElsewhere", CC_RELAY_RSD,
       [](CIpTelephonyState& s, CIpTelephonyStateHdlr& h) { return s.onSrvRelayRequestError(h); },
       -1, CC_RELAY_RSD, 1000000, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.clearRecords();
    // One call serves the whole table, and several rows leave it idle with its peer given up, so
    // peer, relay address, state and timer are set again for each row.
    givePeer(40010, 40000, 0, 9150, 0, 0);
    call->peer.relayIp = hostIp("192.0.2.50");
    call->peer.relayPort = 7000;
    enter(c.state);
    call->setTimeout(1000000);
    EXPECT_EQ(c.result, c.event(*call, host));
    EXPECT_EQ(c.next, call->state);
    EXPECT_EQ(c.timer, call->timeout);
    if (c.sent != 0) {
      ASSERT_EQ(1u, host.datagrams.size());
      EXPECT_EQ(c.sent, host.datagrams[0].type());
      EXPECT_EQ(server, host.datagrams[0].ip);
    } else {
      EXPECT_TRUE(host.datagrams.empty());
    }
    const auto stops = host.notificationsOf(6);
    ASSERT_EQ(c.stopsRelay ? 1u : 0u, stops.size());
    if (c.stopsRelay) {
      // The stop has to name the relay even in the ServerCancel row, where the call is idle by
      // now, so the address must be read before the peer is cleared.
      EXPECT_EQ(hostIp("192.0.2.50"), stops[0].ip);
      EXPECT_EQ(7000u, stops[0].port);
    }
  }
}

// ---- push ----

TEST_F(ServerCallTest, PushStartsRemovesAndStops) {
  const uint32_t target = hostIp("203.0.113.30");
  // On an idle state this form starts push mode with its first target.
  EXPECT_EQ(0, call->onUserPush(host, "dummy", "dummy", target, 5004));
  EXPECT_EQ(static_cast<uint32_t>(CC_PUSH), call->state);
  ASSERT_EQ(1u, host.notificationsOf(28).size());
  EXPECT_EQ(target, host.notificationsOf(28)[0].ip);
  EXPECT_EQ(5004u, host.notificationsOf(28)[0].port);
  // Push has no partner that answers, so no timer runs.
  EXPECT_EQ(-1, call->timeout);

  // In push mode this form takes a target away, and address and port both have to match: 5006 is
  // declined, 5004 is found.
  EXPECT_EQ(-1, call->onUserPush(host, target, 5006));
  EXPECT_EQ(0, call->onUserPush(host, target, 5004));
  ASSERT_EQ(1u, host.notificationsOf(31).size());
  EXPECT_EQ(target, host.notificationsOf(31)[0].ip);

  // The form with a name and a port adds a target to a push that already runs.
  EXPECT_EQ(0, call->onUserPush(host, "studio9", "remote", target, 5008));
  // The two-text form takes a target away by name. "rem" begins the group "remote", but "studioX"
  // does not begin "studio9", so nothing is found.
  EXPECT_EQ(-1, call->onUserPush(host, "studioX", "rem"));
  // A name too long for the field is declined and not cut short to something that might match.
  EXPECT_EQ(-1, call->onUserPush(host, "studio9-with-a-name-longer-than-the-field", "rem"));
  EXPECT_EQ(0, call->onUserPush(host, "stu", "rem"));  // beginnings of name and group
  EXPECT_EQ(2u, host.notificationsOf(31).size());
  // Taking away the last target clears the peer, yet push mode itself lasts until onPushRemove.
  EXPECT_EQ(0, call->peer.valid);

  EXPECT_EQ(0, call->onPushRemove(host));
  EXPECT_EQ(static_cast<uint32_t>(CC_IDLE), call->state);
  EXPECT_EQ(1u, host.notificationsOf(30).size());
  // Push mode has ended, so a second stop and, below, the removal of a target are both declined in
  // the idle state.
  EXPECT_EQ(-1, call->onPushRemove(host));
  EXPECT_EQ(-1, call->onUserPush(host, target, 5008));
}

TEST_F(ServerCallTest, IncomingPushIsAllowedOnlyWhenIdleAndDenialEndsAnyCall) {
  EXPECT_EQ(0, call->onAllowPushRequest(host));
  // The user is asked about the push by a notification; the state is not advanced by hand or
  // checked here.
  EXPECT_EQ(1u, host.notificationsOf(32).size());
  givePeer(0, 40000, 0, 0, 0, 0);
  enter(CC_ACCEPT);
  EXPECT_EQ(-1, call->onAllowPushRequest(host));
  // The denial is not limited to push mode: it ends the connected call as well, although the
  // request itself was just declined in that state.
  EXPECT_EQ(0, call->onPushDeny(host));
  EXPECT_EQ(static_cast<uint32_t>(CC_IDLE), call->state);
  EXPECT_EQ(0, call->peer.valid);
  EXPECT_EQ(1u, host.notificationsOf(33).size());
}

// ---- server call log ----

TEST_F(ServerCallTest, CallLogBeginsOnlyForANamedConnectedCall) {
  enter(CC_ACCEPT);
  // The state alone would do, but the log names the call by the peer's name and group, and no peer
  // has been given yet.
  EXPECT_EQ(-1, call->BeginCallLog(host));  // no peer name
  givePeer(0, 40000, 0, 0, 0, 0);
  enter(CC_ACCEPT);
  // Any result from 0 upward counts as success; the exact number is not part of the contract
  // tested here.
  EXPECT_GE(call->BeginCallLog(host), 0);
  EXPECT_EQ(static_cast<uint32_t>(CC_ACCEPT_CL), call->state);
  EXPECT_EQ(1000000, call->timeout);
  const auto begin = sentOf(rvcp::kBeginCallLog);
  ASSERT_EQ(1u, begin.size());
  EXPECT_EQ(server, begin[0].ip);
  EXPECT_EQ("radio", begin[0].text(rvcp::kTagDG));
  EXPECT_EQ("studio2", begin[0].text(rvcp::kTagDN));
  enter(CC_SRV_WAIT_RTP_CSD);
  // The peer is still named, so it is the state that declines this one.
  EXPECT_EQ(-1, call->BeginCallLog(host));
}

struct LogCase {
  uint16_t frequency;
  uint32_t stateAfterReply;
  int32_t timerAfterReply;
  bool writtenAtOnce;
  int32_t timerAfterWrite;
};

TEST_F(ServerCallTest, CallLogFollowsTheServersFrequency) {
  // The frequency is in milliseconds and the timer in microseconds: 2500 gives 2500000. 0 means
  // that a record is written as soon as it is set and the timer then stops. 65535 ends the log on
  // the reply; as a plain period it gives 65535000, which still fits the 32-bit timer.
  const LogCase cases[] = {
      {0, CC_ACCEPT_CL, 1000000, true, -1},
      {2500, CC_ACCEPT_CL, 2500000, false, 2500000},
      {65535, CC_ACCEPT, -1, false, 65535000},
  };
  const std::string record = "dec-info bytes";
  for (const LogCase& c : cases) {
    SCOPED_TRACE(c.frequency);
    host.clearRecords();
    givePeer(0, 40000, 0, 0, 0, 0);
    enter(CC_ACCEPT);
    ASSERT_GE(call->BeginCallLog(host), 0);
    call->callLog.logFrequency = c.frequency;  // stored by the parser from LF
    EXPECT_EQ(0, call->CallLogHandling());
    EXPECT_EQ(c.stateAfterReply, call->state);
    EXPECT_EQ(c.timerAfterReply, call->timeout);

    // The 65535 row has just left the log state, so it is entered again by hand to let the write
    // be tested for each row.
    enter(CC_ACCEPT_CL);
    // Stores the record and its code in callLog. Only a frequency of 0 sends it from here;
    // otherwise it waits for the timeout.
    EXPECT_EQ(0, call->SetLogMessage(host, reinterpret_cast<const uint8_t*>(record.data()),
                                     static_cast<uint32_t>(record.size()), 6000));
    EXPECT_EQ(c.writtenAtOnce ? 1u : 0u, sentOf(rvcp::kWriteCallLog).size());
    // The timeout step writes the pending record.
    call->WriteServerLog(host, call->callLog.logCode, call->callLog.logRecord,
                         call->callLog.logLength);
    // With a frequency of 0 there are two writes by now, one from setting the record and one from
    // the direct call, so the checks look at the last.
    const auto writes = sentOf(rvcp::kWriteCallLog);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(6000u, writes.back().u32(rvcp::kTagLC));
    // The record is sent with exactly its given length, without a terminating zero.
    EXPECT_EQ(record, writes.back().field(rvcp::kTagLM));
    EXPECT_EQ(server, writes.back().ip);
    EXPECT_EQ(c.timerAfterWrite, call->timeout);
  }
}

TEST_F(ServerCallTest, CallLogRefusesOversizedRecordsAndOtherStates) {
  givePeer(0, 40000, 0, 0, 0, 0);
  enter(CC_ACCEPT);
  std::vector<uint8_t> big(1400, 'x');
  // 1400 bytes is the first length declined; 1399 still fits and is stored in full.
  EXPECT_EQ(-1, call->SetLogMessage(host, big.data(), 1400, 6000));
  EXPECT_EQ(0, call->SetLogMessage(host, big.data(), 1399, 6000));
  EXPECT_EQ(1399u, call->callLog.logLength);
  enter(CC_RELAY_CSD);
  // Ten bytes would fit, so this is declined for the relay state.
  EXPECT_EQ(-1, call->SetLogMessage(host, big.data(), 10, 6000));
  EXPECT_EQ(-1, call->CallLogHandling());
  enter(CC_ACCEPT_CL);
  call->setTimeout(1000000);
  // An empty record is not written, and the timer is stopped so that it does not come round again
  // with nothing to send.
  EXPECT_EQ(-1, call->WriteServerLog(host, 6000, call->callLog.logRecord, 0));
  EXPECT_EQ(-1, call->timeout);
}

// SRV_CALL from the server as the frame hands it in (peer path, the server's address):
// the parser matches it to the call being punched, merges the new predictions and the
// punch starts over from them.
TEST_F(ServerCallTest, ServerCallThroughTheParserRestartsThePunchWithTheNewPrediction) {
  constexpr uint32_t kServerSsrc = 0x5E5E0001;
  ASSERT_EQ(0, host.createKey(nullptr, 0, kServerSsrc, 0));
  CIpTelephonyState& state = *host.currentState();
  state.peer.valid = 1;
  state.peer.publicIp = peerIp;
  state.peer.publicPort = 40000;
  state.peer.ssrc = host.directoryData().directorySsrc;
  state.peer.requestId = kPeerRequestId;
  copyField(state.peer.name, CIpClientData::kNameSize, "studio2");
  copyField(state.peer.group, CIpClientData::kNameSize, "radio");
  state.state = CC_PUNCH_RSD;
  state.peer.callState = CC_PUNCH_RSD;
  // A punch well under way, so that 150 afterwards can only come from a restart.
  state.peer.punchTries = 12;

  EXPECT_GE(host.receive(serverCall(kServerSsrc), server, 24308, kOwnPort), 0) << host.logText();

  EXPECT_EQ(static_cast<uint32_t>(CC_PUNCH_RSD), state.state);
  EXPECT_EQ(150, state.peer.punchTries);
  // Port 41020 comes from the message, while the state had no recent port before, which proves
  // that the merge happened ahead of the prediction.
  EXPECT_EQ(41020 + 75, state.peer.punchPorts[0]);
  EXPECT_EQ(41000 + 75, state.peer.punchPorts[1]);
  EXPECT_EQ(1u, sentOf(rvcp::kFwdAccept).size());
  const auto accepts = sentOf(rvcp::kContactAccept);
  // Two predicted ports and the local port at the public address; the message gave no local
  // address.
  ASSERT_EQ(3u, accepts.size());
  EXPECT_EQ(41095, accepts[0].port);
  EXPECT_EQ(peerIp, accepts[0].ip);
  EXPECT_EQ(50000, state.timeout);
}

// The call-log reply as it arrives through the server path: LF 65535 ends the log.
TEST_F(ServerCallTest, CallLogReplyThroughTheServerPathEndsTheLog) {
  ASSERT_EQ(0, host.createKey(nullptr, 0, 0x5E5E0002, 0));
  CIpTelephonyState& state = *host.currentState();
  state.peer.valid = 1;
  state.peer.ssrc = host.directoryData().directorySsrc;
  copyField(state.peer.name, CIpClientData::kNameSize, "studio2");
  copyField(state.peer.group, CIpClientData::kNameSize, "radio");
  state.state = CC_ACCEPT;
  state.peer.callState = CC_ACCEPT;
  // Begins the log through the real call, so that the reply meets the state and timer a running
  // log would have.
  ASSERT_GE(state.BeginCallLog(host), 0);
  ASSERT_EQ(static_cast<uint32_t>(CC_ACCEPT_CL), state.state);
  // The header carries the directory SSRC and not the key of the state, so the reply has to be
  // matched to the call through the peer's SSRC.
  qntest::Datagram ok(rvcp::kBeginCallLogOk, host.directoryData().directorySsrc);
  ok.u16(rvcp::kTagLF, 65535);
  host.receive(ok.build(), server, 24308, kOwnPort);
  EXPECT_EQ(65535, state.callLog.logFrequency);
  EXPECT_EQ(static_cast<uint32_t>(CC_ACCEPT), state.state);
  EXPECT_EQ(-1, state.timeout);
}

}  // namespace

namespace {

// The calling unit's side of a call through the server as the datagrams arrive: SRV_READY
// and SRV_ACCEPT from the server (header SSRC: the called unit's, as in its contact
// information) move the call on to the punch.
TEST_F(ServerCallTest, CallThroughTheServerReachesThePunchThroughTheParser) {
  constexpr uint32_t kPeerSsrc = 0x5E5E0003;
  ASSERT_EQ(0, host.connect_by_server("studio2", "radio", peerIp, 40000, 0, 0, kPeerSsrc));
  CIpTelephonyState* state = host.currentState();
  ASSERT_NE(nullptr, state);
  ASSERT_EQ(static_cast<uint32_t>(CC_SRV_PREP_CALL_CSD), state->state) << host.logText();
  // bytes() is given the terminating zero as part of the data, so it is appended as a character;
  // written inside the literal it would be lost.
  const std::string list = std::string("MP2/256") + '\0';
  qntest::Datagram ready(rvcp::kSrvReady, kPeerSsrc);
  ready.text(rvcp::kTagDT, "IP Codec").text(rvcp::kTagDV, "4.5.6");
  ready.bytes(rvcp::kTagSL, list).bytes(rvcp::kTagRL, list);
  ready.text(rvcp::kTagDG, "radio").text(rvcp::kTagDN, "studio2");
  host.receive(ready.build(), server, 24308, kOwnPort);
  // Fetched again after each receive, so that the check follows the state the handler has current
  // by then.
  state = host.currentState();
  ASSERT_EQ(static_cast<uint32_t>(CC_SRV_EXPECT_USER_CSD), state->state) << host.logText();

  qntest::Datagram accept(rvcp::kSrvAccept, kPeerSsrc);
  // The accept answers this unit's own request, so it carries the unit's own id.
  accept.u32(rvcp::kTagRQ, kOwnRequestId).u32(rvcp::kTagNT, 6).u32(rvcp::kTagSC, 1);
  accept.u16(rvcp::kTagRP, 41020).u16(rvcp::kTagNP, 40000).u16(rvcp::kTagXP, 42000);
  accept.u32(rvcp::kTagUC, 0).u16(rvcp::kTagPU, 0).u16(rvcp::kTagNU, 0).u16(rvcp::kTagXU, 0);
  accept.u32(rvcp::kTagDC, 0).u16(rvcp::kTagPD, 0).u16(rvcp::kTagND, 0).u16(rvcp::kTagXD, 0);
  accept.text(rvcp::kTagDG, "radio").text(rvcp::kTagDN, "studio2");
  accept.u32(rvcp::kTagI2, 0).u16(rvcp::kTagP2, 9400).text(rvcp::kTagSF, "MP2/256");
  host.receive(accept.build(), server, 24308, kOwnPort);
  state = host.currentState();
  EXPECT_EQ(static_cast<uint32_t>(CC_PUNCH_CSD), state->state) << host.logText();
  // The counts in the accept are both 0, so the search starts above the recent port: 41095.
  EXPECT_EQ(41020 + 75, state->peer.punchPorts[0]);
  EXPECT_FALSE(sentOf(rvcp::kContactRequest).empty());
}

}  // namespace

namespace {

// The called unit answers the caller's contact request of a forwarded request with the
// caller's own SSRC and request id 0 (its current client's); the caller's call state,
// kept under {ssrc directorySsrc}, takes that answer and goes on to the direct call.
TEST_F(ServerCallTest, ContactAcceptOfAForwardedRequestReachesTheCallingState) {
  CIpClientData contact;
  contact.publicIp = peerIp;
  contact.publicPort = 9150;
  contact.ssrc = 0x5E5E0004;
  copyField(contact.name, CIpClientData::kNameSize, "studio2");
  copyField(contact.group, CIpClientData::kNameSize, "radio");
  // Sends the forwarded request and leaves the new calling state as the current one.
  host.send_fwd_request(contact);
  CIpTelephonyState* state = host.currentState();
  ASSERT_NE(nullptr, state);
  ASSERT_EQ(static_cast<uint32_t>(CC_FWD_REQUEST_CSD), state->state) << host.logText();

  qntest::Datagram accept(rvcp::kContactAccept, host.directoryData().directorySsrc);
  // Neither the id nor the header SSRC is the contact's, so the handler cannot rely on them being
  // 0x5E5E0004 or a known request id.
  accept.u32(rvcp::kTagRQ, 0);
  EXPECT_GE(host.receive(accept.build(), peerIp, 9150, kOwnPort), 0) << host.logText();
  EXPECT_NE(static_cast<uint32_t>(CC_FWD_REQUEST_CSD), host.currentState()->state)
      << host.logText();
  // The query is the first message of a direct call, so finding it shows that the call went on and
  // did not merely leave the waiting state.
  EXPECT_FALSE(sentOf(rvcp::kQuery).empty()) << host.logText();
}

}  // namespace

namespace {

// SRV_REJECT through the parser, sent with the unit's directory SSRC as the server does
// for its forwarded messages: the call is found by the peer's name and group in the
// reject, takes its request id and ends.
TEST_F(ServerCallTest, ServerRejectThroughTheParserMatchesTheCallByNameAndGroup) {
  // A local port of its own, so the call is not found by its ports alone.
  handlerCall(host.directoryData().directorySsrc, CC_SRV_EXPECT_USER_CSD).peer.localPort = 9400;

  qntest::Datagram reject(rvcp::kSrvReject, host.directoryData().directorySsrc);
  // The id differs from the peer's 0x4242, so the request id cannot be what matches the reject to
  // the call.
  reject.u32(rvcp::kTagRQ, 0x5151).u32(rvcp::kTagCC, 0).text(rvcp::kTagCT, "Busy");
  reject.text(rvcp::kTagDG, "radio").text(rvcp::kTagDN, "studio2");
  host.receive(reject.build(), server, 24308, kOwnPort);

  EXPECT_TRUE(host.logged("CIpTelephonyState::onFwdReject (cause=0)\n")) << host.logText();
  // The match merged the reject's request id into the peer before the call ended (the
  // ended call state is gone from the handler, so its record is read from the log).
  EXPECT_NE(std::string::npos, host.logText().find(",5151 / studio2,")) << host.logText();
  const auto status = host.notificationsOf(36);
  ASSERT_FALSE(status.empty());
  // The escape is octal, so the four bytes are the number 14, lowest byte first. The length is
  // given because three of them are zero.
  EXPECT_EQ(std::string("\16\0\0\0", 4), status.back().dataText());
}

}  // namespace

namespace {

// SRV_RELAY_CANCEL through the parser: matching it to the call must not cost the call
// the relay's address, which the stop of the audio names, in the relay states and
// elsewhere.
TEST_F(ServerCallTest, ServerRelayCancelThroughTheParserStopsTheAudioAtTheRelay) {
  const uint32_t relay = hostIp("192.0.2.50");
  for (uint32_t s : {CC_RELAY_CSD, CC_RELAY_RSD, CC_SRV_WAIT_RTP_CSD}) {
    SCOPED_TRACE(s);
    host.init();
    // In the two relay states the cancel ends the call, so this reference must not be used after
    // the receive; the checks below read only the host's records.
    CIpTelephonyState& state = handlerCall(0x5E5E0005, s);
    state.peer.relayIp = relay;
    state.peer.relayPort = 7000;
    state.peer.relayed = 1;

    qntest::Datagram cancel(rvcp::kSrvRelayCancel, host.directoryData().directorySsrc);
    cancel.u32(rvcp::kTagRQ, kPeerRequestId).u32(rvcp::kTagIP, peerIp).u16(rvcp::kTagPT, 40000);
    // SS holds the key the call is kept under, while the header has the directory SSRC.
    cancel.u32(rvcp::kTagSS, 0x5E5E0005);
    host.receive(cancel.build(), server, 24308, kOwnPort);

    // (A cancel the call declines goes round the server path to it once more.)
    const auto stops = host.notificationsOf(6);
    ASSERT_FALSE(stops.empty()) << host.logText();
    for (const auto& stop : stops) {
      EXPECT_EQ(relay, stop.ip);
      EXPECT_EQ(7000u, stop.port);
    }
    // The cancel is confirmed only in the relay states. A call waiting for audio declines it,
    // though its audio has been stopped.
    EXPECT_EQ(s == CC_SRV_WAIT_RTP_CSD ? 0u : 1u, sentOf(rvcp::kRelayCancelOk).size());
  }
}

}  // namespace

namespace {

// The server repeats SRV_CALL while the calling unit repeats FWD_CALL: a repeat that
// reaches the call once it runs through the relay is not taken and leaves the relay's
// address, at which the hang-up stops the audio.
TEST_F(ServerCallTest, RepeatedServerCallLeavesARelayedCallItsRelay) {
  const uint32_t relay = hostIp("192.0.2.50");
  // The key is the same SSRC as in the header of the repeated SRV_CALL, so the message finds this
  // call.
  CIpTelephonyState& state = handlerCall(host.directoryData().directorySsrc, CC_RELAY_RSD);
  state.peer.relayIp = relay;
  state.peer.relayPort = 7000;
  state.peer.relayed = 1;
  state.peer.relayMode = 2;
  host.receive(serverCall(host.directoryData().directorySsrc), server, 24308, kOwnPort);
  // The log line proves that the repeat did reach the call; without it the unchanged address could
  // merely mean that the message was dropped earlier.
  EXPECT_TRUE(host.logged("CIpTelephony_RelayRSD::onFwdCall\n")) << host.logText();
  ASSERT_EQ(static_cast<uint32_t>(CC_RELAY_RSD), state.state);
  EXPECT_EQ(relay, state.peer.relayIp);
  EXPECT_EQ(7000, state.peer.relayPort);

  // Clears what the repeat may have recorded, so that the single stop below belongs to the
  // hang-up.
  host.clearRecords();
  EXPECT_EQ(1, state.onUserBye(host));
  const auto stops = host.notificationsOf(6);
  ASSERT_EQ(1u, stops.size());
  EXPECT_EQ(relay, stops[0].ip);
  EXPECT_EQ(7000u, stops[0].port);
}

}  // namespace
