// The events of a direct call on one call state, each in the states that handle it
// and in some that do not: the next state, the datagrams with their destination and
// header SSRC, the notifications and connection statuses, the timer and the result.
#include <algorithm>
#include <functional>

#include "tests/app/telephony/CallStateFixture.h"

namespace calltest {
namespace {

// Wildcard for the SSRC column. run() skips the header SSRC comparison when a row holds this
// value, so a row can't use it to demand an SSRC of 0xFFFFFFFF. kForwardBusy uses it.
constexpr uint32_t kAnySsrc = 0xFFFFFFFFu;
// The timer value a call has after the user hangs up with media running. It is compared with
// call->timeout as it stands, so it must be in the same unit as kSecond.
constexpr int32_t kHalf = 500'000;
// The timeout of a call with no timer armed. Rows whose event leaves the timer alone expect it
// too, which relies on callIn() leaving the timer off.
constexpr int32_t kOff = -1;

// One expected datagram. The address and port are compared for server datagrams as well, so a row
// with viaServer set must give the values the host records for them, which are 0 and 0 in
// kForwardBusy.
struct Dg {
  uint16_t type;
  uint32_t ssrc;
  uint32_t ip;
  uint16_t port;
  // Compared with the negation of the recorded fromPort: true means that the datagram did not
  // leave through the unit's own port. When fromPort is set, run() also requires the local port to
  // be kOwnPort.
  bool viaServer = false;
};

// One expected notification other than a connection status. Only the number and the address are
// compared; a payload needs a check of its own, as in AcceptStartsTheCallingSide.
struct Nt {
  int32_t number;
  uint32_t ip;
  uint32_t port;
};

using Setup = std::function<void(CIpTelephonyState&)>;
using EventFn = std::function<int(CIpTelephonyState&, RecordingCallHost&)>;

// One line of a transition table: start state and preparation, then what must be seen after a
// single event. Rows are filled by position, so a field added or moved here shifts the values in
// all tables of this file.
struct Row {
  const char* name;
  uint32_t state;
  // Runs after callIn() and before the event. run() calls it unconditionally, and an empty
  // std::function would throw std::bad_function_call, so a row without preparation passes none.
  Setup setup;
  // The return value alone does not tell what happened: -1 comes back for events that are not
  // handled, for late arrivals and for some requests answered with busy. The datagram and
  // notification columns separate these cases.
  int result;
  uint32_t next;
  int32_t timer;
  std::vector<Dg> datagrams;
  std::vector<Nt> notes;
  std::vector<int64_t> statuses;
};

void none(CIpTelephonyState&) {}

// Makes the current message come from a third unit. The client record is reset first so that
// nothing of the peer stays in fields not set here. c.peer is left alone, so the call keeps its
// own peer and a reply shows by its address which of the two records was used.
void stranger(CIpTelephonyState& c) {
  c.currentClient = CIpClientData{};
  c.currentClient.publicIp = kStrangerIp;
  c.currentClient.publicPort = kStrangerPort;
  c.currentClient.localPort = kStrangerPort;
  c.currentClient.ssrc = kStrangerSsrc;
  c.received.sourceIp = kStrangerIp;
  c.received.sourcePort = kStrangerPort;
}

// Sets the call state kept in the peer record apart from the state of the call itself. callIn()
// gives both the same value, and several handlers decide by the peer's copy. The value is captured
// by copy because the returned function outlives this call.
Setup peerCallState(uint32_t s) {
  return [s](CIpTelephonyState& c) { c.peer.callState = s; };
}

Setup fromPeer = [](CIpTelephonyState& c) {
  c.received.sourceIp = kPeerIp;
  c.received.sourcePort = kPeerPort;
};

// Marks the call as relayed and adds the relay's address while the peer's own address stays in
// place. A stop or start that picks the wrong one is therefore visible: kStopForRelay and
// kStopForPeer differ only in the address.
Setup relayed = [](CIpTelephonyState& c) {
  c.peer.relayed = 1;
  c.peer.relayIp = kRelayIp;
  c.peer.relayPort = kRelayPort;
};

// Runs transition tables against the call and the recording host of the fixture. Each row starts
// again from callIn(), so rows do not build on each other, but the call keeps the outcome of the
// last row, and tests inspect its fields after run() returns.
class DirectCallTable : public CallStateFixture {
 protected:
  // Takes each row through the same steps: enter the state, prepare, clear the records, fire the
  // event, compare. A failed ASSERT leaves only this function, so the remaining rows are skipped
  // while the calling test goes on with its own checks.
  void run(const EventFn& event, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      callIn(row.state);
      row.setup(*call);
      // Must come after callIn() and the setup: anything the host recorded during the preparation
      // would otherwise count as an effect of the event.
      host.clearRecords();
      EXPECT_EQ(row.result, event(*call, host));
      EXPECT_EQ(row.next, call->state);
      EXPECT_EQ(row.timer, call->timeout);
      // An ASSERT and not an EXPECT, because the loop below indexes both lists with the same i and
      // would read past the end of the shorter one.
      ASSERT_EQ(row.datagrams.size(), host.datagrams.size());
      for (size_t i = 0; i < row.datagrams.size(); ++i) {
        SCOPED_TRACE(i);
        const Dg& want = row.datagrams[i];
        const SentDatagram& got = host.datagrams[i];
        EXPECT_EQ(want.type, got.type());
        if (want.ssrc != kAnySsrc) {
          EXPECT_EQ(want.ssrc, got.ssrc());
        }
        EXPECT_EQ(want.ip, got.ip);
        EXPECT_EQ(want.port, got.port);
        EXPECT_EQ(want.viaServer, !got.fromPort);
        if (got.fromPort) {
          EXPECT_EQ(kOwnPort, got.localPort);
        }
      }
      // Connection statuses are recorded as notifications too. They are taken out here and
      // compared through host.statuses() below, so the order within each group is checked but not
      // the order of a status relative to another notification.
      std::vector<Nt> notes;
      for (const SentNotification& n : host.notifications)
        if (n.number != RecordingCallHost::kStatusNotification)
          notes.push_back(Nt{n.number, n.ip, n.port});
      ASSERT_EQ(row.notes.size(), notes.size());
      for (size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(row.notes[i].number, notes[i].number);
        EXPECT_EQ(row.notes[i].ip, notes[i].ip);
        EXPECT_EQ(row.notes[i].port, notes[i].port);
      }
      EXPECT_EQ(row.statuses, host.statuses());
    }
  }
};

// The three contact accepts differ only in where they go: public address and public port, public
// address with the local port, and local address with the local port. In the CONTACT_REQUEST table
// the idle and contact states use the first two, while the punch and relay states use the first
// and the third.
const Dg kAcceptToPeerPublic{rvcp::kContactAccept, kPeerSsrc, kPeerIp, kPeerPort};
const Dg kAcceptToPeerLocalPort{rvcp::kContactAccept, kPeerSsrc, kPeerIp, kPeerLocalPort};
const Dg kAcceptToPeerLocalIp{rvcp::kContactAccept, kPeerSsrc, kPeerLocalIp, kPeerLocalPort};
const Dg kBusyToStranger{rvcp::kReject, kStrangerSsrc, kStrangerIp, kStrangerPort};
const Dg kBusyToPeer{rvcp::kReject, kPeerSsrc, kPeerIp, kPeerPort};
// The busy answer that goes through the server and not straight to the caller. It is expected
// where a direct kBusyToStranger is not, for example in CC_BYE and in CC_RELAY_CSD.
const Dg kForwardBusy{rvcp::kFwdReject, kAnySsrc, 0, 0, true};
const Dg kByeToPeer{rvcp::kBye, kPeerSsrc, kPeerIp, kPeerPort};
const Dg kCallToPeer{rvcp::kCall, kOwnSsrc, kPeerIp, kPeerPort};
const Dg kAlertingToPeer{rvcp::kAlerting, kPeerSsrc, kPeerIp, kPeerPort};
const Dg kAcceptMessageToPeer{rvcp::kAccept, kPeerSsrc, kPeerIp, kPeerPort};
// Notification 5 starts the audio and 6 stops it, both for the address given. The stop has to name
// the address the media runs to, hence the separate constant for the relay.
const Nt kStartToPeer{5, kPeerIp, kPeerPort};
const Nt kStopForPeer{6, kPeerIp, kPeerPort};
const Nt kStopForRelay{6, kRelayIp, kRelayPort};
const Nt kAlertUser{14, kPeerIp, kPeerPort};

// A repeated request is ignored when the peer's call state shows that the call has moved on, and
// answered with busy when it belongs to another call. In the punch and relay states of the called
// side the request proves that the path is open, so the audio starts and the state becomes
// CC_SRV_WAIT_RTP_RSD.
TEST_F(DirectCallTable, ContactRequest) {
  run([](CIpTelephonyState& c, RecordingCallHost& h) { return c.onContactRequest(h); },
      {
          {"idle, peer still connected: busy",
           CC_IDLE,
           [](CIpTelephonyState& c) {
             // Only the peer record says connected here, while the call itself is idle. The next
             // row, with both idle, accepts the contact, so the two rows together pin down that
             // the peer's state is looked at. The stranger's address shows that the busy goes to
             // the current client and not to the peer.
             c.peer.callState = CC_ACCEPT;
             stranger(c);
           },
           -1,
           CC_IDLE,
           kOff,
           {kBusyToStranger},
           {},
           {}},
          {"idle: contact accepted twice",
           CC_IDLE,
           none,
           0,
           CC_CONTACT_RSD,
           kSecond,
           {kAcceptToPeerPublic, kAcceptToPeerLocalPort},
           {},
           {}},
          {"connected, late arrival", CC_ACCEPT, none, -1, CC_ACCEPT, kOff, {}, {}, {}},
          {"bye sent, another caller: forward busy",
           CC_BYE,
           none,
           -1,
           CC_BYE,
           kOff,
           {kForwardBusy},
           {},
           {}},
          {"contact rsd, late arrival",
           CC_CONTACT_RSD,
           peerCallState(CC_ACCEPT),
           -1,
           CC_CONTACT_RSD,
           kOff,
           {},
           {},
           {}},
          {"contact rsd: contact accepted again",
           CC_CONTACT_RSD,
           none,
           0,
           CC_CONTACT_RSD,
           kSecond,
           {kAcceptToPeerPublic, kAcceptToPeerLocalPort},
           {},
           {}},
          {"punch rsd: punched through, audio started",
           CC_PUNCH_RSD,
           none,
           0,
           CC_SRV_WAIT_RTP_RSD,
           kSecond,
           {kAcceptToPeerPublic, kAcceptToPeerLocalIp},
           {{5, kPeerIp, kPeerPort}},
           {}},
          {"relay rsd: punched through, audio started",
           CC_RELAY_RSD,
           peerCallState(CC_PUNCH_RSD),
           0,
           CC_SRV_WAIT_RTP_RSD,
           kSecond,
           {kAcceptToPeerPublic, kAcceptToPeerLocalIp},
           {kStartToPeer},
           {}},
          {"relay csd, late arrival", CC_RELAY_CSD, none, -1, CC_RELAY_CSD, kOff, {}, {}, {}},
          {"relay csd, another call state: forward busy",
           CC_RELAY_CSD,
           peerCallState(CC_PUNCH_CSD),
           -1,
           CC_RELAY_CSD,
           kOff,
           {kForwardBusy},
           {},
           {}},
          {"wait rtp rsd: audio started",
           CC_WAIT_RTP_RSD,
           none,
           0,
           CC_WAIT_RTP_RSD,
           kSecond,
           {},
           {kStartToPeer},
           {}},
          {"srv wait rtp rsd: contact accepted, audio started",
           CC_SRV_WAIT_RTP_RSD,
           peerCallState(CC_PUNCH_RSD),
           0,
           CC_SRV_WAIT_RTP_RSD,
           kSecond,
           {kAcceptToPeerPublic, kAcceptToPeerLocalIp},
           {kStartToPeer},
           {}},
          {"fwd request rsd, late arrival",
           CC_FWD_REQUEST_RSD,
           peerCallState(CC_ACCEPT),
           -1,
           CC_FWD_REQUEST_RSD,
           kOff,
           {},
           {},
           {}},
          {"fwd request rsd: the caller got through",
           CC_FWD_REQUEST_RSD,
           none,
           0,
           CC_CONTACT_RSD,
           kSecond,
           {kAcceptToPeerPublic, kAcceptToPeerLocalPort},
           {},
           {}},
          {"contact csd: not handled", CC_CONTACT_CSD, none, -1, CC_CONTACT_CSD, kOff, {}, {}, {}},
      });
}

// While ringing, each CALL is answered with ALERTING, but the user alert (14) is tied to
// lastAlertTime and comes at most once a second. Moving lastAlertTime back by one makes the alert
// due; left as callIn() sets it, the same CALL gives ALERTING alone. From CC_PREP_CALL_RSD the
// first CALL rings at once.
TEST_F(DirectCallTable, Call) {
  run([](CIpTelephonyState& c, RecordingCallHost& h) { return c.onCall(h); },
      {
          {"connected: the peer's repeat is ignored",
           CC_ACCEPT,
           none,
           -1,
           CC_ACCEPT,
           kOff,
           {},
           {},
           {}},
          {"bye sent: ignored", CC_BYE, none, -1, CC_BYE, kOff, {}, {}, {}},
          {"connected, not the call: busy",
           CC_ACCEPT,
           [](CIpTelephonyState& c) {
             // Together with the stranger's address this makes the CALL foreign to the connected
             // call. The first row, where the peer record still says CC_ACCEPT, shows the other
             // outcome: a repeat that gets no answer.
             c.peer.callState = CC_IDLE;
             stranger(c);
           },
           -1,
           CC_ACCEPT,
           kOff,
           {kBusyToStranger},
           {},
           {}},
          {"ringing, a new second: alerting and user alert",
           CC_EXPECT_USER_RSD,
           [](CIpTelephonyState& c) { c.lastAlertTime -= 1; },
           0,
           CC_EXPECT_USER_RSD,
           kSecond,
           {kAlertingToPeer},
           {kAlertUser},
           {}},
          {"ringing, same second: alerting only",
           CC_EXPECT_USER_RSD,
           none,
           0,
           CC_EXPECT_USER_RSD,
           kSecond,
           {kAlertingToPeer},
           {},
           {}},
          {"prep call rsd: rings at once",
           CC_PREP_CALL_RSD,
           none,
           0,
           CC_EXPECT_USER_RSD,
           kSecond,
           {kAlertingToPeer},
           {kAlertUser},
           {}},
          {"relay csd, relayed call: ignored",
           CC_RELAY_CSD,
           none,
           -1,
           CC_RELAY_CSD,
           kOff,
           {},
           {},
           {}},
          {"srv wait rtp rsd: busy",
           CC_SRV_WAIT_RTP_RSD,
           stranger,
           -1,
           CC_SRV_WAIT_RTP_RSD,
           kOff,
           {kBusyToStranger},
           {},
           {}},
          {"idle: not handled", CC_IDLE, none, -1, CC_IDLE, kOff, {}, {}, {}},
      });
}

TEST_F(DirectCallTable, AlertingAndAccept) {
  run([](CIpTelephonyState& c, RecordingCallHost& h) { return c.onAlerting(h); },
      {
          // The CALL goes on its one-second repeat, which the ALERTING leaves as it was.
          {"expect user csd: no call in answer",
           CC_EXPECT_USER_CSD,
           [](CIpTelephonyState& c) {
             c.lastAlertTime = 0;
             // A value that is neither kSecond nor kOff, so a handler that armed the timer afresh
             // and one that switched it off would both fail the timer column.
             c.setTimeout(400'000);
           },
           0,
           CC_EXPECT_USER_CSD,
           400'000,
           {},
           {},
           {}},
          {"expect user rsd: not handled",
           CC_EXPECT_USER_RSD,
           none,
           -1,
           CC_EXPECT_USER_RSD,
           kOff,
           {},
           {},
           {}},
      });
  EXPECT_EQ(static_cast<uint32_t>(secondsSinceStart()), call->lastAlertTime);

  // Here 0 is returned even when the ACCEPT is refused, unlike the busy cases of CONTACT_REQUEST
  // and CALL, which give -1. A connected direct call answers another unit itself, whereas
  // CC_RELAY_CSD sends the busy through the server. An ACCEPT from the peer's own address is a
  // repeat and gets no answer.
  run([](CIpTelephonyState& c, RecordingCallHost& h) { return c.onAccept(h); },
      {
          {"connected, from the peer", CC_ACCEPT, fromPeer, 0, CC_ACCEPT, kOff, {}, {}, {}},
          {"connected, from another unit: busy",
           CC_ACCEPT,
           stranger,
           0,
           CC_ACCEPT,
           kOff,
           {kBusyToStranger},
           {},
           {}},
          {"expect user csd: audio started",
           CC_EXPECT_USER_CSD,
           [](CIpTelephonyState& c) { c.peer.repeatCount = 7; },
           0,
           CC_WAIT_RTP_CSD,
           kSecond,
           {},
           {kStartToPeer},
           {}},
          {"relay csd, another unit: forward busy",
           CC_RELAY_CSD,
           stranger,
           0,
           CC_RELAY_CSD,
           kOff,
           {kForwardBusy},
           {},
           {}},
          {"relay rsd, from the peer", CC_RELAY_RSD, fromPeer, 0, CC_RELAY_RSD, kOff, {}, {}, {}},
          {"call log running", CC_ACCEPT_CL, none, 0, CC_ACCEPT_CL, kOff, {}, {}, {}},
          {"prep call csd: not handled",
           CC_PREP_CALL_CSD,
           none,
           -1,
           CC_PREP_CALL_CSD,
           kOff,
           {},
           {},
           {}},
      });
}

// Covers what the table cannot see: the repeat counter, the peer's copy of the state and the
// payload of the start notification.
TEST_F(DirectCallTable, AcceptStartsTheCallingSide) {
  callIn(CC_EXPECT_USER_CSD);
  // Not zero, so that the check for 0 below proves a reset and not a value that was there from the
  // start.
  call->peer.repeatCount = 7;
  ASSERT_EQ(0, call->onAccept(host));
  EXPECT_EQ(0u, call->peer.repeatCount);
  EXPECT_EQ(CC_WAIT_RTP_CSD, call->peer.callState);
  const SentNotification* start = host.find(5);
  ASSERT_NE(nullptr, start);
  // The first word of the start notification tells the host which side it is on: 1 here for the
  // calling side, 0 in UserAccept for the called side.
  EXPECT_EQ(1, RecordingCallHost::firstU32(*start));
}

// What a BYE does depends on how far the call has come. With media running it is answered and the
// audio stopped; on the called side before media the call just ends with a status; in the listed
// calling-side states before media it is not handled at all.
TEST_F(DirectCallTable, Bye) {
  const EventFn bye = [](CIpTelephonyState& c, RecordingCallHost& h) { return c.onBye(h); };
  for (uint32_t s : {CC_ACCEPT, CC_WAIT_RTP_CSD, CC_WAIT_RTP_RSD, CC_SRV_WAIT_RTP_CSD,
                     CC_SRV_WAIT_RTP_RSD, CC_ACCEPT_CL, CC_BYE}) {
    SCOPED_TRACE(s);
    // In CC_BYE it is the answer to the unit's own BYE: the hang-up reported the end, and
    // a second report would end a call the user has started since.
    const std::vector<int64_t> statuses =
        s == CC_BYE ? std::vector<int64_t>{} : std::vector<int64_t>{kConnBye};
    // A table of one row per state, so that the checks after run() look at the call this very row
    // has left behind.
    run(bye, {{"media running: stop, answer, idle",
               s,
               none,
               0,
               CC_IDLE,
               kOff,
               {kByeToPeer},
               {kStopForPeer},
               statuses}});
    // Peer and current client are cleared at the end, yet the BYE answer and the stop above carry
    // the peer's address. A change to the handler must therefore use the address before it clears
    // the records.
    EXPECT_EQ(0, call->peer.valid);
    EXPECT_EQ(0u, call->currentClient.publicIp);
    EXPECT_EQ(CC_IDLE, call->peer.callState);
  }
  for (uint32_t s :
       {CC_EXPECT_USER_RSD, CC_PREP_CALL_RSD, CC_SRV_EXPECT_USER_RSD, CC_SRV_PREP_CALL_RSD}) {
    SCOPED_TRACE(s);
    run(bye, {{"called side before media: idle, no answer",
               s,
               none,
               0,
               CC_IDLE,
               kOff,
               {},
               {},
               {kConnBye}}});
  }
  for (uint32_t s : {CC_IDLE, CC_CONTACT_CSD, CC_EXPECT_USER_CSD, CC_PREP_CALL_CSD, CC_PUSH}) {
    SCOPED_TRACE(s);
    run(bye, {{"not handled", s, none, -1, s, kOff, {}, {}, {}}});
  }
}

// The first media packet turns a waiting call into a running one and returns 1. A direct call goes
// to CC_ACCEPT and reports kConnConnectPeer; a relayed one goes to CC_RELAY_CSD or CC_RELAY_RSD,
// depending on its side, and reports kConnConnectServer.
TEST_F(DirectCallTable, FirstMediaPacket) {
  // Builds the event for a given source address. Address and port are captured by copy, since the
  // inner function is stored and called after this one has returned.
  const auto rtpFrom = [](uint32_t ip, uint16_t port) {
    return [ip, port](CIpTelephonyState& c, RecordingCallHost& h) { return c.onRTP(h, ip, port); };
  };
  // The first row arms the timer beforehand and still expects kOff, so connecting has to switch
  // the timer off; a timer left running would fire into the connected call.
  run(rtpFrom(kPeerIp, kPeerPort),
      {
          {"wait rtp csd: connected",
           CC_WAIT_RTP_CSD,
           [](CIpTelephonyState& c) { c.setTimeout(kSecond); },
           1,
           CC_ACCEPT,
           kOff,
           {},
           {},
           {kConnConnectPeer}},
          {"wait rtp rsd: connected",
           CC_WAIT_RTP_RSD,
           none,
           1,
           CC_ACCEPT,
           kOff,
           {},
           {},
           {kConnConnectPeer}},
          {"srv wait rtp csd, direct media: connected",
           CC_SRV_WAIT_RTP_CSD,
           none,
           1,
           CC_ACCEPT,
           kOff,
           {},
           {},
           {kConnConnectPeer}},
          {"idle: not handled", CC_IDLE, none, -1, CC_IDLE, kOff, {}, {}, {}},
          {"expect user csd: not handled",
           CC_EXPECT_USER_CSD,
           none,
           -1,
           CC_EXPECT_USER_CSD,
           kOff,
           {},
           {},
           {}},
      });
  EXPECT_EQ(kPeerIp, call->received.sourceIp);

  // The same wait states as above, but with the peer marked as relayed and the packet coming from
  // the relay. The next state is decided by this and not by the wait state alone:
  // CC_SRV_WAIT_RTP_CSD leads to CC_ACCEPT above and to CC_RELAY_CSD here.
  run(rtpFrom(kRelayIp, kRelayPort), {
                                         {"srv wait rtp csd, relayed: relay running",
                                          CC_SRV_WAIT_RTP_CSD,
                                          relayed,
                                          1,
                                          CC_RELAY_CSD,
                                          kOff,
                                          {},
                                          {},
                                          {kConnConnectServer}},
                                         {"srv wait rtp rsd, relayed: relay running",
                                          CC_SRV_WAIT_RTP_RSD,
                                          [](CIpTelephonyState& c) {
                                            relayed(c);
                                            // Set so that the check after the table can see it
                                            // cleared. This has to stay in the last row, because
                                            // each callIn() prepares the call anew and only the
                                            // last outcome can be inspected.
                                            c.peer.relayWait = 1;
                                          },
                                          1,
                                          CC_RELAY_RSD,
                                          kOff,
                                          {},
                                          {},
                                          {kConnConnectServer}},
                                     });
  EXPECT_EQ(0, call->peer.relayWait);
  EXPECT_EQ(2u, call->peer.relayMode);
}

// Figures left from an earlier call must not flow into the new one. All fields get values that
// differ from the expected ones, so a forgotten reset shows.
TEST_F(DirectCallTable, ConnectingResetsTheMeasurement) {
  callIn(CC_WAIT_RTP_CSD);
  call->measure.rate = 5;
  call->measure.previousRate = 4;
  call->measure.rateMean = 3;
  call->measure.measureCount = 9;
  call->measure.rateHistogram[3] = 2;
  call->peer.repeatCount = 12;
  ASSERT_EQ(1, call->onRTP(host, kPeerIp, kPeerPort));
  EXPECT_EQ(0.0f, call->measure.rate);
  EXPECT_EQ(0.0f, call->measure.previousRate);
  EXPECT_EQ(0.0f, call->measure.rateMean);
  // The counter restarts at 1 and not at 0, unlike the rates and the histogram: the 9 set above
  // becomes 1.
  EXPECT_EQ(1u, call->measure.measureCount);
  EXPECT_EQ(0u, call->measure.rateHistogram[3]);
  EXPECT_EQ(0u, call->peer.repeatCount);
  EXPECT_EQ(CC_ACCEPT, call->peer.callState);
}

// Accepting sends ACCEPT and starts the audio, but the call is not connected yet: it waits in
// CC_WAIT_RTP_RSD with the timer armed until onRTP() sees the first packet.
TEST_F(DirectCallTable, UserAccept) {
  run([](CIpTelephonyState& c, RecordingCallHost& h) { return c.onUserAccept(h); },
      {
          {"ringing: accepted, audio started",
           CC_EXPECT_USER_RSD,
           none,
           1,
           CC_WAIT_RTP_RSD,
           kSecond,
           {kAcceptMessageToPeer},
           {kStartToPeer},
           {}},
          {"expect user csd: not handled",
           CC_EXPECT_USER_CSD,
           none,
           -1,
           CC_EXPECT_USER_CSD,
           kOff,
           {},
           {},
           {}},
          {"idle: not handled", CC_IDLE, none, -1, CC_IDLE, kOff, {}, {}, {}},
      });
  // The last row of the table has left the call idle, so it is brought back to ringing before the
  // payload of the start notification is read.
  callIn(CC_EXPECT_USER_RSD);
  ASSERT_EQ(1, call->onUserAccept(host));
  // The called side starts with 0 where the calling side starts with 1. The table compares only
  // number and address and would not notice the two being swapped.
  EXPECT_EQ(0, RecordingCallHost::firstU32(*host.find(5)));
}

// Hanging up with media running does not end in idle at once: the BYE is sent, kConnDiscWait and
// kConnBye are reported, and the call waits in CC_BYE with a timer. The peer's answer then takes
// it to idle through onBye(), which sends no second status.
TEST_F(DirectCallTable, UserHangsUp) {
  const EventFn bye = [](CIpTelephonyState& c, RecordingCallHost& h) { return c.onUserBye(h); };
  for (uint32_t s : {CC_ACCEPT, CC_WAIT_RTP_CSD, CC_WAIT_RTP_RSD, CC_SRV_WAIT_RTP_CSD,
                     CC_SRV_WAIT_RTP_RSD, CC_ACCEPT_CL}) {
    SCOPED_TRACE(s);
    run(bye, {{"media running: bye sent",
               s,
               none,
               1,
               CC_BYE,
               kHalf,
               {kByeToPeer},
               {kStopForPeer},
               {kConnDiscWait, kConnBye}}});
    EXPECT_EQ(CC_BYE, call->peer.callState);
  }
  // On the calling side before media the BYE goes out and the call is idle at once, with no wait
  // for an answer. A ringing called unit returns -1 although its state does change to idle and a
  // stop is sent, so -1 must not be read here as nothing having happened.
  run(bye, {
               {"expect user csd: bye, idle",
                CC_EXPECT_USER_CSD,
                none,
                1,
                CC_IDLE,
                kOff,
                {kByeToPeer},
                {},
                {kConnBye}},
               {"srv expect user csd: bye, idle",
                CC_SRV_EXPECT_USER_CSD,
                none,
                1,
                CC_IDLE,
                kOff,
                {kByeToPeer},
                {},
                {kConnBye}},
               {"prep call csd: bye, idle",
                CC_PREP_CALL_CSD,
                none,
                1,
                CC_IDLE,
                kOff,
                {kByeToPeer},
                {},
                {kConnBye}},
               {"srv prep call csd: bye, idle",
                CC_SRV_PREP_CALL_CSD,
                none,
                1,
                CC_IDLE,
                kOff,
                {kByeToPeer},
                {},
                {kConnBye}},
               {"bye sent already", CC_BYE, none, 0, CC_BYE, kOff, {}, {}, {}},
               {"ringing called unit: audio stopped, no bye",
                CC_EXPECT_USER_RSD,
                none,
                -1,
                CC_IDLE,
                kOff,
                {},
                {kStopForPeer},
                {}},
               {"idle without a peer: stop for no address",
                CC_IDLE,
                [](CIpTelephonyState& c) { c.peer.valid = 0; },
                -1,
                CC_IDLE,
                kOff,
                {},
                {{6, 0, 0}},
                {}},
           });
  // Runs the calling-side case again, since the table ends with the idle row and its records say
  // nothing about what a hang-up clears.
  callIn(CC_EXPECT_USER_CSD);
  call->onUserBye(host);
  EXPECT_EQ(0, call->peer.valid);
  EXPECT_EQ(0u, call->currentClient.publicIp);
}

// A break ends the call locally: no datagram tells the peer, and the status is kConnTimeoutDisc.
// The stop is sent even while ringing or suspended, when no audio was started in the row. A
// relayed call is stopped for the relay's address.
TEST_F(DirectCallTable, Break) {
  run([](CIpTelephonyState& c, RecordingCallHost& h) { return c.onBreak(h); },
      {
          {"connected: stopped",
           CC_ACCEPT,
           none,
           0,
           CC_IDLE,
           kOff,
           {},
           {kStopForPeer},
           {kConnTimeoutDisc}},
          {"ringing: stopped",
           CC_EXPECT_USER_RSD,
           none,
           0,
           CC_IDLE,
           kOff,
           {},
           {kStopForPeer},
           {kConnTimeoutDisc}},
          {"suspended: back to idle",
           CC_SUSPEND,
           none,
           0,
           CC_IDLE,
           kOff,
           {},
           {kStopForPeer},
           {kConnTimeoutDisc}},
          {"relay csd: stopped for the relay",
           CC_RELAY_CSD,
           relayed,
           0,
           CC_IDLE,
           kOff,
           {},
           {kStopForRelay},
           {kConnTimeoutDisc}},
          {"relay rsd: stopped for the relay",
           CC_RELAY_RSD,
           relayed,
           0,
           CC_IDLE,
           kOff,
           {},
           {kStopForRelay},
           {kConnTimeoutDisc}},
          {"idle: not handled", CC_IDLE, none, -1, CC_IDLE, kOff, {}, {}, {}},
      });
}

// Each start sends two contact accepts. In CC_CONTACT_CSD the first goes to the peer record and
// the timer is armed for the next try; in CC_IDLE both go to the current client, and neither state
// nor timer changes.
TEST_F(DirectCallTable, UserContactAccept) {
  run([](CIpTelephonyState& c, RecordingCallHost& h) { return c.onUserContactAccept(h); },
      {
          {"contact csd: to the peer and the current client's local port",
           CC_CONTACT_CSD,
           [](CIpTelephonyState& c) {
             // Gives the peer record an SSRC other than the current client's. The first expected
             // datagram then carries kOwnSsrc and the second kPeerSsrc, which shows which record
             // each was built from.
             c.peer.ssrc = kOwnSsrc;
             c.peer.connectionType = 1;
           },
           1,
           CC_CONTACT_CSD,
           kSecond,
           {{rvcp::kContactAccept, kOwnSsrc, kPeerIp, kPeerPort}, kAcceptToPeerLocalPort},
           {},
           {}},
          {"idle: twice to the current client",
           CC_IDLE,
           none,
           1,
           CC_IDLE,
           kOff,
           {kAcceptToPeerPublic, kAcceptToPeerLocalPort},
           {},
           {}},
          {"accept: not handled", CC_ACCEPT, none, -1, CC_ACCEPT, kOff, {}, {}, {}},
      });
  EXPECT_EQ(CIpClientData::kConnectionDirect, call->peer.connectionType);
}

// Suspending works from idle only and resuming from suspended only; otherwise both return -1 and
// leave the state as it is. Both have to keep the peer's copy of the state in step with the
// call's.
TEST_F(DirectCallTable, SuspendAndResume) {
  callIn(CC_IDLE);
  EXPECT_EQ(1, call->suspend());
  EXPECT_EQ(CC_SUSPEND, call->state);
  EXPECT_EQ(CC_SUSPEND, call->peer.callState);
  EXPECT_EQ(0, call->peer.valid);
  EXPECT_EQ(-1, call->suspend());
  EXPECT_EQ(1, call->resume());
  EXPECT_EQ(CC_IDLE, call->state);
  EXPECT_EQ(CC_IDLE, call->peer.callState);
  EXPECT_EQ(-1, call->resume());
  callIn(CC_ACCEPT);
  EXPECT_EQ(-1, call->suspend());
  EXPECT_EQ(CC_ACCEPT, call->state);
}

TEST_F(DirectCallTable, GetPeer) {
  CIpClientData out;
  callIn(CC_ACCEPT);
  ASSERT_EQ(0, call->getPeer(out));
  EXPECT_EQ(kPeerIp, out.publicIp);
  EXPECT_EQ(kPeerSsrc, out.ssrc);
  call->peer.valid = 0;
  // A fresh object, because the first one already holds the peer's data and could not show whether
  // the failing call had written to it.
  CIpClientData untouched;
  EXPECT_EQ(-1, call->getPeer(untouched));
  EXPECT_EQ(0u, untouched.publicIp);
}

TEST_F(DirectCallTable, CodecFormatGoesToTheHost) {
  const char format[] = "AAC-LD/48000/2";
  // The length passed includes the terminating zero: 14 characters give a sizeof of 15.
  call->readCodecFromMessage(host, format, sizeof format, kPeerIp, kPeerPort);
  const SentNotification* n = host.find(44);
  ASSERT_NE(nullptr, n);
  EXPECT_EQ(kPeerIp, n->ip);
  EXPECT_EQ(kPeerPort, n->port);
  // The host gets the terminating zero as part of the data, so the last byte is dropped before
  // comparing. With 15 bytes received, 14 are left to match the text.
  EXPECT_EQ(std::string(format), std::string(n->data.begin(), n->data.end() - 1));
}

// The counterpart of the tables: an event in a state that does not handle it must return -1 and
// leave no trace. REJECT is not listed because it acts in all states and has its own test.
TEST_F(DirectCallTable, EveryOtherStateLeavesTheEventAlone) {
  struct Case {
    const char* name;
    EventFn event;
    // The states to leave out, including those that react with a busy answer or ignore a repeat on
    // purpose. A state that gains a handler has to be added here, or the loop below reports its
    // effects as failures.
    std::vector<uint32_t> handledIn;
  } cases[] = {
      {"CONTACT_REQUEST",
       [](CIpTelephonyState& c, RecordingCallHost& h) { return c.onContactRequest(h); },
       {CC_IDLE, CC_ACCEPT, CC_ACCEPT_CL, CC_BYE, CC_CONTACT_RSD, CC_PUNCH_RSD, CC_RELAY_RSD,
        CC_RELAY_CSD, CC_WAIT_RTP_RSD, CC_SRV_WAIT_RTP_RSD, CC_FWD_REQUEST_RSD}},
      {"CALL",
       [](CIpTelephonyState& c, RecordingCallHost& h) { return c.onCall(h); },
       {CC_ACCEPT, CC_ACCEPT_CL, CC_BYE, CC_EXPECT_USER_RSD, CC_PREP_CALL_RSD, CC_RELAY_CSD,
        CC_RELAY_RSD, CC_SRV_WAIT_RTP_RSD}},
      {"ALERTING",
       [](CIpTelephonyState& c, RecordingCallHost& h) { return c.onAlerting(h); },
       {CC_EXPECT_USER_CSD}},
      {"ACCEPT",
       [](CIpTelephonyState& c, RecordingCallHost& h) { return c.onAccept(h); },
       {CC_ACCEPT, CC_EXPECT_USER_CSD, CC_RELAY_CSD, CC_RELAY_RSD, CC_ACCEPT_CL}},
      {"BYE",
       [](CIpTelephonyState& c, RecordingCallHost& h) { return c.onBye(h); },
       {CC_ACCEPT, CC_WAIT_RTP_CSD, CC_WAIT_RTP_RSD, CC_SRV_WAIT_RTP_CSD, CC_SRV_WAIT_RTP_RSD,
        CC_ACCEPT_CL, CC_BYE, CC_EXPECT_USER_RSD, CC_PREP_CALL_RSD, CC_SRV_EXPECT_USER_RSD,
        CC_SRV_PREP_CALL_RSD}},
      {"first media",
       [](CIpTelephonyState& c, RecordingCallHost& h) { return c.onRTP(h, kPeerIp, kPeerPort); },
       {CC_WAIT_RTP_CSD, CC_WAIT_RTP_RSD, CC_SRV_WAIT_RTP_CSD, CC_SRV_WAIT_RTP_RSD}},
      {"user accept",
       [](CIpTelephonyState& c, RecordingCallHost& h) { return c.onUserAccept(h); },
       {CC_EXPECT_USER_RSD, CC_SRV_EXPECT_USER_RSD}},
      {"contact-data start",
       [](CIpTelephonyState& c, RecordingCallHost& h) { return c.onUserContactAccept(h); },
       {CC_IDLE, CC_CONTACT_CSD}},
      {"break",
       [](CIpTelephonyState& c, RecordingCallHost& h) { return c.onBreak(h); },
       {CC_ACCEPT,
        CC_CONTACT_CSD,
        CC_CONTACT_RSD,
        CC_EXPECT_USER_CSD,
        CC_EXPECT_USER_RSD,
        CC_PREP_CALL_CSD,
        CC_PREP_CALL_RSD,
        CC_PUNCH_CSD,
        CC_PUNCH_RSD,
        CC_RELAY_CSD,
        CC_RELAY_RSD,
        CC_WAIT_RTP_CSD,
        CC_WAIT_RTP_RSD,
        CC_SRV_EXPECT_USER_CSD,
        CC_SRV_EXPECT_USER_RSD,
        CC_SRV_PREP_CALL_CSD,
        CC_SRV_PREP_CALL_RSD,
        CC_SRV_WAIT_RTP_CSD,
        CC_SRV_WAIT_RTP_RSD,
        CC_PUSH,
        CC_FWD_REQUEST_CSD,
        CC_FWD_REQUEST_RSD,
        CC_SUSPEND,
        CC_ACCEPT_CL,
        CC_BYE}},
  };
  for (const Case& c : cases) {
    // Relies on the state numbers running without gaps from CC_IDLE to CC_BYE. A state numbered
    // above CC_BYE would not be visited, here or in the REJECT test.
    for (uint32_t s = CC_IDLE; s <= CC_BYE; ++s) {
      if (std::find(c.handledIn.begin(), c.handledIn.end(), s) != c.handledIn.end()) continue;
      SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(s));
      callIn(s);
      // The timer is armed so that a stray handler switching it off is caught by the check for
      // kSecond below.
      call->setTimeout(kSecond);
      host.clearRecords();
      EXPECT_EQ(-1, c.event(*call, host));
      EXPECT_EQ(s, call->state);
      EXPECT_EQ(s, call->peer.callState);
      EXPECT_EQ(1, call->peer.valid);
      EXPECT_EQ(kSecond, call->timeout);
      EXPECT_TRUE(host.datagrams.empty());
      // Looks at the unfiltered list, so a connection status counts as a trace as well.
      EXPECT_TRUE(host.notifications.empty());
    }
  }
}

// The lines are compared as literal text, with numbers formatted in: the peer address in
// hexadecimal, the port in decimal and the state as its number, such as 13 for CC_WAIT_RTP_RSD.
// Renumbering the states or changing the fixture's peer address means changing these strings.
TEST_F(DirectCallTable, LogLinesNameTheStateAndTheEvent) {
  struct Case {
    uint32_t state;
    EventFn event;
    const char* line;
  } cases[] = {
      {CC_EXPECT_USER_RSD,
       [](CIpTelephonyState& c, RecordingCallHost& h) { return c.onUserAccept(h); },
       "CIpTelephony_ExpectUserRSD::onUserAccept, start connection 0xa000002\n"},
      {CC_EXPECT_USER_CSD, [](CIpTelephonyState& c, RecordingCallHost& h) { return c.onAccept(h); },
       "CIpTelephony_ExpectUserCSD::onAccept, start connection (CC_EXPECT_USER_CSD)\n"},
      {CC_ACCEPT, [](CIpTelephonyState& c, RecordingCallHost& h) { return c.onUserBye(h); },
       "CIpTelephony_AcceptState::onUserBye\n"},
      {CC_PREP_CALL_RSD, [](CIpTelephonyState& c, RecordingCallHost& h) { return c.onBye(h); },
       "CIpTelephony_PrepCallRSD::onBye\n"},
      {CC_ACCEPT, [](CIpTelephonyState& c, RecordingCallHost& h) { return c.onReject(h, 2, "x"); },
       "CIpTelephonyState::onReject: (cause=2)\n"},
      {CC_WAIT_RTP_RSD,
       [](CIpTelephonyState& c, RecordingCallHost& h) { return c.onRTP(h, kPeerIp, kPeerPort); },
       "CIpTelephony_WaitRTPRSD::onRTP (state=13,ip=a000002,prt=9150)\n"},
      {CC_CONTACT_CSD, [](CIpTelephonyState& c, RecordingCallHost& h) { return c.onUserBye(h); },
       "CIpTelephonyState::onUserBye:Default Implementation (2)\n"},
      {CC_RELAY_RSD, [](CIpTelephonyState& c, RecordingCallHost& h) { return c.onBreak(h); },
       "CIpTelephony_RelayRSD::onBreak: stopping connection\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    callIn(c.state);
    host.clearRecords();
    // The result is not looked at, because the events listed here return different values; only
    // the log line counts.
    c.event(*call, host);
    EXPECT_TRUE(host.logged(c.line)) << host.logText();
  }
}

// ---- the REJECT status rule and the REJECT event ----

TEST(RejectStatusRule, BusyTextOrCauseZeroIsBusyEncoderOrDecoderIncompatibleOtherwiseReject) {
  // The text is examined before the cause: "Busy" at its start gives busy even with cause 1 or 2,
  // and "Busy line" is enough while "Bus" is not. After that cause 0 is busy, 1 and 2 are
  // incompatible and any other is a plain reject. Case matters: {1, "busy"} does not match the
  // text and falls through to incompatible by its cause.
  struct Case {
    uint32_t cause;
    const char* text;
    uint32_t status;
  } cases[] = {
      {1, "Busy", kConnRejectBusy},
      {2, "Busy", kConnRejectBusy},
      {0, "Reject", kConnRejectBusy},
      {0, "", kConnRejectBusy},
      {1, "Encoder not ok", kConnRejectIncompXmt},
      {2, "Decoder not ok", kConnRejectIncompXmt},
      {3, "Reject", kConnReject},
      {77, "whatever", kConnReject},
      {5, "Busy line", kConnRejectBusy},
      {5, "Bus", kConnReject},
      {1, "busy", kConnRejectIncompXmt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cause) + " " + c.text);
    EXPECT_EQ(c.status, CIpTelephonyState::rejectStatus(c.cause, c.text));
  }
}

// A REJECT is honoured in every state, idle included: it returns 0, clears the peer, switches off
// both timers and reports exactly one status without sending a datagram.
TEST_F(DirectCallTable, RejectEndsTheCallInEveryState) {
  for (uint32_t s = CC_IDLE; s <= CC_BYE; ++s) {
    SCOPED_TRACE(s);
    callIn(s);
    call->setTimeout(kSecond);
    host.clearRecords();
    EXPECT_EQ(0, call->onReject(host, 1, "Encoder not ok"));
    EXPECT_EQ(CC_IDLE, call->state);
    EXPECT_EQ(CC_IDLE, call->peer.callState);
    EXPECT_EQ(kOff, call->timeout);
    EXPECT_EQ(kOff, call->peer.timeout);
    EXPECT_EQ(0, call->peer.valid);
    EXPECT_TRUE(host.datagrams.empty());
    EXPECT_EQ(std::vector<int64_t>{kConnRejectIncompXmt}, host.statuses());
    // The states in which the audio may already be running and must be stopped. In the others a
    // stop would be a notification too many. CC_BYE belongs to the first group here even though
    // the hang-up has sent its own stop.
    const bool mediaStarted = s == CC_ACCEPT || s == CC_ACCEPT_CL || s == CC_BYE ||
                              s == CC_WAIT_RTP_CSD || s == CC_WAIT_RTP_RSD ||
                              s == CC_SRV_WAIT_RTP_CSD || s == CC_SRV_WAIT_RTP_RSD ||
                              s == CC_RELAY_CSD || s == CC_RELAY_RSD;
    if (mediaStarted) {
      EXPECT_EQ(std::vector<int32_t>{6}, host.notificationNumbers());
      EXPECT_EQ(kPeerIp, host.find(6)->ip);
      EXPECT_EQ(kPeerPort, host.find(6)->port);
    } else {
      EXPECT_TRUE(host.notificationNumbers().empty());
    }
  }
}

// The same stop as above, but the address has to be the relay's. The peer's own address is still
// in the record, so a handler that ignores the relayed flag would fail here.
TEST_F(DirectCallTable, RejectOfARelayedCallStopsTheAudioForTheRelay) {
  for (uint32_t s : {CC_RELAY_CSD, CC_RELAY_RSD, CC_SRV_WAIT_RTP_CSD, CC_SRV_WAIT_RTP_RSD}) {
    SCOPED_TRACE(s);
    callIn(s);
    // Has to follow callIn(), which prepares the peer record for the state.
    relayed(*call);
    host.clearRecords();
    EXPECT_EQ(0, call->onReject(host, 0, "Busy"));
    const SentNotification* stop = host.find(6);
    ASSERT_NE(nullptr, stop);
    EXPECT_EQ(kRelayIp, stop->ip);
    EXPECT_EQ(kRelayPort, stop->port);
    EXPECT_EQ(std::vector<int64_t>{kConnRejectBusy}, host.statuses());
  }
}

// ---- in-call data ----

class InCallData : public CallStateFixture {
 protected:
  // Puts a received in-call datagram with one block field into the receive buffer.
  void received(uint16_t type, uint16_t tag, const std::vector<uint8_t>& block) {
    CIpRvcpMessage m;
    m.init(type, kPeerSsrc, true);
    // Tag 0 stands for a message without a block, which the tests use to see a missing field
    // refused.
    if (tag != 0) {
      m.setTag(tag);
      m.addField(block.data(), static_cast<uint16_t>(block.size()));
    }
    // The buffer holds a datagram as it arrives, still scrambled, so this step comes after the
    // field has been added and before the bytes are copied.
    m.scramble();
    std::memcpy(call->received.receiveBuffer, m.data(), m.length());
    call->received.receiveLength = m.length();
  }
  // Fills the host's buffer with a counting pattern that wraps at 256: with 300 bytes the last
  // one, at index 299, is 43. The length must fit the host's buffer, as it is not checked here.
  void hostData(size_t length) {
    for (size_t i = 0; i < length; ++i) host.hostData[i] = static_cast<uint8_t>(i);
    host.hostDataLength = static_cast<uint32_t>(length);
  }
};

// Runs each message three times: with its block while connected, without the block, and with the
// block while still ringing. Only the first may reach the host, with the bytes unchanged and the
// peer's address.
TEST_F(InCallData, ReceivedBlocksGoToTheHost) {
  const std::vector<uint8_t> block{1, 2, 3, 4, 5, 6, 7};
  struct Case {
    uint16_t type;
    uint16_t tag;
    int32_t notification;
    std::function<int(CIpTelephonyState&, RecordingCallHost&)> event;
  } cases[] = {
      {rvcp::kDecInfo, rvcp::kTagDD, 21,
       [](CIpTelephonyState& c, RecordingCallHost& h) { return c.onDecInfo(h); }},
      {rvcp::kConnectStartInfo, rvcp::kTagSI, 22,
       [](CIpTelephonyState& c, RecordingCallHost& h) { return c.remoteConnectStartInfo(h); }},
      {rvcp::kRs232Data, rvcp::kTagAD, 37,
       [](CIpTelephonyState& c, RecordingCallHost& h) {
         // Both serial messages carry their block under the same tag, so the type passed in is
         // what separates notification 37 from 38.
         return c.onRemoteRS232Data(h, rvcp::kRs232Data);
       }},
      {rvcp::kRs232Bin, rvcp::kTagAD, 38,
       [](CIpTelephonyState& c, RecordingCallHost& h) {
         return c.onRemoteRS232Data(h, rvcp::kRs232Bin);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    callIn(CC_ACCEPT);
    received(c.type, c.tag, block);
    host.clearRecords();
    EXPECT_EQ(0, c.event(*call, host));
    const SentNotification* n = host.find(c.notification);
    ASSERT_NE(nullptr, n);
    EXPECT_EQ(block, n->data);
    EXPECT_EQ(kPeerIp, n->ip);
    EXPECT_EQ(kPeerPort, n->port);

    // Without the field nothing reaches the host.
    received(c.type, 0, {});
    host.clearRecords();
    EXPECT_EQ(-1, c.event(*call, host));
    EXPECT_TRUE(host.notifications.empty());

    // Outside a connected call nothing is taken.
    callIn(CC_EXPECT_USER_RSD);
    received(c.type, c.tag, block);
    host.clearRecords();
    EXPECT_EQ(-1, c.event(*call, host));
    EXPECT_TRUE(host.notifications.empty());
  }
  // A running relay counts as connected for this data, just as CC_ACCEPT does.
  callIn(CC_RELAY_RSD);
  received(rvcp::kDecInfo, rvcp::kTagDD, block);
  EXPECT_EQ(0, call->onDecInfo(host));
}

// Data from the host goes out as a single datagram with the peer's SSRC and leaves the state
// alone. A direct call sends it to the peer's address, a relayed one through the server.
TEST_F(InCallData, HostDataLeavesInOneDatagram) {
  hostData(300);
  struct Case {
    uint32_t state;
    uint16_t type;
    bool viaServer;
    std::function<int(CIpTelephonyState&, RecordingCallHost&)> event;
  } cases[] = {
      {CC_ACCEPT, rvcp::kDecInfo, false,
       [](CIpTelephonyState& c, RecordingCallHost& h) { return c.sendOurDecInfo(h); }},
      {CC_ACCEPT_CL, rvcp::kDecInfo, false,
       [](CIpTelephonyState& c, RecordingCallHost& h) { return c.sendOurDecInfo(h); }},
      {CC_RELAY_CSD, rvcp::kDecInfo, true,
       [](CIpTelephonyState& c, RecordingCallHost& h) { return c.sendOurDecInfo(h); }},
      {CC_ACCEPT, rvcp::kConnectStartInfo, false,
       [](CIpTelephonyState& c, RecordingCallHost& h) { return c.sendStartInfo(h); }},
      {CC_ACCEPT, rvcp::kRs232Data, false,
       [](CIpTelephonyState& c, RecordingCallHost& h) {
         return c.onOwnRS232Data(h, rvcp::kRs232Data);
       }},
      {CC_ACCEPT, rvcp::kRs232Bin, false,
       [](CIpTelephonyState& c, RecordingCallHost& h) {
         return c.onOwnRS232Data(h, rvcp::kRs232Bin);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + "/" + std::to_string(c.type));
    callIn(c.state);
    host.clearRecords();
    // Only the sign is checked: any value from 0 up means sent, and -1 means refused.
    EXPECT_LE(0, c.event(*call, host));
    ASSERT_EQ(1u, host.datagrams.size());
    EXPECT_EQ(c.type, host.datagrams[0].type());
    EXPECT_EQ(kPeerSsrc, host.datagrams[0].ssrc());
    EXPECT_EQ(c.viaServer, !host.datagrams[0].fromPort);
    if (!c.viaServer) {
      EXPECT_EQ(kPeerIp, host.datagrams[0].ip);
      EXPECT_EQ(kPeerPort, host.datagrams[0].port);
    }
    EXPECT_EQ(c.state, call->state);
  }
  // The last case, the own serial data: its first line has no line end.
  EXPECT_TRUE(host.logged("CIpTelephony_AcceptState::onOwnRS232Data")) << host.logText();
  // Ringing, idle and waiting for media are all too early: the four senders return -1, and the
  // shared check after them makes sure that none has sent anything.
  for (uint32_t s : {CC_EXPECT_USER_RSD, CC_IDLE, CC_WAIT_RTP_CSD}) {
    callIn(s);
    host.clearRecords();
    EXPECT_EQ(-1, call->sendOurDecInfo(host));
    EXPECT_EQ(-1, call->sendStartInfo(host));
    EXPECT_EQ(-1, call->onOwnRS232Data(host, rvcp::kRs232Data));
    EXPECT_EQ(-1, call->sendRoundTrip(host));
    EXPECT_TRUE(host.datagrams.empty());
  }
}

TEST_F(InCallData, HostDataLargerThanADatagramIsRefusedWhole) {
  // The largest block that fits: the datagram limit less the message header and the header of the
  // one field. A block of this size fills the datagram exactly, which the size check below
  // confirms.
  const uint32_t room = rvcp::kMaxDatagram - rvcp::kHeaderSize - rvcp::kFieldHeaderSize;
  callIn(CC_ACCEPT);
  hostData(room);
  EXPECT_LE(0, call->sendOurDecInfo(host));
  ASSERT_EQ(1u, host.datagrams.size());
  EXPECT_EQ(rvcp::kMaxDatagram, host.datagrams[0].bytes.size());

  // One byte too many, then as much as the host's buffer can hold. Both must be refused as a whole
  // and not cut to fit, and the refusal must not disturb the connected call.
  for (size_t length : {size_t{room + 1}, size_t{CIpTelephonyStateHdlr::kHostDataSize}}) {
    SCOPED_TRACE(length);
    hostData(length);
    host.clearRecords();
    EXPECT_EQ(-1, call->sendOurDecInfo(host));
    EXPECT_EQ(-1, call->sendStartInfo(host));
    EXPECT_EQ(-1, call->onOwnRS232Data(host, rvcp::kRs232Bin));
    EXPECT_TRUE(host.datagrams.empty());
    EXPECT_EQ(CC_ACCEPT, call->state);
  }
}

TEST_F(InCallData, RoundTripGoesToThePeer) {
  callIn(CC_ACCEPT);
  EXPECT_EQ(1, call->sendRoundTrip(host));
  ASSERT_EQ(1u, host.datagrams.size());
  EXPECT_EQ(rvcp::kRoundTrip, host.datagrams[0].type());
  // The round trip message carries the unit's own SSRC, unlike the host data above, which goes out
  // with the peer's.
  EXPECT_EQ(kOwnSsrc, host.datagrams[0].ssrc());
  EXPECT_EQ(kPeerIp, host.datagrams[0].ip);
}

}  // namespace
}  // namespace calltest
