// The call-state handler's routing on a recording host: which call state a received
// datagram goes to (findState) and where that state is keyed afterwards (updateKey),
// as tables of type, key contents and number of states; createKey, selectKey and
// rekey; the purge of idle states; the peer and server paths with their refusals and
// the sources from which server-type messages are taken.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/telephony/base/CIpRvcpMessage.h"
#include "app/telephony/base/RvcpProtocol.h"
#include "app/telephony/calls/CIpTelephonyState.h"
#include "app/telephony/directory/CIpServComm_NatDetect.h"
#include "app/telephony/directory/CIpServComm_StatusClient.h"
#include "app/telephony/directory/DirectoryData.h"
#include "tests/app/telephony/HandlerTestReader.h"
#include "tests/app/telephony/RecordingHost.h"

namespace {

using qntest::Datagram;
using qntest::hostIp;

// Checks how the call-state handler picks, creates, moves and deletes call states, using a host
// that records its log lines, datagrams and notifications. The fixture initialises the host and
// names one directory server; a test then plants call states in the handler's map and either calls
// a routing method directly or hands in datagram bytes. Results are read from the return value (-1
// for a refusal), the map, the current key and the log. The map holds a default state under the
// zero key, so a count of 1 means no call and 2 means one call.
const uint32_t kPeer = hostIp("10.0.0.2");
const uint32_t kStranger = hostIp("10.0.0.66");
const uint32_t kServer = hostIp("10.9.9.9");
const uint32_t kRelay = hostIp("10.7.7.7");
// The sender's port and the local receiving port differ, so a log line that mixed them up would
// show: the refusal of a BYE has port=9150 and rcv_port=9151.
constexpr uint16_t kPort = 9150;
constexpr uint16_t kLocalPort = 9151;
constexpr uint32_t kS = 0x51515151;
constexpr uint32_t kS2 = 0x52525252;
constexpr uint32_t kR = 0x1234;
// Differs from the SSRCs in the messages, so the CONTACT_ACCEPT row of the update table can tell
// whether the key took this value or the one received.
constexpr uint32_t kD = 0xD1D2D3D4;

// A port or request id of 0 leaves that part of the key unset. peerKey(kPeer, 0, kS) is the {peer,
// S} form, which a CALL from port 9151 still finds; peerKey(kPeer, kPort, kS) is the {peer, port,
// S} form.
CallKey peerKey(uint32_t ip, uint16_t port, uint32_t ssrc, uint32_t rq = 0) {
  const AddressBlock block = AddressBlock::of(ip);
  return CallKey::make(&block, port, ssrc, rq);
}

std::string keyText(const CallKey& k) {
  char out[96];
  std::snprintf(out, sizeof out, "{ip=%x port=%u ssrc=%x rq=%x}", k.peerIp(), k.peerPort(),
                k.ssrc(), k.requestId());
  return out;
}

// A datagram of a type with the fields the routing reads.
std::vector<uint8_t> datagram(uint16_t type, uint32_t ssrc, std::optional<uint32_t> rq,
                              bool names = false) {
  Datagram d(type, ssrc);
  // A missing RQ and an RQ of 0 are different inputs: without the tag some types are refused,
  // while with the value 0 the SSRC takes the place of the request id.
  if (rq) d.u32(rvcp::kTagRQ, *rq);
  // SRV_QUERY needs both of these fields; the find table has a row without them that expects -1.
  if (names) d.text(rvcp::kTagDG, "east").text(rvcp::kTagDN, "Studio A");
  return d.build();
}

class Routing : public testing::Test {
 protected:
  // Besides running before each test, this is called by the tables at the start of every row. From
  // the second row on it follows fresh(); the first row runs it on a host that is already
  // initialised.
  void SetUp() override {
    host.init();
    // The status client starts with an empty server list.
    host.directoryData().directoryServers.push_back({"10.9.9.9", "tavix"});
    host.directoryData().directorySsrc = kD;
    // Drops what the initialisation logged or sent, so that later checks see just what the test
    // itself caused.
    host.clearRecords();
  }
  // Back to a handler before init, for the next row of a table.
  void fresh() {
    host.deleteClients();
    fieldsOf(host).states().clear();
    // The zero key goes back in with no state behind it. SetUp() has to run before the default
    // state is used again.
    fieldsOf(host).states().emplace(CallKey(), nullptr);
    fieldsOf(host).currentKey() = CallKey();
    fieldsOf(host).initDone() = 0;
    fieldsOf(host).mode() = kModeDisabled;
    host.directoryData().reset();
  }

  // A call state (not idle) under the key, made current.
  CIpTelephonyState& addState(const CallKey& key, uint32_t state = CC_CONTACT_RSD) {
    // The state starts in CC_CONTACT_RSD unless the caller says otherwise, because an idle one
    // would be a candidate for the purge.
    auto s = std::make_unique<CIpTelephonyState>(fieldsOf(host).serverRecord(),
                                                 host.directoryData().identityList);
    s->state = state;
    // Taken before the move: moving the unique_ptr leaves the object where it is, so the reference
    // stays good until the map entry is deleted or replaced. Callers compare its address to see
    // that a rekey kept the same object.
    CIpTelephonyState& ref = *s;
    // The map now owns the state. A state already stored under this key is destroyed by the
    // assignment, so references to it must not be used afterwards.
    fieldsOf(host).states()[key] = std::move(s);
    // With several calls in a row, the last key added ends up as the current one.
    fieldsOf(host).currentKey() = key;
    return ref;
  }
  // Lists the keys in the map's own order, which the order test relies on.
  std::vector<std::string> keys() const {
    std::vector<std::string> out;
    for (const auto& [key, state] : fieldsOf(host).states()) out.push_back(keyText(key));
    return out;
  }

  // Declared before the host, so it is constructed first and destroyed last and exists for the
  // host's whole life.
  qntest::ManualClock clock;
  qntest::RecordingHost host;
};

// One row: the states present, the message with its sender and the handler's mode, then the
// outcome. An ip and port of 0 stand for a message that comes without a peer address. The count in
// states includes the default state, so a row that creates its call goes from 1 to 2.
struct FindCase {
  const char* name;
  std::vector<CallKey> existing;  // besides the default state; the last is current
  uint16_t type;
  uint32_t ssrc;
  std::optional<uint32_t> rq;
  bool names;
  uint32_t ip;
  uint16_t port;
  int32_t mode;
  // 0 when a state was found or created, -1 when the message belongs to none. After -1 the rows
  // expect the number of states and the current key to be as before.
  int expected;
  size_t states;
  CallKey current;
};

TEST_F(Routing, FindStateTable) {
  // The default state's key, expected as current wherever no call was found or created.
  const CallKey zero;
  // The same peer and SSRC in both key forms, with and without the port, so a row can show which
  // form was looked up.
  const CallKey known = peerKey(kPeer, kPort, kS);
  const CallKey byPeer = peerKey(kPeer, 0, kS);
  const std::vector<FindCase> cases = {
      // clang-format off
      {"BYE from an unknown address while idle",
       {}, rvcp::kBye, kS, {}, false, kPeer, kPort, 1, -1, 1, zero},
      {"QUERY from a new peer creates {peer, S}",
       {}, rvcp::kQuery, kS, {}, false, kPeer, kPort, 1, 0, 2, byPeer},
      {"QUERY in mode 2 is not taken",
       {}, rvcp::kQuery, kS, {}, false, kPeer, kPort, 2, -1, 1, zero},
      {"QUERY of a second peer goes to the current call",
       {known}, rvcp::kQuery, kS2, {}, false, kStranger, kPort, 1, 0, 2, known},
      {"READY while idle creates {peer, S}",
       {}, rvcp::kReady, kS, {}, false, kPeer, kPort, 1, 0, 2, byPeer},
      {"SRV_CONTACT_REQUEST through the server creates {requestId}",
       {}, rvcp::kSrvContactRequest, kS, kR, false, 0, 0, 1, 0, 2, CallKey::ofRequestId(kR)},
      {"SRV_CONTACT_REQUEST without RQ",
       {}, rvcp::kSrvContactRequest, kS, {}, false, 0, 0, 1, -1, 1, zero},
      {"CONTACT_REQUEST from a stranger",
       {}, rvcp::kContactRequest, kS, kR, false, kPeer, kPort, 1, -1, 1, zero},
      {"CONTACT_REQUEST from the server address",
       {}, rvcp::kContactRequest, kS, kR, false, kServer, kPort, 1, 0, 2, CallKey::ofRequestId(kR)},
      {"CONTACT_ACCEPT of a known request id",
       {CallKey::ofRequestId(kR)}, rvcp::kContactAccept, kS, kR, false, kPeer, kPort, 1, 0, 2, CallKey::ofRequestId(kR)},
      {"BYE of a known call (peer, port, S)",
       {known}, rvcp::kBye, kS, {}, false, kPeer, kPort, 1, 0, 2, known},
      {"ALERTING under the full key",
       {peerKey(kPeer, kPort, kS, kR)}, rvcp::kAlerting, kS, kR, false, kPeer, kPort, 1, 0, 2, peerKey(kPeer, kPort, kS, kR)},
      {"CALL from another port finds {peer, S}",
       {byPeer}, rvcp::kCall, kS, kR, false, kPeer, kPort + 1, 1, 0, 2, byPeer},
      {"CALL of a stranger",
       {byPeer}, rvcp::kCall, kS2, kR, false, kStranger, kPort, 1, -1, 2, byPeer},
      {"REJECT finds {peer, S}",
       {byPeer}, rvcp::kReject, kS, kR, false, kPeer, kPort + 1, 1, 0, 2, byPeer},
      {"REJECT with another SSRC",
       {byPeer}, rvcp::kReject, kS2, kR, false, kPeer, kPort + 1, 1, -1, 2, byPeer},
      {"SRV_CALL finds {ssrc S}",
       {CallKey::ofSsrc(kS)}, rvcp::kSrvCall, kS, kR, false, 0, 0, 1, 0, 2, CallKey::ofSsrc(kS)},
      {"SRV_CALL finds {requestId R}",
       {CallKey::ofRequestId(kR)}, rvcp::kSrvCall, kS2, kR, false, 0, 0, 1, 0, 2, CallKey::ofRequestId(kR)},
      {"SRV_CALL with RQ 0 looks for {requestId S}",
       {CallKey::ofRequestId(kS)}, rvcp::kSrvAccept, kS, 0u, false, 0, 0, 1, 0, 2, CallKey::ofRequestId(kS)},
      {"SRV_ALERTING without RQ",
       {CallKey::ofRequestId(kR)}, rvcp::kSrvAlerting, kS, {}, false, 0, 0, 1, -1, 2, CallKey::ofRequestId(kR)},
      {"SRV_REJECT finds {ssrc S}",
       {CallKey::ofSsrc(kS)}, rvcp::kSrvReject, kS, kR, false, 0, 0, 1, 0, 2, CallKey::ofSsrc(kS)},
      {"SRV_REJECT of no call",
       {known}, rvcp::kSrvReject, kS2, kR, false, 0, 0, 1, -1, 2, known},
      {"SRV_RELAY_REQUEST from the server keeps the current call",
       {known}, rvcp::kSrvRelayRequest, kS2, kR, false, kServer, kPort, 1, 0, 2, known},
      {"SRV_RELAY_REQUEST elsewhere needs {requestId}",
       {known}, rvcp::kSrvRelayRequest, kS2, kR, false, kStranger, kPort, 1, -1, 2, known},
      {"SRV_RELAY_REQUEST_OK moves {requestId} to {peer, port, S}",
       {CallKey::ofRequestId(kR)}, rvcp::kSrvRelayRequestOk, kS, kR, false, kPeer, kPort, 1, 0, 2, known},
      {"SRV_RELAY_CANCEL goes to the current call",
       {known}, rvcp::kSrvRelayCancel, kS2, kR, false, 0, 0, 1, 0, 2, known},
      {"SRV_RELAY_CANCEL without a call",
       {}, rvcp::kSrvRelayCancel, kS2, kR, false, 0, 0, 1, -1, 1, zero},
      {"a directory reply goes to the current state",
       {}, 1001, kS, {}, false, kServer, kPort, 1, 0, 1, zero},
      {"DEC_INFO of a known call",
       {known}, rvcp::kDecInfo, kS, {}, false, kPeer, kPort, 1, 0, 2, known},
      {"RS232_DATA of a stranger",
       {known}, rvcp::kRs232Data, kS2, {}, false, kStranger, kPort, 1, -1, 2, known},
      {"SRV_QUERY without DG and DN",
       {}, rvcp::kSrvQuery, kS, {}, false, 0, 0, 1, -1, 1, zero},
      {"SRV_QUERY while idle creates {ssrc S}",
       {}, rvcp::kSrvQuery, kS, {}, true, 0, 0, 1, 0, 2, CallKey::ofSsrc(kS)},
      {"SRV_READY with a call goes to the current call",
       {known}, rvcp::kSrvReady, kS2, {}, true, 0, 0, 1, 0, 2, known},
      // clang-format on
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Set after SetUp(), so that the row's mode is the one in force when the message is routed.
    fieldsOf(host).mode() = c.mode;
    for (const CallKey& key : c.existing) addState(key);
    const std::vector<uint8_t> bytes = datagram(c.type, c.ssrc, c.rq, c.names);
    CIpRvcpMessage message;
    // A failed ASSERT leaves the whole test, so the rows after it are not run; a failed EXPECT
    // lets the table go on.
    ASSERT_TRUE(message.load(bytes.data(), bytes.size()));
    AddressBlock block = AddressBlock::of(c.ip);
    EXPECT_EQ(c.expected, host.findState(message, block, c.port));
    EXPECT_EQ(c.states, host.stateCount());
    EXPECT_EQ(keyText(c.current), keyText(fieldsOf(host).currentKey()));
    // Routing by itself answers nobody: no row may have sent a datagram, not even one that created
    // a state.
    EXPECT_TRUE(host.datagrams.empty());
    fresh();
  }
}

// One row: the key the call state starts under, the message, and where the state must be
// afterwards. In rows with moved set to false, current repeats existing.
struct UpdateCase {
  const char* name;
  CallKey existing;  // the current call state
  uint16_t type;
  uint32_t ssrc;
  std::optional<uint32_t> rq;
  uint32_t ip;
  int expected;
  CallKey current;
  bool moved;  // the state now sits under current (and no longer under existing)
};

TEST_F(Routing, UpdateKeyTable) {
  const CallKey known = peerKey(kPeer, kPort, kS);
  const CallKey byPeer = peerKey(kPeer, 0, kS);
  const CallKey byRq = CallKey::ofRequestId(kR);
  const std::vector<UpdateCase> cases = {
      // clang-format off
      {"CONTACT_REQUEST: {requestId R} to {peer, port, S}",
       byRq, rvcp::kContactRequest, kS, kR, kPeer, 0, known, true},
      {"CONTACT_REQUEST with RQ 0: {requestId S}",
       CallKey::ofRequestId(kS), rvcp::kContactRequest, kS, 0u, kPeer, 0, known, true},
      {"CONTACT_REQUEST without RQ",
       byRq, rvcp::kContactRequest, kS, {}, kPeer, -1, byRq, false},
      {"CONTACT_ACCEPT: to {peer, port, own directory SSRC}",
       byRq, rvcp::kContactAccept, kS, kR, kPeer, 0, peerKey(kPeer, kPort, kD), true},
      {"QUERY changes nothing",
       byPeer, rvcp::kQuery, kS, {}, kPeer, 0, byPeer, false},
      {"READY: the current key's SSRC moves it to {peer, port, S}",
       byPeer, rvcp::kReady, kS, {}, kPeer, 0, known, true},
      {"READY of another SSRC without its state",
       byPeer, rvcp::kReady, kS2, {}, kPeer, -1, byPeer, false},
      {"CALL: {peer, S} to {peer, port, S}",
       byPeer, rvcp::kCall, kS, kR, kPeer, 0, known, true},
      {"CALL already under {peer, port, S}",
       known, rvcp::kCall, kS, kR, kPeer, 0, known, false},
      {"CALL of a stranger",
       byPeer, rvcp::kCall, kS2, kR, kStranger, -1, byPeer, false},
      {"ACCEPT under {peer, port, S}",
       known, rvcp::kAccept, kS, kR, kPeer, 0, known, false},
      {"REJECT under {peer, S}",
       byPeer, rvcp::kReject, kS, kR, kPeer, 0, byPeer, false},
      {"BYE under {peer, port, S}",
       known, rvcp::kBye, kS, {}, kPeer, 0, known, false},
      {"SRV_CALL: {ssrc S} to {requestId R}",
       CallKey::ofSsrc(kS), rvcp::kSrvCall, kS, kR, 0, 0, byRq, true},
      {"SRV_ACCEPT with RQ 0: {ssrc S} to {requestId S}",
       CallKey::ofSsrc(kS), rvcp::kSrvAccept, kS, 0u, 0, 0, CallKey::ofRequestId(kS), true},
      {"SRV_ALERTING already under {requestId R}",
       byRq, rvcp::kSrvAlerting, kS, kR, 0, 0, byRq, false},
      {"SRV_CONTACT_REQUEST selects {requestId R}",
       byRq, rvcp::kSrvContactRequest, kS, kR, 0, 0, byRq, false},
      {"SRV_QUERY changes nothing",
       CallKey::ofSsrc(kS), rvcp::kSrvQuery, kS, {}, 0, 0, CallKey::ofSsrc(kS), false},
      {"SRV_RELAY_REQUEST_OK: to {relay, port, S}",
       byRq, rvcp::kSrvRelayRequestOk, kS, kR, kPeer, 0, peerKey(kRelay, kPort, kS), true},
      {"a directory reply",
       known, 1001, kS, {}, kPeer, -1, known, false},
      {"a type above the call messages",
       known, 2020, kS, {}, kPeer, -1, known, false},
      // clang-format on
  };
  for (const UpdateCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    CIpTelephonyState& state = addState(c.existing);
    // Set in every row, although just the SRV_RELAY_REQUEST_OK row expects it in the key; the
    // others thereby show that a known relay does not change their keys.
    state.peer.relayIp = kRelay;
    const std::vector<uint8_t> bytes = datagram(c.type, c.ssrc, c.rq);
    CIpRvcpMessage message;
    ASSERT_TRUE(message.load(bytes.data(), bytes.size()));
    AddressBlock block = AddressBlock::of(c.ip);
    // The port is 9150 in all rows, including those whose address is 0. The SRV_CALL row shows
    // that it stays out of a {requestId} key.
    EXPECT_EQ(c.expected, host.updateKey(message, block, kPort));
    EXPECT_EQ(keyText(c.current), keyText(fieldsOf(host).currentKey()));
    // A move must neither leave a copy behind nor drop the state: the default and the one call
    // remain.
    EXPECT_EQ(2u, host.stateCount());
    // The address is compared, not the contents: the call's data has to survive the move in the
    // same object.
    EXPECT_EQ(&state, host.currentState());
    if (c.moved) {
      EXPECT_EQ(0u, fieldsOf(host).states().count(c.existing));
    }
    // Written for refused messages too, with sz being the number of states.
    EXPECT_TRUE(host.logged("CIpTelephonyStateHdlr:updateKey: sz=2,"));
    fresh();
  }
}

TEST_F(Routing, RelayRequestMovesTheCallToTheRelaysKey) {
  CIpTelephonyState& state = addState(CallKey::ofRequestId(kR));
  state.peer.relayIp = kRelay;
  state.peer.relayPort = 40000;
  state.peer.ssrc = kS2;
  const std::vector<uint8_t> bytes = datagram(rvcp::kSrvRelayRequest, kS, kR);
  CIpRvcpMessage message;
  ASSERT_TRUE(message.load(bytes.data(), bytes.size()));
  AddressBlock block = AddressBlock::of(0);
  EXPECT_EQ(0, host.updateKey(message, block, 0));
  EXPECT_EQ(keyText(peerKey(kRelay, 40000, kS2)), keyText(fieldsOf(host).currentKey()));
  EXPECT_EQ(&state, host.currentState());
}

TEST_F(Routing, SrvCallWithoutRequestIdLogsTheZero) {
  addState(CallKey::ofSsrc(kS));
  // The RQ field is present with the value 0; this is the case in which the SSRC serves as request
  // id, and the log line records both numbers.
  const std::vector<uint8_t> bytes = datagram(rvcp::kSrvCall, kS, 0u);
  CIpRvcpMessage message;
  ASSERT_TRUE(message.load(bytes.data(), bytes.size()));
  AddressBlock block;
  host.updateKey(message, block, 0);
  EXPECT_TRUE(host.logged("CIpTelephonyStateHdlr:updateKey: requestId zero(r=0,ssrc=51515151)\n"))
      << host.logText();
}

TEST_F(Routing, CreateKeyCopiesTheDefaultStateAndRefusesASecondCall) {
  // Values set on the default state before the call, to be found again in the new state. The own
  // identities come from the directory data instead, so the public address is set there.
  host.defaultState()->ownPort = 9160;
  host.defaultState()->callLog.logFrequency = 7;
  host.directoryData().identityList.front().publicIp = hostIp("10.1.1.1");
  const AddressBlock block = AddressBlock::of(kPeer);
  ASSERT_EQ(0, host.createKey(&block, kPort, kS, kR));
  EXPECT_EQ(keyText(peerKey(kPeer, kPort, kS, kR)), keyText(fieldsOf(host).currentKey()));
  CIpTelephonyState* created = host.currentState();
  ASSERT_NE(nullptr, created);
  // A separate object with copied settings: the default state stays in place for the next call.
  EXPECT_NE(host.defaultState(), created);
  EXPECT_EQ(9160, created->ownPort);
  EXPECT_EQ(7, created->callLog.logFrequency);
  ASSERT_EQ(1u, created->ownIdentities.size());
  EXPECT_EQ(hostIp("10.1.1.1"), created->ownIdentities[0].publicIp);
  // The number is the count of states on entry: 1 here, with the default alone, and 2 at the
  // refused second call below.
  EXPECT_TRUE(host.logged("CIpTelephonyStateHdlr:createKey: 1 \n"));
  EXPECT_TRUE(host.logged("CIpTelephonyStateHdlr:createKey:51515151,1234,10.0.0.2,9150,2,IDLE\n"))
      << host.logText();

  // One call besides the default is the limit. The refusal adds nothing, so the count stays 2.
  EXPECT_EQ(-1, host.createKey(nullptr, 0, kS2, 0));
  EXPECT_EQ(2u, host.stateCount());
  EXPECT_TRUE(host.logged("CIpTelephonyStateHdlr:createKey: 2 \n"));
}

// Goes through the refusals of both methods before the one rekey that succeeds, so the final
// checks also show that the refused attempts left the state under its first key.
TEST_F(Routing, SelectKeyAndRekeyNeedTheirKeys) {
  EXPECT_EQ(-1, host.selectKey(CallKey())) << "one state: nothing to select";
  const CallKey a = CallKey::ofSsrc(kS);
  const CallKey b = CallKey::ofSsrc(kS2);
  CIpTelephonyState& state = addState(a);
  // Moves the current key away from the state just added, so that selecting it starts from the
  // default.
  fieldsOf(host).currentKey() = CallKey();
  EXPECT_EQ(-1, host.selectKey(b));
  EXPECT_EQ(0, host.selectKey(a));
  EXPECT_EQ(-1, host.rekey(b, a)) << "old key missing";
  EXPECT_EQ(-1, host.rekey(a, CallKey())) << "new key exists";
  // Key b does not exist yet, so the refusal can come neither from a missing old key nor from a
  // new key already taken; it comes from the zero key itself.
  EXPECT_EQ(-1, host.rekey(CallKey(), b)) << "the default state stays at the zero key";
  EXPECT_EQ(0, host.rekey(a, b));
  // The same object under its new key. With at(), a missing key throws instead of inserting an
  // empty entry, as operator[] would.
  EXPECT_EQ(&state, fieldsOf(host).states().at(b).get());
  EXPECT_EQ(0u, fieldsOf(host).states().count(a));
  EXPECT_EQ(keyText(b), keyText(fieldsOf(host).currentKey()));
  EXPECT_TRUE(fieldsOf(host).states().begin()->first.isZero());
}

TEST_F(Routing, PurgeDeletesIdleStatesKeepsTheDefaultAndMakesTheZeroKeyCurrent) {
  host.purgeIdleStates();
  EXPECT_EQ(1u, host.stateCount());
  // Makes the default state idle as well, so that its survival is due to its key and not to its
  // state.
  host.defaultState()->state = CC_IDLE;
  addState(CallKey::ofSsrc(1), CC_IDLE);
  CIpTelephonyState& busy = addState(CallKey::ofSsrc(2), CC_ACCEPT);
  // Added last and therefore current. The purge deletes it, which is why the zero key must be
  // current afterwards: the current key may not name a deleted state.
  addState(CallKey::ofRequestId(3), CC_IDLE);
  ASSERT_EQ(4u, host.stateCount());
  host.purgeIdleStates();
  // Of four states the two idle calls go; the default and the one in CC_ACCEPT stay.
  EXPECT_EQ(2u, host.stateCount());
  EXPECT_TRUE(fieldsOf(host).states().begin()->first.isZero());
  EXPECT_NE(nullptr, host.defaultState());
  EXPECT_EQ(&busy, fieldsOf(host).states().at(CallKey::ofSsrc(2)).get());
  EXPECT_TRUE(fieldsOf(host).currentKey().isZero());

  // Nothing idle: the current key stays.
  fieldsOf(host).currentKey() = CallKey::ofSsrc(2);
  // The default state is still idle here, but it is no candidate, so nothing is deleted and the
  // current key is left alone.
  host.purgeIdleStates();
  EXPECT_EQ(keyText(CallKey::ofSsrc(2)), keyText(fieldsOf(host).currentKey()));
}

TEST_F(Routing, MapOrderIsByteWiseWithTheZeroKeyFirst) {
  // Added out of order, with keys that differ in the address, the port, the SSRC or the request
  // id, so that each field has a part in the order.
  const std::vector<CallKey> added = {peerKey(0x0A000002, 9150, kS), CallKey::ofRequestId(0xFF),
                                      CallKey::ofSsrc(0x01), peerKey(0x01000000, 0, 0),
                                      peerKey(0x0A000002, 0, kS)};
  for (const CallKey& k : added) addState(k);
  std::vector<CallKey> sorted = added;
  sorted.push_back(CallKey());
  // The expected order is worked out from the raw key bytes. memcmp compares them as unsigned
  // values from the first byte on, which need not agree with comparing the fields as integers.
  std::sort(sorted.begin(), sorted.end(), [](const CallKey& a, const CallKey& b) {
    return std::memcmp(a.bytes(), b.bytes(), CallKey::kSize) < 0;
  });
  std::vector<std::string> expected;
  for (const CallKey& k : sorted) expected.push_back(keyText(k));
  EXPECT_EQ(expected, keys());
  // Other tests take the map's begin() for the default state; that holds because the zero key
  // sorts first.
  EXPECT_EQ(keyText(CallKey()), keys().front());
}

// ---- the two paths

TEST_F(Routing, APeerMessageThatIsNoneIsRefusedAndLogged) {
  const std::vector<uint8_t> junk = {'h', 'e', 'l', 'l', 'o'};
  // The log gives the sender's address in hex, then the port and the length. The server path below
  // logs the length alone.
  EXPECT_EQ(-1, host.onPeerMessage(junk.data(), 5, kPeer, kPort, kLocalPort));
  EXPECT_TRUE(
      host.logged("CIpTelephonyStateHdlr: Peer message which isn't one (a000002, 9150, 5)\n"))
      << host.logText();
  // A length of 0 is refused as well, although the pointer is valid.
  EXPECT_EQ(-1, host.onPeerMessage(junk.data(), 0, kPeer, kPort, kLocalPort));
  EXPECT_EQ(-1, host.onServerMessage(junk.data(), 5, kServer, kPort));
  EXPECT_TRUE(host.logged("CIpTelephonyStateHdlr: Server message which isn't one (5)\n"));
  EXPECT_EQ(1u, host.stateCount());
  EXPECT_TRUE(host.datagrams.empty());
  EXPECT_TRUE(host.notifications.empty());
}

TEST_F(Routing, AByeFromAnUnknownAddressIsDeclinedOnBothPaths) {
  // A BYE may end a call but not start one, so with no call under this sender it is declined and
  // the state count stays 1.
  EXPECT_EQ(-1, host.receive(datagram(rvcp::kBye, kS, {}), kPeer, kPort, kLocalPort));
  EXPECT_TRUE(host.logged(
      "CIpTelephonyStateHdlr: error parKey - unknown "
      "msg:(type=5008,ssrc=51515151,ip=10.0.0.2,port=9150,rcv_port=9151,reqid=0,state=0)\n"))
      << host.logText();
  EXPECT_TRUE(host.logged("CIpTelephonyStateHdlr:dump: 0, 0, 0, 0, , \n"));
  // This line marks a message that has reached a call state, as the next test shows; its absence
  // is the proof that nothing was handed on.
  EXPECT_FALSE(host.logged("--- Client Msg ---"));
  EXPECT_EQ(1u, host.stateCount());
}

TEST_F(Routing, APeerDatagramReachesItsStateWithTheBufferFilled) {
  CIpTelephonyState& state = addState(peerKey(kPeer, kPort, kS), CC_ACCEPT);
  state.peer.valid = 1;
  state.peer.ssrc = kS;
  // Kept in a variable because the bytes are compared with the state's receive buffer after the
  // call.
  const std::vector<uint8_t> bytes = datagram(rvcp::kRoundTrip, kS, {});
  host.onPeerMessage(bytes.data(), static_cast<int>(bytes.size()), kPeer, kPort, kLocalPort);
  EXPECT_TRUE(host.logged(
      "CIpTelephonyStateHdlr (type=6002,ssrc=51515151,ip=10.0.0.2,port=9150, state=1)\n"))
      << host.logText();
  EXPECT_TRUE(host.logged("--- Client Msg --- (ip=10.0.0.2,port=9150,"));
  EXPECT_EQ(bytes.size(), state.received.receiveLength);
  EXPECT_EQ(0, std::memcmp(bytes.data(), state.received.receiveBuffer, bytes.size()));
}

TEST_F(Routing, ByeIsDroppedWhileThePanicDialIsArmed) {
  CIpTelephonyState& state = addState(peerKey(kPeer, kPort, kS), CC_ACCEPT);
  state.peer.valid = 1;
  state.peer.ssrc = kS;
  // The state below matches the BYE in address, port and SSRC, so the armed panic dial is what
  // makes the difference.
  fieldsOf(host).panicArmed() = 1;
  // Two equal datagrams are built, one for the pointer and one for the length. Both temporaries
  // live until the end of the full expression, so the pointer is valid during the call.
  EXPECT_EQ(-1, host.onPeerMessage(datagram(rvcp::kBye, kS, {}).data(),
                                   static_cast<int>(datagram(rvcp::kBye, kS, {}).size()), kPeer,
                                   kPort, kLocalPort));
  EXPECT_TRUE(
      host.logged("CIpTelephonyStateHdlr (type=5008, ssrc=51515151, ip=a000002, port=9150)\n"))
      << host.logText();
  EXPECT_FALSE(host.logged("--- Client Msg ---"));
  EXPECT_EQ(CC_ACCEPT, state.state);
}

TEST_F(Routing, ServerTypeMessagesFromOtherHostsAreDroppedOnBothPaths) {
  // A call with a relay is under way, so there is a state the messages could disturb. The sender
  // is neither that relay nor the directory server.
  CIpTelephonyState& state = addState(peerKey(kPeer, kPort, kS), CC_RELAY_CSD);
  state.peer.valid = 1;
  state.peer.callState = CC_RELAY_CSD;
  state.peer.relayIp = kRelay;
  const struct {
    uint16_t type;
    std::optional<uint32_t> rq;
  } types[] = {{rvcp::kSrvRelayCancel, kR},
               {rvcp::kSrvRelayCancelOk, kR},
               {rvcp::kSrvContactRequest, kR},
               {rvcp::kSrvCall, kR},
               {rvcp::kSrvFwdRequestError, kR},
               {rvcp::kBeginCallLogOk, {}},
               {1000, {}},
               {1001, {}},
               {2000, {}},
               {3000, {}}};
  for (const auto& t : types) {
    SCOPED_TRACE(t.type);
    // The same text is searched for in every pass; without clearing, a line of an earlier type
    // could be mistaken for this one's.
    host.clearRecords();
    EXPECT_EQ(-1, host.receive(datagram(t.type, kS, t.rq), kStranger, 7000, kLocalPort));
    EXPECT_GE(host.countLogged("CIpTelephonyStateHdlr: server message from an unknown source "
                               "dropped (type=" +
                               std::to_string(t.type) + ",ip=10.0.0.66,port=7000)\n"),
              1)
        << host.logText();
    EXPECT_FALSE(host.logged("--- Client Msg ---"));
    EXPECT_FALSE(host.logged("processing with"));
    // A refused SRV_RELAY_CANCEL in particular must not take the call out of its relay state.
    EXPECT_EQ(CC_RELAY_CSD, state.state);
    EXPECT_EQ(2u, host.stateCount());
    EXPECT_TRUE(host.datagrams.empty());
  }
  EXPECT_EQ(0u, fieldsOf(host).reRegisterCount());
}

TEST_F(Routing, ServerTypeMessagesFromTheServerOrTheRelayAreTaken) {
  CIpTelephonyState& state = addState(peerKey(kPeer, kPort, kS), CC_RELAY_CSD);
  state.peer.valid = 1;
  state.peer.callState = CC_RELAY_CSD;
  state.peer.relayIp = kRelay;
  // The directory server is accepted from the server list, the relay because the current call
  // names it. Port 7000 is neither's known port, so the address alone decides.
  for (uint32_t from : {kServer, kRelay}) {
    host.clearRecords();
    host.receive(datagram(rvcp::kSrvRelayCancelOk, kS, kR), from, 7000, kLocalPort);
    EXPECT_FALSE(host.logged("unknown source")) << host.logText();
    EXPECT_TRUE(host.logged("CIpTelephonyStateHdlr (type=2013,")) << host.logText();
    EXPECT_TRUE(host.logged("SRV_RELAY_CANCEL_OK: \n"));
  }
}

TEST_F(Routing, TheServerPathTakesNatRepliesFromTheTestAddresses) {
  ASSERT_NE(nullptr, fieldsOf(host).natDetectors()[0]);
  fieldsOf(host).natDetectors()[0]->testAddresses.ip2 = hostIp("10.8.8.8");
  host.clearRecords();
  host.onServerMessage(datagram(3100, kS, {}).data(),
                       static_cast<int>(datagram(3100, kS, {}).size()), hostIp("10.8.8.8"), 3478);
  EXPECT_FALSE(host.logged("unknown source")) << host.logText();
  // One address further on, the same reply is refused: the sender must match the test address
  // exactly.
  host.onServerMessage(datagram(3100, kS, {}).data(),
                       static_cast<int>(datagram(3100, kS, {}).size()), hostIp("10.8.8.9"), 3478);
  EXPECT_TRUE(host.logged("unknown source"));
  // Other directory replies still need a directory server.
  host.clearRecords();
  host.onServerMessage(datagram(1001, kS, {}).data(),
                       static_cast<int>(datagram(1001, kS, {}).size()), hostIp("10.8.8.8"), 3478);
  EXPECT_TRUE(host.logged("unknown source"));
}

TEST_F(Routing, RegistrationRequiredCountsAReRegistrationWhateverTheCase) {
  // The phrase stands in capitals in the middle of a longer text, so it must be found as a part
  // and without regard to case.
  const std::vector<uint8_t> reply =
      Datagram(1000, kD).text(rvcp::kTagMS, "Error: REGISTRATION REQUIRED now").build();
  host.receive(reply, kServer, 9150, kLocalPort);
  EXPECT_EQ(1u, fieldsOf(host).reRegisterCount());
  EXPECT_TRUE(host.logged("CIpTelephonyStateHdlr::Unknown(1000, len="));
  EXPECT_TRUE(host.logged("CIpTelephonyStateHdlr::New register-lost server connection\n"));
  // The same type from the same server with another text: the counter stays at 1, so the text
  // decides and not the type.
  const std::vector<uint8_t> other =
      Datagram(1000, kD).text(rvcp::kTagMS, "Unknown message").build();
  host.receive(other, kServer, 9150, kLocalPort);
  EXPECT_EQ(1u, fieldsOf(host).reRegisterCount());
}

TEST_F(Routing, ServerCallsAreDroppedOnBothPathsInModeTen) {
  // Keyed by the server's own address, port and SSRC, so a call matching the sender exists and the
  // drop is due to the mode.
  CIpTelephonyState& state = addState(peerKey(kServer, kPort, kS), CC_RELAY_CSD);
  state.peer.valid = 1;
  fieldsOf(host).mode() = kModeServerBlocked;
  EXPECT_EQ(-1,
            host.receive(datagram(rvcp::kSrvRelayCancelOk, kS, kR), kServer, kPort, kLocalPort));
  EXPECT_TRUE(
      host.logged("CIpTelephonyStateHdlr (type=2013,ssrc=51515151,ip=10.9.9.9,port=9150)\n"))
      << host.logText();
  EXPECT_FALSE(host.logged("--- Client Msg ---"));
  EXPECT_FALSE(host.logged("processing with client-client"));
}

TEST_F(Routing, RegisterOkOfARegisteredUnitBlocksServerCalls) {
  CIpTelephonyState& state = addState(CallKey::ofSsrc(kS), CC_SRV_PREP_CALL_CSD);
  fieldsOf(host).mode() = kModeIdle;
  fieldsOf(host).statusClients()[0]->registered = 1;
  // Moves the clock before the reply, so that the start of the block is compared with a time later
  // than the test's beginning.
  clock.advance(3);
  EXPECT_EQ(1, host.receive(Datagram(1001, kD).build(), kServer, kPort, kLocalPort));
  EXPECT_EQ(kModeServerBlocked, fieldsOf(host).mode());
  EXPECT_EQ(secondsSinceStart(), fieldsOf(host).blockStart());
  EXPECT_TRUE(host.logged("CIpTelephonyStateHdlr: REGISTER - blocking server calls (t="))
      << host.logText();

  // While blocked, the server's call messages reach no call state on either path.
  host.clearRecords();
  // The find table shows what these two would do in mode 1: SRV_CALL would find the state under
  // {ssrc S}, and SRV_CONTACT_REQUEST would create one under {requestId R}. The checks below make
  // sure that neither happened.
  EXPECT_EQ(-1, host.receive(datagram(rvcp::kSrvCall, kS, kR), kServer, kPort, kLocalPort));
  EXPECT_EQ(
      -1, host.onServerMessage(datagram(rvcp::kSrvContactRequest, kS2, kR).data(),
                               static_cast<int>(datagram(rvcp::kSrvContactRequest, kS2, kR).size()),
                               kServer, kPort));
  EXPECT_FALSE(host.logged("--- Client Msg ---")) << host.logText();
  EXPECT_EQ(CC_SRV_PREP_CALL_CSD, state.state);
  EXPECT_EQ(0u, fieldsOf(host).states().count(CallKey::ofRequestId(kR)));

  // An unregistered unit is not blocked.
  fieldsOf(host).mode() = kModeIdle;
  // The mode was put back to idle first; the same reply to a unit that is not registered must
  // leave it there.
  fieldsOf(host).statusClients()[0]->registered = 0;
  fieldsOf(host).statusClients()[0]->state = 0;
  host.receive(Datagram(1001, kD).build(), kServer, kPort, kLocalPort);
  EXPECT_EQ(kModeIdle, fieldsOf(host).mode());
}

TEST_F(Routing, ANewSsrcIsTheLoggedDrawWithItsBytesReversed) {
  host.clearRecords();
  const uint32_t s = host.newSsrc();
  EXPECT_NE(0u, s);
  EXPECT_EQ(s, fieldsOf(host).ssrc());
  char line[32];
  // The log holds the number as drawn and the method returns it byte-swapped: a result of 11223344
  // in hex belongs to the line "ssrc-seed: 44332211".
  std::snprintf(line, sizeof line, "ssrc-seed: %x\n", __builtin_bswap32(s));
  EXPECT_TRUE(host.logged(line)) << host.logText();
}

TEST_F(Routing, AForwardedContactRequestThroughTheServerPathCreatesItsState) {
  const std::vector<uint8_t> request = Datagram(rvcp::kSrvContactRequest, kD)
                                           .u32(rvcp::kTagRQ, kR)
                                           .u32(rvcp::kTagIP, kPeer)
                                           .u16(rvcp::kTagPT, kPort)
                                           .u32(rvcp::kTagNT, 2)
                                           .text(rvcp::kTagGN, "east")
                                           .text(rvcp::kTagDN, "Studio A")
                                           .build();
  CIpRvcpMessage message;
  // Proves that the request itself can be parsed, so a failure further down lies in the routing
  // and not in the test's datagram.
  ASSERT_TRUE(message.load(request.data(), request.size()));
  host.onServerMessage(request.data(), static_cast<int>(request.size()), kServer, kPort);
  EXPECT_TRUE(host.logged("CIpTelephonyStateHdlr: processing with client-client (t=2002,"))
      << host.logText();
  // The new state is filed under the request id alone, not under the peer address and port that
  // the message also carries. On failure the keys present are printed.
  ASSERT_EQ(1u, fieldsOf(host).states().count(CallKey::ofRequestId(kR)))
      << testing::PrintToString(keys());
}

}  // namespace
