// The call state's matching and peer records on a recording host: the lookup's rules
// as a table (two empty names match), the merge into the peer, the take-over of a new
// call, the current client, the state timer and the names of the states, and the
// builders' datagrams and notifications.
#include <cstring>
#include <memory>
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

// The peer's public and local addresses differ, and kOther is neither of them, so a match by one
// address cannot pass for a match by another.
const uint32_t kPeer = hostIp("10.0.0.2");
const uint32_t kPeerLocal = hostIp("192.168.0.2");
const uint32_t kOther = hostIp("10.0.0.9");
constexpr uint16_t kPeerPort = 9150;
// Differs from the public port, so a test can also tell which of the peer's two ports was
// compared.
constexpr uint16_t kPeerLocalPort = 9152;
constexpr uint32_t kPeerSsrc = 0x11223344;
// Serves as the directory's SSRC. It must stay different from the peer's and the unit's own,
// because the lookup has separate rules for it.
constexpr uint32_t kD = 0xD1D2D3D4;
constexpr uint32_t kOwnSsrc = 0x0A0B0C0D;

// Gives the tests one call on a recording host. The constructor sets up the directory and the
// unit's identity, holdCall() writes a peer straight into the call, and the tests then call single
// methods and read the peer, the current client and the host's records.
class Match : public testing::Test {
 protected:
  Match() {
    host.init();
    host.directoryData().directorySsrc = kD;
    // The tests of datagrams sent through the server expect this address as their destination.
    host.directoryData().directoryServers.push_back({"10.9.9.9", ""});
    CIpClientData own = CIpClientData::defaultOwnIdentity();
    own.ssrc = kOwnSsrc;
    // Differs from the 0x42 that holdCall() gives the peer, so a datagram shows whose request id
    // it carries.
    own.requestId = 0xABCD;
    copyField(own.name, sizeof own.name, "Studio Own");
    copyField(own.group, sizeof own.group, "west");
    // Must follow the host's setup, because the call is built on the host's own server record and
    // keeps its address as forwardTarget.
    call = std::make_unique<CIpTelephonyState>(fieldsOf(host).serverRecord(),
                                               std::vector<CIpClientData>{own});
    call->ownPort = 9151;
    // Building a call writes to the log, so the records are cleared to let a test see only what it
    // caused itself.
    host.clearRecords();
  }

  // A call with a named peer in the given call state.
  void holdCall(uint32_t state, const char* name = "Studio A", const char* group = "east") {
    // Writes only the fields below; the current client, the relay fields and the timers keep what
    // they had, so a test that needs them must set them itself.
    CIpClientData& p = call->peer;
    p.valid = 1;
    p.publicIp = kPeer;
    p.publicPort = kPeerPort;
    p.localIp = kPeerLocal;
    p.localPort = kPeerLocalPort;
    p.ssrc = kPeerSsrc;
    p.requestId = 0x42;
    // The lookup answers with this copy of the state and not with call->state, so both have to be
    // set.
    p.callState = state;
    copyField(p.name, sizeof p.name, name);
    copyField(p.group, sizeof p.group, group);
    call->state = state;
  }

  // Declared before the host and the call, so it exists before they are built and is destroyed
  // after them.
  qntest::ManualClock clock;
  qntest::RecordingHost host;
  // Declared after the host, so it is destroyed first; it holds a pointer to the host's server
  // record.
  std::unique_ptr<CIpTelephonyState> call;
};

// One row of the lookup table: the state of the call, the SSRCs on both sides, the received record
// and whether the two should match. Fields ending in 2 belong to the received record.
struct RuleCase {
  const char* name;
  uint32_t callState;
  const char* peerName;  // the call's peer ("" none)
  uint32_t peerSsrc;
  uint32_t ownSsrc;
  // the received record
  const char* name2;
  const char* group2;
  uint32_t ip;
  uint16_t port;
  uint32_t ssrc;
  uint32_t requestId;
  // True expects the row's callState as the result, false expects CC_INVALID.
  bool matches;
};

TEST_F(Match, LookupRulesTable) {
  // clang-format off
  const std::vector<RuleCase> cases = {
      {"two empty names and groups match", CC_ACCEPT, "", kPeerSsrc, kOwnSsrc,
       "", "", kOther, 1, 0x99, 0, true},
      {"equal name and group", CC_ACCEPT, "Studio A", kPeerSsrc, kOwnSsrc,
       "Studio A", "east", kOther, 1, 0x99, 0, true},
      {"equal name, other group", CC_ACCEPT, "Studio A", kPeerSsrc, kOwnSsrc,
       "Studio A", "west", kOther, 1, 0x99, 0, false},
      {"a name against none", CC_ACCEPT, "Studio A", kPeerSsrc, kOwnSsrc,
       "", "", kOther, 1, 0x99, 0, false},
      {"the peer's SSRC", CC_ACCEPT, "Studio A", kPeerSsrc, kOwnSsrc,
       "", "", kOther, 1, kPeerSsrc, 0, true},
      {"a peer with the directory SSRC at the same address", CC_ACCEPT, "Studio A", kD, kOwnSsrc,
       "", "", kPeer, kPeerPort, 0x99, 0, true},
      {"a peer with the directory SSRC, another port", CC_ACCEPT, "Studio A", kD, kOwnSsrc,
       "", "", kPeer, kPeerPort + 1, 0x99, 0, false},
      {"punching: the peer's local address", CC_PUNCH_CSD, "Studio A", kPeerSsrc, kOwnSsrc,
       "", "", kPeerLocal, 7, 0x99, 0, true},
      {"not punching: the peer's local address", CC_EXPECT_USER_CSD, "Studio A", kPeerSsrc,
       kOwnSsrc, "", "", kPeerLocal, 7, 0x99, 0, false},
      {"the local address and port, peer with the directory SSRC", CC_ACCEPT, "Studio A", kD,
       kOwnSsrc, "", "", kPeerLocal, kPeerLocalPort, 0x99, 0, true},
      {"the local address without a port", CC_ACCEPT, "Studio A", kD, kOwnSsrc,
       "", "", kPeerLocal, 0, 0x99, 0, false},
      {"own directory SSRC in a server call: address and request id", CC_SRV_EXPECT_USER_CSD,
       "Studio A", kPeerSsrc, kOwnSsrc, "", "", kPeer, 1, kD, 0x42, true},
      {"own directory SSRC in a server call: another request id", CC_SRV_EXPECT_USER_CSD,
       "Studio A", kPeerSsrc, kOwnSsrc, "", "", kPeer, 1, kD, 0x43, false},
      {"own directory SSRC in a server call: names", CC_FWD_REQUEST_RSD, "Studio A", kPeerSsrc,
       kOwnSsrc, "Studio A", "east", kOther, 1, kD, 0, true},
      {"own directory SSRC outside server calls", CC_EXPECT_USER_CSD, "Studio A", kPeerSsrc,
       kOwnSsrc, "Studio A", "east", kOther, 1, kD, 0, false},
      {"own directory SSRC outside server calls, own SSRC the directory's", CC_EXPECT_USER_CSD,
       "Studio A", kPeerSsrc, kD, "Studio A", "east", kOther, 1, kD, 0, true},
      {"own directory SSRC: the peer's port with the directory SSRC", CC_RELAY_CSD, "Studio A", kD,
       kOwnSsrc, "", "", kOther, kPeerLocalPort, kD, 0, true},
  };
  // clang-format on
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores the peer for each row, because a match merges the received record into it and would
    // otherwise change the rows that follow.
    holdCall(c.callState, c.peerName);
    // holdCall() fills in the group "east" by default; with that left in place the empty names
    // would agree but the groups would not, and the first row could not match.
    if (c.peerName[0] == '\0') copyField(call->peer.group, sizeof call->peer.group, "");
    // Has to come after holdCall(), which writes kPeerSsrc.
    call->peer.ssrc = c.peerSsrc;
    // The last but one row sets this to the directory's SSRC, which makes a record match that the
    // row before it refuses.
    call->ownIdentities[0].ssrc = c.ownSsrc;
    CIpClientData r;
    copyField(r.name, sizeof r.name, c.name2);
    copyField(r.group, sizeof r.group, c.group2);
    r.publicIp = c.ip;
    r.publicPort = c.port;
    r.ssrc = c.ssrc;
    r.requestId = c.requestId;
    const uint32_t result = call->StackGetState(host, r, rvcp::kBye);
    EXPECT_EQ(c.matches ? c.callState : CC_INVALID, result) << host.logText();
    host.clearRecords();
  }
}

// No peer has been marked valid, which the log shows as sz=0, so there is nothing to compare the
// record with.
TEST_F(Match, NoCallMatchesNothing) {
  CIpClientData r;
  EXPECT_EQ(CC_INVALID, call->StackGetState(host, r, rvcp::kBye));
  EXPECT_TRUE(host.logged("CIpTelephonyState::StackGetState:Find:(sz=0,state=0,"));
}

// A match is not read-only: fields the received record carries overwrite the peer's, while empty
// or zero ones leave it alone. The request id and the punch ports have conditions of their own,
// which the test checks with values that differ on both sides.
TEST_F(Match, AMatchMergesTheRecordIntoThePeer) {
  holdCall(CC_PUNCH_CSD);
  // Differs from the 1 in the received record, so an overwritten port would show.
  call->peer.punchPorts[0] = 5000;
  CIpClientData r;
  r.ssrc = kPeerSsrc + 1;
  r.publicIp = kPeerLocal;  // punching: the local address matches
  r.publicPort = 0;
  r.localPort = 6000;
  r.requestId = 0x77;
  r.relayIp = hostIp("10.7.7.7");
  r.recentPort = 4321;
  r.punchPorts[0] = 1;
  r.connectionType = 1;
  copyField(r.group, sizeof r.group, "north");
  // The type of message matters here: the record's request id 0x77 is not taken over for a QUERY.
  EXPECT_EQ(CC_PUNCH_CSD, call->StackGetState(host, r, rvcp::kQuery));
  const CIpClientData& p = call->peer;
  EXPECT_EQ(0x42u, p.requestId) << "QUERY does not carry the call's request id";
  EXPECT_EQ(kPeerLocal, p.publicIp);
  EXPECT_EQ(kPeerPort, p.publicPort) << "a zero port leaves the peer's";
  EXPECT_EQ(kPeerLocal, p.localIp);
  EXPECT_EQ(6000, p.localPort);
  EXPECT_EQ(kPeerSsrc + 1, p.ssrc);
  EXPECT_STREQ("Studio A", p.name) << "an empty name leaves the peer's";
  EXPECT_STREQ("north", p.group);
  EXPECT_EQ(hostIp("10.7.7.7"), p.relayIp);
  EXPECT_EQ(4321, p.recentPort);
  EXPECT_EQ(1u, p.connectionType);
  EXPECT_EQ(5000, p.punchPorts[0]) << "punch ports stay while punching";
  EXPECT_TRUE(host.logged("CIpTelephonyState::StackGetState:Found: "));

  r.ssrc = p.ssrc;
  // The same record with ALERTING, a type that does carry the call's request id, so 0x77 now
  // replaces 0x42.
  EXPECT_EQ(CC_PUNCH_CSD, call->StackGetState(host, r, rvcp::kAlerting));
  EXPECT_EQ(0x77u, call->peer.requestId);
}

TEST_F(Match, TheLookupGivesThePeersCallState) {
  holdCall(CC_ACCEPT);
  // Differs from call->state, so the result shows which of the two copies the lookup reads.
  call->peer.callState = CC_WAIT_RTP_CSD;
  CIpClientData r;
  r.ssrc = kPeerSsrc;
  EXPECT_EQ(CC_WAIT_RTP_CSD, call->StackGetState(host, r, rvcp::kBye));
  // 30 is no state of the call, so the lookup gives CC_INVALID even though the SSRC still matches
  // the peer.
  call->peer.callState = 30;
  EXPECT_EQ(CC_INVALID, call->StackGetState(host, r, rvcp::kBye));
}

// Follows the call's single peer slot through three steps: an idle call takes a peer, the same
// peer again is refused with -1, and a slot that has been freed takes a peer without names.
TEST_F(Match, StackCreateStateTakesANewCall) {
  call->state = CC_IDLE;
  ASSERT_EQ(0, call->StackCreateState(host, kPeer, kPeerPort, 9200, kPeerLocal, 7, kPeerSsrc, 0x5,
                                      "Studio A", "east", 2, CC_CONTACT_RSD));
  const CIpClientData& p = call->peer;
  EXPECT_EQ(1, p.valid);
  EXPECT_EQ(kPeer, p.publicIp);
  EXPECT_EQ(kPeerPort, p.publicPort);
  EXPECT_EQ(9200, p.receivePort);
  EXPECT_EQ(kPeerLocal, p.localIp);
  EXPECT_EQ(7, p.localPort);
  EXPECT_EQ(kPeerSsrc, p.ssrc);
  EXPECT_EQ(0x5u, p.requestId);
  EXPECT_STREQ("Studio A", p.name);
  EXPECT_EQ(2u, p.connectionType);
  // The peer's copy is taken before the call moves on: the peer holds CC_IDLE while the call is
  // already in CC_CONTACT_RSD.
  EXPECT_EQ(CC_IDLE, p.callState) << "the state when the call was taken";
  EXPECT_EQ(150, p.punchTries) << "a new peer starts from the template record";
  EXPECT_EQ(CC_CONTACT_RSD, call->state);
  EXPECT_TRUE(host.logged("CIpTelephonyState::StackCreateState:Created: (state=0,name=Studio A,"))
      << host.logText();

  // The same peer again matches (and merges): nothing new.
  EXPECT_EQ(-1, call->StackCreateState(host, kPeer, kPeerPort, 9200, 0, 0, kPeerSsrc, 0x6,
                                       "Studio A", "east", 2, CC_CONTACT_CSD));
  // The second attempt asked for CC_CONTACT_CSD; since it was refused, the call keeps its earlier
  // state.
  EXPECT_EQ(CC_CONTACT_RSD, call->state);

  // Frees the slot; with the flag still set the same SSRC would match again and the next call
  // would return -1.
  call->peer.valid = 0;
  ASSERT_EQ(0, call->StackCreateState(host, kPeer, kPeerPort, 0, 0, 0, kPeerSsrc, 0, nullptr,
                                      nullptr, 1, 40));
  EXPECT_TRUE(host.logged(
      "CIpTelephonyState::StackCreateState:Created:(<NO NAME>,ip=a000002,port=9150,ssrc=11223344,"
      "state=40)\n"));
  EXPECT_EQ(CC_INVALID, call->state);
}

TEST_F(Match, TheCurrentClientIsClearedAndSet) {
  // A value from an earlier client; it must read 0 afterwards, which shows that the whole record
  // is cleared before it is filled.
  call->currentClient.relayIp = 5;
  call->state = CC_PREP_CALL_RSD;
  // The name of 40 characters is cut to 31 plus the closing NUL, and a null group becomes an empty
  // one.
  call->setCurrentClient(kPeer, 0, 0, 9, kPeerSsrc, 0x42, std::string(40, 'x').c_str(), nullptr, 1);
  const CIpClientData& c = call->currentClient;
  EXPECT_EQ(kPeer, c.publicIp);
  EXPECT_EQ(0, c.publicPort);
  EXPECT_EQ(9, c.localPort);
  EXPECT_EQ(0u, c.relayIp);
  EXPECT_EQ(std::string(31, 'x'), c.name);
  EXPECT_STREQ("", c.group);
  EXPECT_EQ(1u, c.connectionType);
  // The client's state is not a parameter; it is copied from the call's state at that moment,
  // which the log shows as s=7.
  EXPECT_EQ(CC_PREP_CALL_RSD, c.callState);
  EXPECT_TRUE(
      host.logged("CIpTelephonyState::setCurrentClient (ip=10.0.0.2,port=0,lport=9,"
                  "ssrc=11223344,req=42,name=" +
                  std::string(31, 'x') + ",grp=,(my-ssrc=a0b0c0d),s=7,1)\n"))
      << host.logText();
  // Called without the last argument, the connection type is 2.
  call->setCurrentClient(kPeer, kPeerPort, kPeerPort, 1, 2, "a", "b");
  EXPECT_EQ(2u, call->currentClient.connectionType);
}

// Covers both outcomes of takeClient(): a current client at the peer's address is merged into the
// peer, and one at another address replaces it.
TEST_F(Match, TakeClientMakesTheCurrentClientThePeer) {
  holdCall(CC_CONTACT_CSD);
  // The peer's SSRC must be missing for the test to see it filled in from the client.
  call->peer.ssrc = 0;
  // Starts from an empty record, so the group, the local address and the request id are unset and
  // the test can see what the merge does with such fields.
  call->currentClient = CIpClientData();
  call->currentClient.publicIp = kPeer;
  call->currentClient.publicPort = kPeerPort;
  call->currentClient.ssrc = 0x99;
  call->currentClient.recentPort = 3333;
  copyField(call->currentClient.name, sizeof call->currentClient.name, "New name");
  call->state = CC_PREP_CALL_CSD;
  call->takeClient();
  EXPECT_EQ(0x99u, call->peer.ssrc) << "the peer had none";
  EXPECT_STREQ("New name", call->peer.name);
  EXPECT_STREQ("east", call->peer.group);
  // The peer held kPeerLocal before, so this also shows that the public address overwrites an
  // older local one.
  EXPECT_EQ(kPeer, call->peer.localIp) << "no local address: the public one";
  EXPECT_EQ(3333, call->peer.recentPort);
  EXPECT_EQ(0x42u, call->peer.requestId);
  EXPECT_EQ(CC_PREP_CALL_CSD, call->peer.callState);
  EXPECT_TRUE(host.logged("CIpTelephonyState::takeClient:Found Client: "));

  // The new public address is enough for the client not to be found, so it becomes the peer and
  // brings its own request id 0x77 along.
  call->currentClient.publicIp = kOther;
  call->currentClient.requestId = 0x77;
  call->takeClient();
  EXPECT_EQ(kOther, call->peer.publicIp);
  EXPECT_EQ(0x77u, call->peer.requestId);
  EXPECT_EQ(1, call->peer.valid);
  EXPECT_TRUE(host.logged("CIpTelephonyState::takeClient:Did not find Client: "));
}

// Checks three questions about a sender: whether an address belongs to the connected peer, whether
// the last datagram came from that peer, and whether the peer's state counts as a late arrival.
TEST_F(Match, TheConnectedClientAndLateArrivals) {
  holdCall(CC_WAIT_RTP_CSD);
  call->currentClient = CIpClientData();
  // An address other than the peer's leaves the current client empty.
  call->takeConnectedClient(kOther, kPeerPort);
  EXPECT_EQ(0u, call->currentClient.publicIp);
  call->takeConnectedClient(kPeer, kPeerPort);
  EXPECT_EQ(kPeer, call->currentClient.publicIp);
  EXPECT_STREQ("Studio A", call->currentClient.name);

  // Address and port have to fit as a pair: public with public or local with local. The third row
  // mixes the public address with the local port and is refused. The last two rows differ only in
  // the relayed flag.
  struct {
    uint32_t ip;
    uint16_t port;
    bool relayed;
    bool expected;
  } sources[] = {{kPeer, kPeerPort, false, true},
                 {kPeerLocal, kPeerLocalPort, false, true},
                 {kPeer, kPeerLocalPort, false, false},
                 {hostIp("10.7.7.7"), 40000, false, false},
                 {hostIp("10.7.7.7"), 40000, true, true}};
  // Set for all the rows, so knowing the relay's address is not enough; it counts only while the
  // peer is marked as relayed.
  call->peer.relayIp = hostIp("10.7.7.7");
  call->peer.relayPort = 40000;
  for (const auto& s : sources) {
    call->received.sourceIp = s.ip;
    call->received.sourcePort = s.port;
    call->peer.relayed = s.relayed ? 1 : 0;
    EXPECT_EQ(s.expected, call->IsConnectedClient()) << s.ip << ":" << s.port;
  }
  // Walks through all the states, so a new state makes this test decide on which side it belongs.
  for (uint32_t state = 0; state < CIpTelephonyState::kStateCount; ++state) {
    call->peer.callState = state;
    // The six states that count as a late arrival, by number; 1 is the accept state, 19 is
    // SRV_WAIT_RTP_RSD and 24 is ACCEPT_CL in the name tables.
    const bool late =
        state == 1 || state == 10 || state == 11 || state == 18 || state == 19 || state == 24;
    EXPECT_EQ(late, call->checkLateArrival()) << state;
  }
  // The accept state counted as late above; without a valid peer the answer is false regardless of
  // the state.
  call->peer.valid = 0;
  call->peer.callState = CC_ACCEPT;
  EXPECT_FALSE(call->checkLateArrival());
}

// The timer lives in the call and is mirrored in one record: the peer if it is valid, otherwise
// the current client if it has an address. The test adds these records one at a time and then
// counts down, restores and clears the timer.
TEST_F(Match, TheTimerMirrorsAndCountsDown) {
  // No peer and no client yet, so only the call's own timer is set. The log shows the value before
  // the change: 2147483647, the mark of a timer that was never set.
  call->setTimeout(5);
  EXPECT_TRUE(
      host.logged("OLD VAL: CIpTelephonyState::setTimeout: t=5 v=0 cct=-1 to=2147483647 "
                  "s=0\n"))
      << host.logText();
  // A public address is what makes the current client count as present.
  call->currentClient.publicIp = kPeer;
  call->setTimeout(6);
  EXPECT_EQ(6, call->currentClient.timeout);
  holdCall(CC_ACCEPT);
  // With a valid peer the value goes to the peer, and the client keeps its 6.
  call->setTimeout(3000000);
  EXPECT_EQ(3000000, call->peer.timeout);
  EXPECT_EQ(6, call->currentClient.timeout);

  // 3000000 less 1000000 leaves 2000000. The next step takes off exactly that much, and reaching
  // zero is reported as -1, in the peer as well as in the call.
  EXPECT_EQ(2000000, call->countDown(1000000));
  EXPECT_EQ(2000000, call->peer.timeout);
  EXPECT_EQ(-1, call->countDown(2000000));
  EXPECT_EQ(-1, call->peer.timeout);
  EXPECT_EQ(-1, call->timeout);

  call->peer.timeout = 700;
  EXPECT_EQ(700, call->restoreTimeout());
  // A peer whose timer was never set has nothing to restore, so the call's own value 9 is used.
  call->peer.timeout = CIpTelephonyState::kNewTimeout;
  call->timeout = 9;
  EXPECT_EQ(9, call->restoreTimeout());
  call->peer.valid = 0;
  // Without a valid peer the answer is -1 and not the call's own 9.
  EXPECT_EQ(-1, call->restoreTimeout());
  // Removes the last record that counts as a call; the peer is already invalid. The next countdown
  // then leaves 55 as it is, although 1000 would have run it out.
  call->currentClient.publicIp = 0;
  call->timeout = 55;
  EXPECT_EQ(55, call->countDown(1000)) << "no call: nothing counts";

  host.clearRecords();
  holdCall(CC_ACCEPT);
  call->setIdle();
  EXPECT_EQ(CC_IDLE, call->state);
  EXPECT_EQ(0, call->peer.valid);
  EXPECT_EQ(-1, call->peer.timeout);
  EXPECT_TRUE(host.logged("CIpTelephonyState::IDLE\n"));
  // setIdle() has just ended the call, so a new one is put in place for reset().
  holdCall(CC_ACCEPT);
  // Set by hand, because the default of 0 would hide whether reset() clears it.
  call->serverFallback = 1;
  call->reset();
  EXPECT_EQ(0, call->serverFallback);
  EXPECT_TRUE(host.logged("CIpTelephonyState::reset (0)\n"));
}

TEST_F(Match, GivingUpEndsTheCall) {
  holdCall(CC_CONTACT_CSD);
  // Gives the current client an address and an SSRC, so the checks for zero below prove that they
  // were cleared.
  call->currentClient = call->peer;
  call->serverFallback = 1;
  call->priv_timedout(host);
  EXPECT_TRUE(host.logged("CIpTelephonyState::priv_timedout (ct=2, sz=1)\n"));
  EXPECT_EQ(CC_IDLE, call->state);
  EXPECT_EQ(0u, call->currentClient.publicIp);
  EXPECT_EQ(0u, call->currentClient.ssrc);
  EXPECT_EQ(0, call->serverFallback);
}

// The states have two sets of names, one mixed case and one upper case. The second answers INVALID
// for any number past 25 that is tried here, however large, so a bad state can still be logged.
TEST_F(Match, StateNames) {
  EXPECT_STREQ("Idle", CIpTelephonyState::logName(0));
  EXPECT_STREQ("AcceptState", CIpTelephonyState::logName(1));
  EXPECT_STREQ("FwdRequestRSD", CIpTelephonyState::logName(22));
  EXPECT_STREQ("IDLE", CIpTelephonyState::timeoutLogName(0));
  EXPECT_STREQ("SRV_WAIT_RTP_RSD", CIpTelephonyState::timeoutLogName(19));
  EXPECT_STREQ("SUSPEND", CIpTelephonyState::timeoutLogName(23));
  EXPECT_STREQ("ACCEPT_CL", CIpTelephonyState::timeoutLogName(24));
  EXPECT_STREQ("BYE", CIpTelephonyState::timeoutLogName(25));
  EXPECT_STREQ("INVALID", CIpTelephonyState::timeoutLogName(26));
  EXPECT_STREQ("INVALID", CIpTelephonyState::timeoutLogName(1000));
}

TEST_F(Match, ANewStateStartsWithItsDefaults) {
  EXPECT_EQ(CC_IDLE, call->state);
  EXPECT_EQ(CIpTelephonyState::kNewTimeout, call->timeout);
  EXPECT_EQ(0xFFFF, call->callLog.logFrequency);
  EXPECT_EQ(0, call->capability.encoderOk);
  EXPECT_EQ(2u, call->peer.connectionType);
  EXPECT_EQ(150, call->currentClient.punchTries);
  // Compares addresses: the call points at the host's record and does not copy it, so the host has
  // to outlive the call.
  EXPECT_EQ(&fieldsOf(host).serverRecord(), call->forwardTarget);
  // The fixture cleared the log after building its own call, so a second call is built to see the
  // line again. It shows req=abcd, the request id of the identity passed in.
  CIpTelephonyState other(fieldsOf(host).serverRecord(), call->ownIdentities);
  EXPECT_TRUE(host.logged("CIpTelephonyState:Construct:(req=abcd,ip=0,port=9150,lip=0,lport=0)\n"))
      << host.logText();
}

// Splits a run of names at their NULs. The run is 15 bytes long: AAC ends at offset 3, offset 4 is
// an empty name that is skipped, and G.722 fills offsets 5 to 9. The log line therefore gives 10,
// where that name ends, and 15, the whole length.
TEST_F(Match, ExtractCodecSplitsAndSkipsEmptyNames) {
  const char run[] = "AAC\0\0G.722\0Opus";  // the last without its NUL
  std::vector<std::string> list{"first"};
  // One less than sizeof leaves out the literal's closing NUL, so the last name is ended by the
  // length alone. The result 4 is the size of the whole list, including the entry that was already
  // there.
  EXPECT_EQ(4u, CIpTelephonyState::extractCodec(run, sizeof run - 1, list));
  EXPECT_EQ((std::vector<std::string>{"first", "AAC", "G.722", "Opus"}), list);
  EXPECT_TRUE(host.logged("CIpTelephonyState::extractCodec(G.722, 10, 15)\n")) << host.logText();
}

// ---- builders

TEST_F(Match, RejectGoesToTheCurrentClientWithItsCause) {
  holdCall(CC_ACCEPT);
  // A client unlike the peer in address, port and SSRC, so the datagram shows which of the two it
  // was sent to.
  call->setCurrentClient(kOther, 9170, 9170, 0x99, 0x31, "B", "east");
  call->capability.encoderOk = 1;
  // The cause code follows from these two flags: a failed decoder with a working encoder gives 2,
  // and both working gives 0 further down.
  call->capability.decoderOk = 0;
  call->makeReject(host, "Decoder not ok");
  ASSERT_EQ(1u, host.datagrams.size());
  const SentDatagram& d = host.datagrams[0];
  EXPECT_EQ(rvcp::kReject, d.type());
  EXPECT_EQ(0x99u, d.ssrc());
  EXPECT_EQ(kOther, d.ip);
  EXPECT_EQ(9170, d.port);
  // The datagram leaves from the call's own port, which the fixture set to 9151.
  EXPECT_EQ(9151, d.localPort);
  EXPECT_EQ(0x31u, d.u32(rvcp::kTagRQ));
  EXPECT_EQ(2u, d.u32(rvcp::kTagCC));
  // The text is sent with its NUL: 14 characters and one more byte make 15.
  EXPECT_EQ(std::string("Decoder not ok\0", 15), d.field(rvcp::kTagCT));
  EXPECT_EQ(CC_ACCEPT, call->state) << "a call in progress stays";
  EXPECT_TRUE(host.logged("CIpTelephonyState: Rejecting: Decoder not ok\n"));

  call->peer.valid = 0;
  call->capability.encoderOk = call->capability.decoderOk = 1;
  call->makeReject(host, "Reject");
  EXPECT_EQ(0u, host.datagrams[1].u32(rvcp::kTagCC));
  EXPECT_EQ(CC_IDLE, call->state) << "no call: the state goes idle";
}

TEST_F(Match, ForwardedRejectGoesToTheServer) {
  // The client has no address here, yet the reject can be sent, because it travels to the server
  // and names the client by group and name.
  call->setCurrentClient(0, 0, 0, 0x99, 0x31, "Studio B", "east");
  // A null text falls back to "Busy".
  call->FwdRejectBusy(host, nullptr);
  ASSERT_EQ(1u, host.datagrams.size());
  const SentDatagram& d = host.datagrams[0];
  // Datagrams for the server do not leave through the call's port, and the port is recorded as 0.
  // They carry the directory's SSRC instead of the client's 0x99.
  EXPECT_FALSE(d.fromPort);
  EXPECT_EQ(hostIp("10.9.9.9"), d.ip);
  EXPECT_EQ(0, d.port);
  EXPECT_EQ(rvcp::kFwdReject, d.type());
  EXPECT_EQ(kD, d.ssrc());
  EXPECT_EQ("east", d.text(rvcp::kTagDG));
  EXPECT_EQ("Studio B", d.text(rvcp::kTagDN));
  EXPECT_EQ(0x31u, d.u32(rvcp::kTagRQ));
  EXPECT_EQ(1u, d.u32(rvcp::kTagCC));
  EXPECT_EQ("Busy", d.text(rvcp::kTagCT));
  EXPECT_TRUE(host.logged("CIpTelephonyState::FwdRejectBusy: Rejecting beacuse busy\n"));
}

// Sends the four messages of one call in a row to compare their ids. CALL carries the unit's own
// SSRC and request id, ALERTING carries the peer's, and BYE has no request id at all.
TEST_F(Match, CallAlertingAcceptAndByeCarryTheCallsIds) {
  holdCall(CC_PREP_CALL_CSD);
  call->setCurrentClient(kPeer, kPeerPort, kPeerPort, kPeerSsrc, 0, "Studio A", "east");
  // Longer than the format field can hold: of the 600 characters 511 are sent, and with the
  // closing NUL the field is 512 bytes.
  host.codecNames = {std::string(600, 'F')};
  call->makeCall(host);
  call->makeAlerting(host);
  call->makeAccept(host);
  call->makeBye(host);
  ASSERT_EQ(4u, host.datagrams.size());
  const SentDatagram& c = host.datagrams[0];
  EXPECT_EQ(rvcp::kCall, c.type());
  EXPECT_EQ(kOwnSsrc, c.ssrc());
  EXPECT_EQ(0xABCDu, c.u32(rvcp::kTagRQ));
  EXPECT_EQ(std::string(511, 'F') + '\0', c.field(rvcp::kTagSF));
  // Starts at 1 because the CALL at index 0 carries the unit's own SSRC, checked above; the other
  // three carry the peer's.
  for (size_t i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kPeerSsrc, host.datagrams[i].ssrc());
    EXPECT_EQ(kPeer, host.datagrams[i].ip);
    EXPECT_EQ(9151, host.datagrams[i].localPort);
    EXPECT_TRUE(host.datagrams[i].scrambled());
  }
  EXPECT_EQ(0x42u, host.datagrams[1].u32(rvcp::kTagRQ));
  EXPECT_EQ(rvcp::kAccept, host.datagrams[2].type());
  EXPECT_EQ(rvcp::kBye, host.datagrams[3].type());
  EXPECT_FALSE(host.datagrams[3].has(rvcp::kTagRQ));
}

// No call is held, so the SSRC, request id, address and port can only come from the arguments. The
// group and the name come from the unit's own identity.
TEST_F(Match, ContactMessagesGoToTheGivenAddress) {
  call->makeContactRequest(host, kOwnSsrc, 0x42, kOther, 9300);
  call->makeContactAccept(host, kPeerSsrc, 0x43, kOther, 9301);
  ASSERT_EQ(2u, host.datagrams.size());
  EXPECT_EQ(rvcp::kContactRequest, host.datagrams[0].type());
  EXPECT_EQ(kOther, host.datagrams[0].ip);
  EXPECT_EQ(9300, host.datagrams[0].port);
  EXPECT_EQ("west", host.datagrams[0].text(rvcp::kTagGN));
  EXPECT_EQ("Studio Own", host.datagrams[0].text(rvcp::kTagDN));
  EXPECT_EQ(0x42u, host.datagrams[0].u32(rvcp::kTagRQ));
  EXPECT_EQ(kPeerSsrc, host.datagrams[1].ssrc());
  EXPECT_EQ(0x43u, host.datagrams[1].u32(rvcp::kTagRQ));
}

TEST_F(Match, InCallDataComesFromTheHostBlock) {
  holdCall(CC_ACCEPT);
  // Copied without a NUL; the length set on the next line decides how much is sent, so the fields
  // hold exactly three bytes.
  std::memcpy(host.hostData, "abc", 3);
  host.hostDataLength = 3;
  call->makeOurDecInfo(host, false);
  // The flag chooses the way: false sends from the call's port, true sends to the server's
  // address.
  call->makeOurDecInfo(host, true);
  call->sendArbData(host, rvcp::kRs232Bin, false);
  call->makeStartInfo(host, false);
  ASSERT_EQ(4u, host.datagrams.size());
  EXPECT_EQ("abc", host.datagrams[0].field(rvcp::kTagDD));
  EXPECT_TRUE(host.datagrams[0].fromPort);
  EXPECT_FALSE(host.datagrams[1].fromPort);
  EXPECT_EQ(hostIp("10.9.9.9"), host.datagrams[1].ip);
  EXPECT_EQ(rvcp::kRs232Bin, host.datagrams[2].type());
  EXPECT_EQ("abc", host.datagrams[2].field(rvcp::kTagAD));
  EXPECT_EQ("abc", host.datagrams[3].field(rvcp::kTagSI));
}

TEST_F(Match, RoundTripCarriesTheWallClock) {
  holdCall(CC_ACCEPT);
  // Split into 1766300000 seconds, which fit 32 bits, and a rest of 123 milliseconds, sent as
  // 123000 microseconds.
  clock.setWallMs(1766300000123ull);  // whole milliseconds: microseconds 123000
  call->makeRoundTrip(host);
  ASSERT_EQ(1u, host.datagrams.size());
  EXPECT_EQ(kOwnSsrc, host.datagrams[0].ssrc());
  const uint32_t seconds = static_cast<uint32_t>(1766300000123ull / 1000);
  EXPECT_EQ(seconds, host.datagrams[0].u32(rvcp::kTagS1));
  EXPECT_EQ(123000u, host.datagrams[0].u32(rvcp::kTagM1));
  // The call keeps the time it sent, besides putting it in the datagram.
  EXPECT_EQ(seconds, call->measure.roundTripSentSec);
  // The log line holds the time in microseconds as a 32-bit number, which wraps around:
  // 1766300000123000 is printed as 3289577592. The expected text is computed in the same width to
  // wrap alike.
  EXPECT_TRUE(host.logged("+ CIpTelephony_AcceptState::Send Roundtrip = " +
                          std::to_string(static_cast<uint32_t>(seconds * 1000000u + 123000u)) +
                          " us\n"))
      << host.logText();
}

TEST_F(Match, TheAudioStartAndTheUserAlert) {
  holdCall(CC_WAIT_RTP_CSD);
  call->makeHostStartConnect(host, kPeer, kPeerPort, 1);
  ASSERT_EQ(1u, host.notifications.size());
  EXPECT_EQ(5, host.notifications[0].number);
  // The last argument, 1, arrives as a four-byte number with the low byte first.
  EXPECT_EQ(std::string("\x01\0\0\0", 4), host.notifications[0].dataText());
  EXPECT_EQ(kPeer, host.notifications[0].ip);
  EXPECT_EQ(kPeerPort, host.notifications[0].port);
  EXPECT_TRUE(host.logged("makeHostStartConnect to: ip=10.0.0.2,port=9150\n"));

  call->alertUser(host);
  ASSERT_EQ(2u, host.notifications.size());
  const qntest::SentNotification& alert = host.notifications[1];
  EXPECT_EQ(14, alert.number);
  // The length 14 is given because the text has NULs inside: 8 and 4 characters, each followed by
  // one. The address and port follow as raw bytes in the machine's own order with no gap, making
  // 20 bytes in all.
  std::string expected = std::string("Studio A\0east\0", 14);
  expected.append(reinterpret_cast<const char*>(&kPeer), 4);
  expected.append(reinterpret_cast<const char*>(&kPeerPort), 2);
  EXPECT_EQ(expected, alert.dataText());
  EXPECT_EQ(kPeer, alert.ip);
}

}  // namespace
