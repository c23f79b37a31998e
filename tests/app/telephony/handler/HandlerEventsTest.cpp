// The call-state handler as its host sees it, with a recording host and a hand-driven
// seconds counter: the two gates of the events in the disabled, enabled and registered
// unit, the mode table of the connection status, the choice of the next wait, the
// panic dial's redials and their cancellation, the length checks of the event data and
// the log link that is tried again without stalling the loop.
#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "app/telephony/base/RvcpProtocol.h"
#include "app/telephony/base/TelephonyClock.h"
#include "app/telephony/calls/CIpTelephonyState.h"
#include "app/telephony/directory/CIpServComm_ConnectClient.h"
#include "app/telephony/directory/CIpServComm_GroupClient.h"
#include "app/telephony/directory/CIpServComm_LocationClient.h"
#include "app/telephony/directory/CIpServComm_NatDetect.h"
#include "app/telephony/directory/CIpServComm_StatusClient.h"
#include "app/telephony/directory/DirectoryData.h"
#include "app/telephony/handler/CIpTelephonyStateHdlr.h"
#include "app/telephony/handler/HandlerEvents.h"
#include "support/CoreUnit.h"
#include "tests/app/telephony/HandlerTestReader.h"
#include "tests/app/telephony/RecordingHost.h"
#include "tests/app/telephony/TelephonyUnit.h"

namespace {

std::string u32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string u16(uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }
std::string text(const std::string& s) { return s + std::string(1, '\0'); }

class HandClock : public TelephonyClock::Source {
 public:
  int64_t ticks() override { return tick; }
  int64_t ticksPerSecond() override { return 100; }
  uint64_t wallMs() override { return static_cast<uint64_t>(tick) * 10; }
  int64_t tick = 0;
};

// The shared recording host with the eth0 part of the request id under the test's
// control; its log link counts as connected unless a test is about the link.
class EventHost : public qntest::RecordingHost {
 public:
  explicit EventHost(bool pretendLogLink = true) {
    if (pretendLogLink) logConnected_ = 1;
  }
  uint32_t readHardwareRequestId() override {
    ++requestIdReads;
    return hardwareRequestId;
  }

  int event(int e, const std::string& data = {}) {
    return Event(e, data.empty() ? nullptr : data.data(), static_cast<int>(data.size()));
  }
  std::vector<int32_t> numbers() const {
    std::vector<int32_t> out;
    for (const qntest::SentNotification& n : notifications) out.push_back(n.number);
    return out;
  }
  // The reported connection statuses in order.
  std::vector<uint32_t> statuses() const {
    std::vector<uint32_t> out;
    for (const qntest::SentNotification& n : notificationsOf(36)) {
      if (n.data.size() < 4) continue;
      uint32_t s = 0;
      std::memcpy(&s, n.data.data(), 4);
      out.push_back(s);
    }
    return out;
  }
  // The events refused for missing data, in order.
  std::vector<int> refused() const {
    std::vector<int> out;
    for (const std::string& line : lines) {
      const std::string head = "CIpTelephonyStateHdlr::Event (";
      const size_t end = line.find("): data missing");
      if (line.compare(0, head.size(), head) == 0 && end != std::string::npos)
        out.push_back(std::atoi(line.c_str() + head.size()));
    }
    return out;
  }
  void clear() { clearRecords(); }

  uint32_t hardwareRequestId = 0x01990000;
  int requestIdReads = 0;
};

class Handler : public testing::Test {
 protected:
  void SetUp() override {
    TelephonyClock::setSource(&clock);
    secondsSinceStart();
    host = std::make_unique<EventHost>();
    host->init();
  }
  void TearDown() override {
    host.reset();
    TelephonyClock::setSource(nullptr);
  }
  void at(int64_t seconds) { clock.tick = seconds * 100; }
  int64_t seconds() const { return clock.tick / 100; }
  void enable() {
    host->event(HdlrEvent::kEnable);
    host->clear();
  }
  void registerUnit() {
    ASSERT_NE(nullptr, host->statusClient());
    host->statusClient()->registered = 1;
  }
  // Drives the handler as the select loop does, with no core message arriving, until
  // the counter reaches the end: sleep for the chosen wait, then the timeout processing.
  // Calls step after every timeout processing.
  template <class Step>
  void runUntil(int64_t endSeconds, Step step) {
    while (seconds() < endSeconds) {
      const int32_t w = host->nextWait();
      if (w < 0) break;
      clock.tick += w / 10000 > 0 ? w / 10000 : 1;
      if (seconds() > endSeconds) clock.tick = endSeconds * 100;
      host->timeout();
      step();
    }
  }

  HandClock clock;
  std::unique_ptr<EventHost> host;
};

const std::string kRegisterRequired = u32(1006) + text("Register required");

// ---- the gates ----

TEST_F(Handler, DisabledUnitStoresStageOneEventsAndAnswersEveryEventDisabled) {
  EXPECT_EQ(0, fieldsOf(host).mode());
  EXPECT_EQ(-1, host->event(HdlrEvent::kVersion, text("4.5.6")));
  EXPECT_STREQ("4.5.6", host->version);
  ASSERT_EQ(1u, host->notifications.size());
  EXPECT_EQ(18, host->notifications[0].number);
  EXPECT_EQ(kRegisterRequired, host->notifications[0].dataText());
  EXPECT_EQ(22u, host->notifications[0].data.size());

  // The host has been told; the next refusals are logged here only.
  host->clear();
  EXPECT_EQ(-1, host->event(HdlrEvent::kConnectDirect,
                            u32(0x0A000002) + u16(9150)));  // stage 2: not acted on
  EXPECT_EQ(std::vector<int32_t>{}, host->numbers());
  EXPECT_TRUE(host->logged("CIpTelephonyStateHdlr::Disabled (event=56)\n"));
  EXPECT_EQ(0, fieldsOf(host).mode());
  EXPECT_EQ(1u, host->stateCount());

  host->clear();
  host->event(HdlrEvent::kEnable);  // enables; the unit is not registered yet
  EXPECT_EQ(1, fieldsOf(host).mode());
  EXPECT_EQ(std::vector<int32_t>{}, host->numbers());
  EXPECT_TRUE(host->logged("CIpTelephonyStateHdlr::Register required (event=91)\n"));
}

struct GateCase {
  const char* what;
  bool registered;
  int event;
  std::string data;
  std::vector<int32_t> notifications;  // numbers, in order
  int32_t modeAfter;
};

// The enabling event has told the host "Register required" already: the events refused
// after it are logged, and the host is not told again.
TEST_F(Handler, EnabledUnitActsOnStagesOneAndTwoAndAsksForRegistrationUntilRegistered) {
  const std::string direct = u32(0x0A000002) + u16(9150);
  const GateCase cases[] = {
      {"version, unregistered", false, 84, text("7.1"), {}, 1},
      {"reset, unregistered", false, 50, "", {}, 1},
      {"unknown, unregistered", false, 88, u32(3), {}, 1},
      {"direct connect, unregistered", false, 56, direct, {7}, 5},
      {"name connect, unregistered", false, 57, text("studio2") + text("radio"), {}, 1},
      {"version, registered", true, 84, text("7.1"), {}, 1},
      {"reset, registered", true, 50, "", {}, 1},
      {"unknown, registered", true, 88, u32(3), {}, 1},
      {"direct connect, registered", true, 56, direct, {7}, 5},
  };
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    host->event(HdlrEvent::kEnable);
    ASSERT_EQ(std::vector<int32_t>{18}, host->numbers());
    EXPECT_EQ(kRegisterRequired, host->notifications[0].dataText());
    host->clear();
    if (c.registered) registerUnit();
    host->event(c.event, c.data);
    std::vector<int32_t> seen;
    for (int32_t n : host->numbers())
      if (n == 7 || n == 18) seen.push_back(n);
    EXPECT_EQ(c.notifications, seen);
    EXPECT_EQ(c.modeAfter, fieldsOf(host).mode());
    EXPECT_EQ(!c.registered, host->logged("CIpTelephonyStateHdlr::Register required (event=" +
                                          std::to_string(c.event) + ")\n"));
  }
}

// Each refused event and each registration that cannot be made would tell the host, whose
// log then holds the line over and over: it is told once, and again only after the
// registration state has changed.
TEST_F(Handler, RegisterRequiredIsToldOnceUntilTheRegistrationStateChanges) {
  const auto told = [this] { return host->notificationsOf(18).size(); };
  host->event(HdlrEvent::kVersion, text("7.1"));  // disabled
  host->event(HdlrEvent::kEnable);
  for (int e : {HdlrEvent::kConnectDirect, HdlrEvent::kDisconnect, HdlrEvent::kUserAccept,
                HdlrEvent::kReset})
    host->event(e, e == HdlrEvent::kConnectDirect ? u32(0x0A000002) + u16(9150) : "");
  EXPECT_EQ(1u, told());
  EXPECT_EQ(kRegisterRequired, host->notificationsOf(18)[0].dataText());
  EXPECT_EQ(5, host->countLogged("CIpTelephonyStateHdlr::Register required (event="));
  // A registration without a name is refused by the status client at every try: told
  // by the same rule.
  CIpServComm_StatusClient* status = host->statusClient();
  ASSERT_NE(nullptr, status);
  for (int i = 0; i < 3; ++i) {
    status->state = CIpServComm_Client::IDLE;
    EXPECT_EQ(-1, status->onRegister(host.get()));
  }
  EXPECT_EQ(1u, told());

  // Registered, then the registration is lost: told once more.
  registerUnit();
  host->event(HdlrEvent::kReset);
  EXPECT_EQ(1u, told());
  status->registered = 0;
  host->event(HdlrEvent::kReset);
  host->event(HdlrEvent::kReset);
  EXPECT_EQ(2u, told());
  // The registration starts again and stays without an answer: its own refusal is the
  // same state's.
  status->state = CIpServComm_Client::IDLE;
  status->onRegister(host.get());
  EXPECT_EQ(2u, told());
}

TEST_F(Handler, ConnectByNameWhileUnregisteredReportsIdleAndDoesNotConnect) {
  enable();
  host->event(HdlrEvent::kConnectByName, text("studio2") + text("radio"));
  EXPECT_EQ(std::vector<uint32_t>{0}, host->statuses());
  EXPECT_EQ(0, fieldsOf(host).callMade());
  EXPECT_TRUE(host->datagrams.empty());
}

TEST_F(Handler, DirectConnectMakesACallStateUnderThePeerAndTheDirectorySsrc) {
  enable();
  registerUnit();
  host->event(HdlrEvent::kConnectDirect, u32(0x0A000002) + u16(9150));
  EXPECT_EQ(5, fieldsOf(host).mode());
  EXPECT_EQ(1, fieldsOf(host).callMade());
  ASSERT_EQ(2u, host->stateCount());
  const CallKey expected = CallKey::make(nullptr, 0, 0, 0);
  EXPECT_FALSE(expected == fieldsOf(host).currentKey());
  EXPECT_EQ(0x0A000002u, fieldsOf(host).currentKey().peerIp());
  EXPECT_EQ(host->directoryData().directorySsrc, fieldsOf(host).currentKey().ssrc());
  EXPECT_EQ(1, host->requestIdReads);
  ASSERT_FALSE(host->directoryData().identityList.empty());
  EXPECT_EQ(0x01990000u, host->directoryData().identityList.front().requestId);
  // The call state asks the peer first, then connection statuses move the mode.
  ASSERT_FALSE(host->datagrams.empty());
  EXPECT_EQ(rvcp::kQuery, host->datagrams.back().type());
  EXPECT_EQ(0x0A000002u, host->datagrams.back().ip);
  EXPECT_EQ(9150, host->datagrams.back().port);
  host->connectionStatus(kConnConnectServer);
  EXPECT_EQ(kModeConnectedByUnit, fieldsOf(host).mode());
  fieldsOf(host).mode() = kModeDirect;
  // A second direct connect while a call exists prepares nothing and keeps the mode.
  host->clear();
  host->event(HdlrEvent::kConnectDirect, u32(0x0A000003) + u16(9150));
  EXPECT_EQ(std::vector<int32_t>{}, [&] {
    std::vector<int32_t> seven;
    for (int32_t n : host->numbers())
      if (n == 7) seven.push_back(n);
    return seven;
  }());
  EXPECT_EQ(2u, host->stateCount());
}

TEST_F(Handler, RequestIdFallsBackToThePublicAddressWithoutAHardwareAddress) {
  enable();
  registerUnit();
  host->hardwareRequestId = 0;
  ASSERT_FALSE(host->directoryData().identityList.empty());
  host->directoryData().identityList.front().publicIp = 0xC0A80005;
  host->event(HdlrEvent::kConnectDirect, u32(0x0A000002) + u16(9150));
  EXPECT_EQ(0xC0A80005u, host->directoryData().identityList.front().requestId);
}

// ---- connection status ----

struct StatusCase {
  int32_t mode;
  int32_t priorContacts;
  bool connectClientBusy;
  uint32_t status;
  int32_t modeAfter;
  std::vector<uint32_t> reported;
};

TEST_F(Handler, ConnectionStatusMovesTheModeAndReports) {
  const StatusCase cases[] = {
      {4, 0, false, 17, 4, {3}},    {8, 0, false, 17, 8, {3}},  {2, 0, false, 17, 2, {3}},
      {1, 0, false, 17, 1, {17}},   {5, 0, false, 17, 5, {17}}, {8, 1, false, 14, 4, {}},
      {9, 2, false, 7, 5, {}},      {8, 0, false, 14, 8, {14}}, {9, 0, false, 16, 9, {16}},
      {8, 0, true, 14, 1, {14, 0}}, {6, 0, false, 16, 1, {16}}, {7, 0, false, 11, 1, {11}},
      {5, 3, false, 13, 1, {13}},   {1, 0, false, 5, 7, {5}},   {2, 0, false, 5, 6, {5}},
      {4, 0, false, 5, 6, {5}},     {5, 0, false, 5, 6, {5}},   {9, 0, false, 5, 6, {5}},
      {3, 0, false, 5, 3, {5}},     {1, 0, false, 4, 7, {4}},   {5, 0, false, 4, 5, {4}},
      {6, 0, true, 15, 1, {15, 0}}, {6, 0, false, 15, 6, {15}}, {5, 0, false, 9, 5, {9}},
      {10, 0, false, 2, 10, {2}},
  };
  CIpServComm_ConnectClient* connect = host->connectClient();
  ASSERT_NE(nullptr, connect);
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " status " << c.status);
    host->clear();
    fieldsOf(host).mode() = c.mode;
    connect->priorContactCount = c.priorContacts;
    connect->state = c.connectClientBusy ? CIpServComm_ConnectClient::CONTACT_INFO_WAIT_STATE
                                         : CIpServComm_Client::IDLE;
    fieldsOf(host).callMade() = 1;
    fieldsOf(host).panicArmed() = 1;
    host->connectionStatus(c.status);
    EXPECT_EQ(c.modeAfter, fieldsOf(host).mode());
    EXPECT_EQ(c.reported, host->statuses());
    EXPECT_EQ(c.connectClientBusy ? 0 : 1, fieldsOf(host).panicArmed());
    EXPECT_EQ(c.connectClientBusy ? 0 : 1, fieldsOf(host).callMade());
  }
}

TEST_F(Handler, FailureReportsGiveTheirStatusesAndTheRejectBlock) {
  enable();
  fieldsOf(host).mode() = 5;
  EXPECT_EQ(-1, host->queryFailed());
  EXPECT_EQ(-1, host->callSetupFailed());
  EXPECT_EQ(0u, host->connectFailed());
  EXPECT_EQ((std::vector<uint32_t>{9, 9, 9}), host->statuses());
  host->clear();
  host->makeConnectTimeoutErrorMessage();
  ASSERT_EQ((std::vector<int32_t>{17, 36}), host->numbers());
  EXPECT_EQ(u32(6) + u32(0) + u32(0), host->notifications[0].dataText());
  EXPECT_EQ(std::vector<uint32_t>{8}, host->statuses());
  host->clear();
  host->reportPeerRejected(4, 0, 77);
  ASSERT_EQ(std::vector<int32_t>{17}, host->numbers());
  EXPECT_EQ(u32(4) + u32(0) + u32(77), host->notifications[0].dataText());
  host->clear();
  fieldsOf(host).mode() = 4;
  host->connectClientTimedout();
  EXPECT_EQ(std::vector<uint32_t>{8}, host->statuses());
  EXPECT_EQ(1, fieldsOf(host).mode());
}

// ---- a connect while a peer's call comes in ----

// The QUERY of a peer at 10.0.0.2 that calls with G.722.
std::vector<uint8_t> peerQuery(uint32_t ssrc) {
  const std::string sl = std::string("G.722") + '\0';
  return qntest::Datagram(rvcp::kQuery, ssrc)
      .bytes(rvcp::kTagDT, "IP Codec")
      .bytes(rvcp::kTagDV, "1.0")
      .bytes(rvcp::kTagSL, sl)
      .bytes(rvcp::kTagRL, sl)
      .text(rvcp::kTagDG, "")
      .text(rvcp::kTagDN, "10.0.0.2")
      .build();
}

// Two units that call each other a few milliseconds apart: the other unit's QUERY has made
// a call state here when the user's own call to it arrives. That state stays as it is
// (the peer's CALL and REJECT still find it) and the own call is refused busy, before the
// audio engine is prepared; a call that rang already rings again for the host, which
// set that ring aside for the refused call.
struct CalledCase {
  const char* what;
  bool ringing;    // the peer's CALL has arrived: the host was alerted
  bool byName;     // the connect client's choice of a direct call (mode 4) instead of event 56
  uint32_t state;  // of the peer's call afterwards
};

TEST_F(Handler, AConnectWhileAPeersCallComesInIsRefusedBusyAndTheCallGoesOn) {
  const uint32_t peer = 0x0A000002;
  constexpr uint32_t kPeerSsrc = 0x5EE55EE5;
  const std::vector<uint8_t> query = peerQuery(kPeerSsrc);
  const std::vector<uint8_t> call = qntest::Datagram(rvcp::kCall, kPeerSsrc)
                                        .u32(rvcp::kTagRQ, 0x99)
                                        .text(rvcp::kTagSF, "G.722")
                                        .build();
  const CalledCase cases[] = {
      {"answered READY", false, false, CC_PREP_CALL_RSD},
      {"ringing", true, false, CC_EXPECT_USER_RSD},
      {"ringing, a call by name", true, true, CC_EXPECT_USER_RSD},
  };
  for (const CalledCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    enable();
    registerUnit();
    host->codecNames = {"G.722/16000/1"};
    host->receive(query, peer, 9150, 9150);
    if (c.ringing) host->receive(call, peer, 9150, 9150);
    ASSERT_EQ(2u, host->stateCount());
    const CallKey key = std::next(fieldsOf(host).states().begin())->first;
    ASSERT_EQ(c.state, fieldsOf(host).states()[key]->state);
    host->clear();

    if (c.byName) {
      fieldsOf(host).mode() = kModeByName;
      EXPECT_EQ(-1, host->connectIp("studio-b", "public", peer, 9150, 0, 0));
    } else {
      host->event(HdlrEvent::kConnectDirect, u32(peer) + u16(9150));
    }
    EXPECT_EQ(std::vector<uint32_t>{kConnRejectBusy}, host->statuses());
    EXPECT_TRUE(host->notificationsOf(7).empty()) << "no audio engine prepared";
    EXPECT_EQ(kModeIdle, fieldsOf(host).mode());
    EXPECT_TRUE(host->datagrams.empty()) << "no QUERY of the own call";
    EXPECT_EQ(c.ringing ? 1u : 0u, host->notificationsOf(14).size());
    EXPECT_TRUE(host->logged("CIpTelephonyStateHdlr::Connect refused: busy, called by 10.0.0.2"));
    ASSERT_EQ(2u, host->stateCount());
    ASSERT_EQ(key, std::next(fieldsOf(host).states().begin())->first);
    EXPECT_EQ(c.state, fieldsOf(host).states()[key]->state);
    EXPECT_EQ(kPeerSsrc, fieldsOf(host).states()[key]->peer.ssrc);

    // The peer's call goes on: its CALL is answered ALERTING, and the host's accept
    // connects it.
    host->clear();
    EXPECT_EQ(0, host->receive(call, peer, 9150, 9150));
    ASSERT_FALSE(host->datagrams.empty()) << host->logText();
    EXPECT_EQ(rvcp::kAlerting, host->datagrams.back().type());
    EXPECT_EQ(kPeerSsrc, host->datagrams.back().ssrc());
    host->clear();
    host->event(HdlrEvent::kUserAccept);
    ASSERT_FALSE(host->datagrams.empty()) << host->logText();
    EXPECT_EQ(rvcp::kAccept, host->datagrams.back().type());
  }
}

// The calls cross: the user's connect reaches the engine before the peer's QUERY. The
// engine answers that QUERY busy and keeps no state of it; the peer's busy answer to the
// own QUERY ends the own call, so the unit is idle with nothing left over, and a later
// call from the peer is taken.
TEST_F(Handler, CrossingCallsAnswerEachOthersQueryBusyAndLeaveNothingBehind) {
  const uint32_t peer = 0x0A000002;
  constexpr uint32_t kPeerSsrc = 0x5EE55EE5;
  enable();
  registerUnit();
  host->codecNames = {"G.722/16000/1"};
  host->clear();
  host->event(HdlrEvent::kConnectDirect, u32(peer) + u16(9150));
  ASSERT_EQ(1u, host->datagrams.size()) << host->logText();
  ASSERT_EQ(rvcp::kQuery, host->datagrams.back().type());
  const uint32_t ownSsrc = host->datagrams.back().ssrc();
  const size_t states = host->stateCount();

  host->clear();
  host->receive(peerQuery(kPeerSsrc), peer, 9150, 9150);
  ASSERT_EQ(1u, host->datagrams.size()) << host->logText();
  EXPECT_EQ(rvcp::kReject, host->datagrams.back().type());
  EXPECT_EQ(kPeerSsrc, host->datagrams.back().ssrc());
  EXPECT_EQ("Busy", host->datagrams.back().text(rvcp::kTagCT));
  EXPECT_EQ(states, host->stateCount()) << "no state kept of the peer's call";
  EXPECT_TRUE(host->statuses().empty()) << "the own call goes on";

  host->clear();
  host->receive(qntest::Datagram(rvcp::kReject, ownSsrc)
                    .u32(rvcp::kTagRQ, 0x99)
                    .u32(rvcp::kTagCC, 4)
                    .text(rvcp::kTagCT, "Busy")
                    .build(),
                peer, 9150, 9150);
  EXPECT_EQ(std::vector<uint32_t>{kConnRejectBusy}, host->statuses()) << host->logText();
  EXPECT_EQ(kModeIdle, fieldsOf(host).mode());

  // Nothing of either call is left: the peer's next call is taken.
  host->clear();
  host->receive(peerQuery(kPeerSsrc + 1), peer, 9150, 9150);
  ASSERT_FALSE(host->datagrams.empty()) << host->logText();
  EXPECT_EQ(rvcp::kReady, host->datagrams.back().type());
  EXPECT_EQ(kPeerSsrc + 1, host->datagrams.back().ssrc());
}

// ---- registration and the server-call block ----

TEST_F(Handler, ARegistrationDuringACallWaitsForTheIdleUnit) {
  enable();
  host->event(HdlrEvent::kServerAvailable, u32(0x0A630064));  // a directory server is known
  EXPECT_EQ(1, fieldsOf(host).serverAvailable());
  fieldsOf(host).mode() = 6;  // connected after a connect by the unit
  const std::string reg =
      text("studio1") + text("radio") + text("pw") + u32(1) + u32(1) + std::string(1, '\0');
  host->clear();
  host->event(HdlrEvent::kRegister, reg);
  EXPECT_EQ(1, fieldsOf(host).postponeRegister());
  EXPECT_TRUE(host->datagrams.empty());
  host->timeout();  // still connected: still waiting
  EXPECT_EQ(1, fieldsOf(host).postponeRegister());
  EXPECT_TRUE(host->datagrams.empty());
  fieldsOf(host).mode() = 1;
  host->timeout();
  EXPECT_EQ(0, fieldsOf(host).postponeRegister());
  ASSERT_FALSE(host->datagrams.empty());
  EXPECT_EQ(0, host->datagrams.front().port);  // to the directory server
}

// A registration postponed during a call goes out as soon as the call is over, with the
// event or datagram that ended it or before the loop waits again, not at some later timeout
// processing (a unit that calls often may not be idle at one for a long time).
TEST_F(Handler, APostponedRegistrationGoesOutAsSoonAsTheCallHasEnded) {
  const std::string reg =
      text("studio1") + text("radio") + text("pw") + u32(1) + u32(1) + std::string(1, '\0');
  const struct {
    const char* what;
    std::function<void()> end;
  } cases[] = {
      {"the user hangs up", [this] { host->event(HdlrEvent::kDisconnect); }},
      {"the call state reports its end",
       [this] {
         host->connectionStatus(kConnBye);
         host->nextWait();
       }},
      {"the server-call block ends",
       [this] {
         fieldsOf(host).mode() = kModeServerBlocked;
         fieldsOf(host).blockStart() = static_cast<int32_t>(seconds());
         at(seconds() + 11);
         host->nextWait();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    enable();
    registerUnit();
    host->event(HdlrEvent::kServerAvailable, u32(0x0A630064));
    fieldsOf(host).mode() = kModeConnectedFromIdle;
    host->event(HdlrEvent::kRegister, reg);
    ASSERT_EQ(1, fieldsOf(host).postponeRegister());
    host->event(HdlrEvent::kSetStatus, std::string(1, '\1'));  // still in the call
    EXPECT_EQ(1, fieldsOf(host).postponeRegister());
    host->clear();
    c.end();
    EXPECT_EQ(kModeIdle, fieldsOf(host).mode());
    EXPECT_EQ(0, fieldsOf(host).postponeRegister());
    EXPECT_TRUE(host->logged("CIpTelephonyStateHdlr: do postponed register (state=1"));
    bool registration = false;
    for (const qntest::SentDatagram& d : host->datagrams)
      registration = registration || (d.port == 0 && d.type() == 11000);
    EXPECT_TRUE(registration) << host->logText();
  }
}

TEST_F(Handler, ServerCallsStayBlockedForTenSecondsAfterARegistration) {
  enable();
  at(100);
  fieldsOf(host).mode() = 10;
  fieldsOf(host).blockStart() = 100;
  for (int t : {101, 105, 110}) {
    at(t);
    host->timeout();
    EXPECT_EQ(10, fieldsOf(host).mode()) << t;
  }
  at(111);
  host->timeout();
  EXPECT_EQ(1, fieldsOf(host).mode());
}

// ---- the next wait ----

struct WaitCase {
  const char* what;
  std::vector<int32_t> callWaits;  // besides the default state's
  int32_t status, connect, group, location, nat;
  int32_t expected;
};

TEST_F(Handler, NextWaitIsTheSmallestAsUnsignedWithAFloorOfOneSecond) {
  const WaitCase cases[] = {
      {"nothing waits", {}, -1, -1, -1, -1, -1, -1},
      {"one call", {2500000}, -1, -1, -1, -1, -1, 2500000},
      {"a client first", {2500000}, -1, 300000, -1, -1, -1, 300000},
      {"nat detector", {}, -1, -1, -1, -1, 700000, 700000},
      {"status and group", {}, 15000000, -1, 2000000, -1, -1, 2000000},
      {"location", {4000000}, -1, -1, -1, 1200000, -1, 1200000},
      {"zero is a second", {0, 5000000}, -1, -1, -1, -1, -1, 1000000},
      {"status at zero", {}, 0, -1, -1, -1, -1, 1000000},
      {"negative counts as large", {-5}, -1, -1, -1, -1, -1, 0x7FFFFFFF},
      {"negative beside a wait", {-5, 3000000}, -1, -1, -1, -1, -1, 3000000},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    for (size_t i = 0; i < c.callWaits.size(); ++i) {
      auto state = std::make_unique<CIpTelephonyState>(fieldsOf(host).serverRecord(),
                                                       std::vector<CIpClientData>{});
      state->state = CC_PREP_CALL_CSD;  // not idle, so not purged
      state->peer.valid = 1;
      state->peer.timeout = c.callWaits[i];
      state->timeout = c.callWaits[i];
      fieldsOf(host).states().emplace(CallKey::make(nullptr, 0, static_cast<uint32_t>(i + 1), 0),
                                      std::move(state));
    }
    host->statusClient()->wait = c.status;
    host->connectClient()->wait = c.connect;
    host->groupClient()->wait = c.group;
    host->locationClient()->wait = c.location;
    host->natDetector()->wait = c.nat;
    fieldsOf(host).wait() = 1234;
    EXPECT_EQ(c.expected, host->computeWait());
    EXPECT_EQ(c.expected == -1 ? 1234 : c.expected, fieldsOf(host).wait());
  }
}

// ---- panic dial ----

class PanicDial : public Handler {
 protected:
  // A direct call made by the unit, then the panic dial armed with redials.
  void armAfterACall(uint32_t redials) {
    enable();
    registerUnit();
    host->event(HdlrEvent::kConnectDirect, u32(0x0A000002) + u16(9150));
    ASSERT_EQ(1, fieldsOf(host).callMade());
    ASSERT_NE(nullptr, host->currentState());
    host->currentState()->peer.valid = 1;
    host->currentState()->peer.publicIp = 0x0A000002;
    host->currentState()->peer.publicPort = 9150;
    host->requestIdReads = 0;
    host->event(HdlrEvent::kPanicDial, u32(redials));
    ASSERT_EQ(1, fieldsOf(host).panicArmed());
    ASSERT_TRUE(fieldsOf(host).panicTimer().running());
    EXPECT_EQ(1, fieldsOf(host).mode());  // the redial preparation
  }
  // The seconds at which the handler redialled.
  std::vector<int64_t> redialsUntil(int64_t end) {
    std::vector<int64_t> at;
    int reads = host->requestIdReads;
    runUntil(end, [&] {
      if (host->requestIdReads != reads) at.push_back(seconds());
      reads = host->requestIdReads;
    });
    return at;
  }
};

TEST_F(PanicDial, RedialsEvery45SecondsUpToItsCountThenStops) {
  armAfterACall(3);
  EXPECT_EQ((std::vector<int64_t>{45, 90, 135}), redialsUntil(200));
  EXPECT_EQ(0, fieldsOf(host).panicArmed());
  EXPECT_FALSE(fieldsOf(host).panicTimer().running());
  EXPECT_EQ(3u, fieldsOf(host).panicAttempts());
}

TEST_F(PanicDial, AUserRejectOrACancelEndsTheRedials) {
  armAfterACall(5);
  EXPECT_EQ((std::vector<int64_t>{45}), redialsUntil(60));
  host->event(HdlrEvent::kUserReject);
  EXPECT_EQ(0, fieldsOf(host).panicArmed());
  EXPECT_EQ(std::vector<int64_t>{}, redialsUntil(300));
  EXPECT_FALSE(fieldsOf(host).panicTimer().running());

  TearDown();
  SetUp();
  armAfterACall(5);
  EXPECT_EQ(1u, host->cancelPanicDial());
  EXPECT_FALSE(fieldsOf(host).panicTimer().running());
  EXPECT_EQ(5u, fieldsOf(host).panicAttempts());
  EXPECT_EQ(std::vector<int64_t>{}, redialsUntil(200));
  EXPECT_EQ(0u, host->cancelPanicDial());
}

TEST_F(PanicDial, WithoutACallMadeItDisconnectsInstead) {
  enable();
  registerUnit();
  host->event(HdlrEvent::kPanicDial, u32(3));
  EXPECT_EQ(0, fieldsOf(host).panicArmed());
  EXPECT_FALSE(fieldsOf(host).panicTimer().running());
  EXPECT_EQ(std::vector<uint32_t>{0}, host->statuses());
}

// ---- the end of a call by the user ----

// The call state reports the end of its call itself; an idle report behind it could
// reach the core after the user's next call had begun and end that call too. Only
// without a call to end does the hang-up report idle.
struct UserEndCase {
  const char* name;
  int event;
  bool withCall;
  std::vector<uint32_t> statuses;
};

TEST_F(Handler, AHangUpOrBreakReportsTheCallsEndOnceAndNoIdleBehindIt) {
  const UserEndCase cases[] = {
      {"hang-up of a connected call", 58, true, {kConnDiscWait, kConnBye}},
      {"break of a connected call", 59, true, {kConnTimeoutDisc}},
      {"hang-up without a call", 58, false, {kConnIdle}},
      {"break without a call", 59, false, {kConnIdle}},
  };
  enable();
  registerUnit();
  for (const UserEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.withCall) {
      host->event(HdlrEvent::kConnectDirect, u32(0x0A000002) + u16(9150));
      CIpTelephonyState* call = host->currentState();
      ASSERT_NE(nullptr, call);
      call->state = CC_ACCEPT;
      call->peer.callState = CC_ACCEPT;
      call->peer.valid = 1;
    }
    host->clear();
    host->event(c.event);
    EXPECT_EQ(c.statuses, host->statuses());
    EXPECT_EQ(kModeIdle, fieldsOf(host).mode());
    host->nextWait();
    // The hang-up leaves the state waiting for the peer's BYE; drop it for the next case.
    while (host->stateCount() > 1) {
      if (CIpTelephonyState* call = host->currentState()) call->reset();
      host->nextWait();
    }
  }
}

// ---- length checks of the event data ----

struct LengthCase {
  int event;
  std::string data;     // complete
  size_t firstMissing;  // cut at or below this and the event is refused for missing data
};

TEST_F(Handler, IntegersBehindTextsAndInEntriesAreCheckedBeforeTheyAreRead) {
  const std::string reg = text("studio1") + text("radio") + text("pw");
  const std::string browse = text("st*") + text("radio") + text("pw");
  const std::string push = text("studio2") + text("radio");
  const LengthCase cases[] = {
      {52, reg + u32(1) + u32(1) + std::string(1, '\0'), reg.size() + 8},
      {55, browse + u32(0), browse.size() + 3},
      {70, text("gr*") + u32(0), 4 + 3},
      {71, u32(1) + push, 3},
      {72, u32(1) + u32(0x0A000002) + u16(9150), 9},
      {83, u32(0), 3},
      {85, u32(2), 3},
      {56, u32(0x0A000002) + u16(9150), 5},
      {67, u32(0x0A000002) + u16(9150), 5},
      {64, u32(0x0A000002), 3},
  };
  for (const LengthCase& c : cases) {
    for (size_t cut = 1; cut <= c.data.size(); ++cut) {
      SCOPED_TRACE(testing::Message() << "event " << c.event << " cut at " << cut);
      TearDown();
      SetUp();
      enable();
      registerUnit();
      host->event(c.event, c.data.substr(0, cut));
      const bool refused = cut <= c.firstMissing;
      EXPECT_EQ(refused ? std::vector<int>{c.event} : std::vector<int>{}, host->refused());
    }
  }
}

TEST_F(Handler, ARegistrationWithoutItsNumbersIsNotTaken) {
  enable();
  const std::string reg = text("studio1") + text("radio") + text("pw");
  host->event(HdlrEvent::kRegister, reg + u32(3));
  EXPECT_STREQ("", fieldsOf(host).regName());
  host->event(HdlrEvent::kRegister, reg + u32(3) + u32(1) + std::string(1, '\1'));
  EXPECT_STREQ("studio1", fieldsOf(host).regName());
  EXPECT_STREQ("radio", fieldsOf(host).regGroup());
  EXPECT_EQ(3u, fieldsOf(host).regStatus());
  EXPECT_EQ(1u, fieldsOf(host).regPublish());
  EXPECT_EQ(1, fieldsOf(host).regSteal());
}

TEST_F(Handler, ServerListScanSkipsOtherWordsAndEndsAtAnIncompleteEntry) {
  enable();
  const std::string list = u32(7) + u32(2) + u32(0x0A000010) + text("one.example") + u32(2) +
                           u32(0x0A000011) + text("two.example") + u32(2) + u16(5);
  host->event(HdlrEvent::kServerList, list);
  ASSERT_EQ(2u, host->directoryData().directoryServers.size());
  EXPECT_EQ("10.0.0.16", host->directoryData().directoryServers[0].address);
  EXPECT_EQ("one.example", host->directoryData().directoryServers[0].name);
  EXPECT_EQ("10.0.0.17", host->directoryData().directoryServers[1].address);
  EXPECT_EQ("two.example", host->directoryData().directoryServers[1].name);
  EXPECT_EQ(std::vector<int>{}, host->refused());
}

TEST_F(Handler, CodecNamesMoveToTheEndWithoutRepeats) {
  host->event(HdlrEvent::kCodecNames, text("G.722") + text("PCM") + text("G.722"));
  EXPECT_EQ((std::vector<std::string>{"PCM", "G.722"}), host->codecNames);
  host->event(HdlrEvent::kCodecNames, text("AAC") + "PC");
  EXPECT_EQ((std::vector<std::string>{"PCM", "G.722", "AAC", "PC"}), host->codecNames);
  host->event(HdlrEvent::kCodecNames, text(std::string(80, 'x')));
  EXPECT_EQ(std::string(63, 'x'), host->codecNames.back());
}

// ---- the actions of the events ----

struct ActionCase {
  const char* what;
  bool registered;
  std::function<void(EventHost&)> run;
  std::function<void(EventHost&)> check;
};

TEST_F(Handler, EventActionsReachTheCallStateAndTheDirectoryClients) {
  const std::string longName(40, 'n');
  const ActionCase cases[] = {
      {"buddies of an unregistered unit are kept, each name cut to 31 characters", false,
       [&](EventHost& h) {
         h.event(HdlrEvent::kBuddyList, text(longName) + text("radio") + text("secretpw") +
                                            text("b2") + text("g2") + text("p2"));
       },
       [&](EventHost& h) {
         ASSERT_EQ(2u, h.directoryData().buddyList.size());
         EXPECT_EQ(std::string(31, 'n'), h.directoryData().buddyList.front().name);
         EXPECT_STREQ("b2", h.directoryData().buddyList.back().name);
         EXPECT_TRUE(h.logged("CIpTelephonyStateHdlr::Save a buddy: len=2\n"));
         EXPECT_EQ(0, h.countLogged("secretpw"));
       }},
      {"buddies of a registered unit are taken with a peer update", true,
       [](EventHost& h) { h.event(HdlrEvent::kBuddyList, text("b1") + text("g1") + text("p1")); },
       [](EventHost& h) {
         EXPECT_EQ(1u, h.directoryData().buddyList.size());
         EXPECT_TRUE(h.logged("CIpTelephonyStateHdlr::Get a buddy: len=1\n"));
       }},
      {"the version keeps 31 characters", false,
       [&](EventHost& h) { h.event(HdlrEvent::kVersion, text(longName)); },
       [](EventHost& h) { EXPECT_EQ(std::string(31, 'n'), h.version); }},
      {"re-registrations are reported", true,
       [](EventHost& h) {
         fieldsOf(h).reRegisterCount() = 3;
         h.event(HdlrEvent::kReRegisterCount, u32(1));
       },
       [](EventHost& h) {
         ASSERT_EQ(1u, h.notificationsOf(34).size());
         EXPECT_EQ(u32(3), h.notificationsOf(34)[0].dataText());
       }},
      {"suspend and resume move the idle call state", true,
       [](EventHost& h) { EXPECT_EQ(1, h.event(HdlrEvent::kSuspendResume, u32(1))); },
       [](EventHost& h) {
         EXPECT_EQ(uint32_t{CC_SUSPEND}, h.currentState()->state);
         EXPECT_EQ(1, h.event(HdlrEvent::kSuspendResume, u32(0)));
         EXPECT_EQ(uint32_t{CC_IDLE}, h.currentState()->state);
       }},
      {"a user reject reports idle", true,
       [](EventHost& h) { EXPECT_EQ(0, h.event(HdlrEvent::kUserReject)); },
       [](EventHost& h) {
         EXPECT_EQ(std::vector<uint32_t>{kConnIdle}, h.statuses());
         EXPECT_EQ(0, fieldsOf(h).callMade());
       }},
      {"a failed codec connection reports timeout peer", true,
       [](EventHost& h) { h.event(HdlrEvent::kConnectFailed); },
       [](EventHost& h) { EXPECT_EQ(std::vector<uint32_t>{kConnTimeoutPeer}, h.statuses()); }},
      {"a public-address request keeps the asked low half of the request id", true,
       [](EventHost& h) { h.event(HdlrEvent::kPublicAddress, u32(0x1234)); },
       [](EventHost& h) {
         CIpServComm_NatDetect* nat = h.natDetector();
         EXPECT_EQ(0x1234u, nat->requestId & 0xFFFF);
         EXPECT_EQ(nat->requestId, nat->publicRequestId);
         EXPECT_TRUE(h.logged("CIpTelephonyStateHdlr:: get public addr: "));
       }},
      {"a server list starts the server timing", false,
       [](EventHost& h) {
         h.event(HdlrEvent::kServerList,
                 u32(2) + u32(0x0A000010) + text("one") + u32(2) + u32(0x0A000011) + text("two"));
       },
       [](EventHost& h) {
         EXPECT_EQ(2u, h.directoryData().directoryServers.size());
         EXPECT_EQ(CIpServComm_NatDetect::NAT_STATE_SERVER_TIMING, h.natDetector()->state);
       }},
      {"a changed network is logged and taken", false,
       [](EventHost& h) { h.event(HdlrEvent::kNetworkChanged, u32(0x0A000005)); },
       [](EventHost& h) {
         EXPECT_TRUE(h.logged("CIpTelephonyStateHdlr::Network setup changed\n"));
       }},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    enable();
    if (c.registered) registerUnit();
    c.run(*host);
    c.check(*host);
  }
}

// ---- the log link ----

TEST(HandlerLogLink, IsTriedAgainEveryFewSecondsWithoutWaitingForTheAnswer) {
  QN_IN_PRIVATE_NETWORK();
  qntest::loopbackUp();
  HandClock clock;
  TelephonyClock::setSource(&clock);
  secondsSinceStart();
  {
    EventHost host(false);
    host.init();
    // Nobody listens: every pass returns at once, and only every few seconds sends.
    const int server = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(9111);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address));
    int requests = 0;
    sockaddr_in from{};
    const auto drain = [&] {
      uint8_t buffer[512];
      socklen_t size = sizeof from;
      int n = 0;
      while ((n = static_cast<int>(recvfrom(server, buffer, sizeof buffer, MSG_DONTWAIT,
                                            reinterpret_cast<sockaddr*>(&from), &size))) > 0)
        if (n >= 14 && std::memcmp(buffer + 8, "CLIENT", 6) == 0) ++requests;
    };
    const auto start = std::chrono::steady_clock::now();
    for (int64_t t = 1; t <= 12; ++t) {
      clock.tick = t * 100;
      for (int pass = 0; pass < 3; ++pass) host.timeout();
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(1000));  // a blocking connect takes 2 s
    usleep(20000);  // the datagrams of the last pass reach the socket
    drain();
    EXPECT_EQ(2, requests);  // at 5 s and 10 s
    EXPECT_FALSE(host.logConnected());

    // An answer to the last request connects the link at the next pass.
    const std::string ok = u32(0x1234) + u32(0) + "OK";
    ASSERT_GT(
        sendto(server, ok.data(), ok.size(), 0, reinterpret_cast<sockaddr*>(&from), sizeof from),
        0);
    usleep(20000);
    host.timeout();
    EXPECT_TRUE(host.logConnected());
    close(server);
  }
  TelephonyClock::setSource(nullptr);
}

}  // namespace

// A registration the server never answers is sent again every 5 s: the one of a Register
// event, the one a "Registration required" reply makes a registered unit send, and the
// one a network change sends again while the first still waits for its answer.
TEST_F(Handler, AnUnansweredRegistrationIsSentAgainUntilTheServerAnswers) {
  const std::string reg =
      text("studio1") + text("radio") + text("pw") + u32(1) + u32(1) + std::string(1, '\0');
  enum class Cause { registerEvent, required, networkChange };
  for (const Cause cause : {Cause::registerEvent, Cause::required, Cause::networkChange}) {
    const bool required = cause == Cause::required;
    SCOPED_TRACE(required                        ? "registration required"
                 : cause == Cause::networkChange ? "network change"
                                                 : "register event");
    TearDown();
    SetUp();
    enable();
    host->event(HdlrEvent::kServerAvailable, u32(0x0A630064));
    host->directoryData().directoryServers.push_back({"10.99.0.100", "first"});
    host->event(HdlrEvent::kRegister, reg);
    if (required) {
      registerUnit();
      at(seconds() + 20);
      host->nextWait();
      // Just registered: server calls are blocked for the next 10 s.
      fieldsOf(host).mode() = kModeServerBlocked;
      fieldsOf(host).blockStart() = static_cast<int32_t>(seconds());
      host->clear();
      const std::vector<uint8_t> reply =
          qntest::Datagram(1000, 0).text(rvcp::kTagMS, "Registration required").build();
      host->onServerMessage(reply.data(), static_cast<int>(reply.size()),
                            qntest::hostIp("10.99.0.100"), 24308);
    } else {
      host->clear();
    }
    if (cause == Cause::networkChange) host->event(HdlrEvent::kNetworkChanged, u32(0x0A630001));
    const int64_t start = seconds();
    std::vector<int64_t> sent;
    size_t seen = 0;
    const auto collect = [&] {
      for (; seen < host->datagrams.size(); ++seen)
        if (host->datagrams[seen].type() == 11000) sent.push_back(seconds() - start);
    };
    collect();
    // The reply's registration, and the one sent again by the network change, go out at once.
    if (cause != Cause::registerEvent) {
      EXPECT_EQ(1u, sent.size()) << host->logText();
    }
    runUntil(start + 31, collect);
    EXPECT_GE(sent.size(), 7u) << host->logText();
  }
}
