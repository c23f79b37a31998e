// The call state's matching of received messages to its call, its peer records, the
// state timer, the end of a call and the builders of the direct-call messages.
#include <cstring>
#include <string>
#include <vector>

#include "app/common/tracelog/TelephonyLoggerClient.h"
#include "app/telephony/base/CIpRvcpMessage.h"
#include "app/telephony/base/IpText.h"
#include "app/telephony/base/RvcpProtocol.h"
#include "app/telephony/base/TelephonyClock.h"
#include "app/telephony/calls/CIpTelephonyState.h"
#include "app/telephony/calls/CallHost.h"

namespace {

constexpr int32_t kNotifyStartConnect = 5;
constexpr int32_t kNotifyUserAlert = 14;
// Without the terminator: addText appends a zero byte, so the longest such field takes 512 bytes.
constexpr uint32_t kFormatMax = 511;
constexpr const char* kBusy = "Busy";

// Compares at most kNameSize characters, so a text that fills its field without a terminator is
// not read past its end. Case counts, and two empty texts are equal.
bool sameText(const char* a, const char* b) {
  return std::strncmp(a, b, CIpClientData::kNameSize) == 0;
}

bool sameNameAndGroup(const CIpClientData& a, const CIpClientData& b) {
  return sameText(a.name, b.name) && sameText(a.group, b.group);
}

bool isPunching(uint32_t callState) {
  return callState == CC_PUNCH_CSD || callState == CC_PUNCH_RSD;
}

// Call states in which a message with the unit's own directory SSRC may belong to the
// call: punching, relaying, server calls and forwarded requests.
bool takesDirectorySsrc(uint32_t callState) {
  switch (callState) {
    case CC_PUNCH_CSD:
    case CC_PUNCH_RSD:
    case CC_RELAY_CSD:
    case CC_RELAY_RSD:
    case CC_SRV_EXPECT_USER_CSD:
    case CC_SRV_EXPECT_USER_RSD:
    case CC_SRV_PREP_CALL_CSD:
    case CC_SRV_PREP_CALL_RSD:
    case CC_SRV_WAIT_RTP_CSD:
    case CC_SRV_WAIT_RTP_RSD:
    case CC_FWD_REQUEST_CSD:
    case CC_FWD_REQUEST_RSD: return true;
    default: return false;
  }
}

// The types whose RQ is the call's request id (not QUERY, READY and their server forms).
bool carriesCallRequestId(int32_t type) {
  // The range tests depend on the numeric order of the message types. A type added between kCall
  // and kBye, or within the other two ranges, is taken to carry the call's request id, and
  // mergeIntoPeer then copies it.
  if (type == rvcp::kContactRequest || type == rvcp::kContactAccept) return true;
  if (type >= rvcp::kCall && type <= rvcp::kBye) return true;
  if (type >= rvcp::kDecInfo && type <= rvcp::kRs232Bin) return true;
  if (type == rvcp::kSrvContactRequest) return true;
  if (type >= rvcp::kSrvCall && type <= rvcp::kSrvFwdRequestError) return true;
  return type == rvcp::kBeginCallLogOk || type == rvcp::kWriteCallLogOk;
}

// The reject cause from the capability flags.
uint32_t rejectCause(uint8_t encoderOk, uint8_t decoderOk) {
  // The encoder is tested first, so with both flags at 0 the cause is 1. Only a missing decoder
  // gives 2, and both present give 0, which rejectStatus on the receiving unit reads as busy.
  if (encoderOk == 0) return 1;
  return decoderOk == 0 ? 2 : 0;
}

// Sends the text with its terminating zero, cut to maximum characters: "Busy" becomes a field of 5
// bytes and an empty text one of 1 byte. The text must not be null, so callers pass "" instead.
void addText(CIpRvcpMessage& m, uint16_t tag, const char* text, size_t maximum) {
  const size_t n = strnlen(text, maximum);
  std::string withNul(text, n);
  withNul.push_back('\0');
  m.setTag(tag);
  m.addField(withNul.data(), static_cast<uint16_t>(withNul.size()));
}

// One character less than the name field, so that text and terminator together fit into kNameSize
// bytes.
void addName(CIpRvcpMessage& m, uint16_t tag, const char* text) {
  addText(m, tag, text, CIpClientData::kNameSize - 1);
}

void addU32(CIpRvcpMessage& m, uint16_t tag, uint32_t value) {
  m.setTag(tag);
  m.addUlong(value);
}

}  // namespace

// ---- records ----

CIpClientData CIpTelephonyState::zeroRecord() {
  // Starting point for the search record in StackCreateState. The record that is then stored
  // starts from the host's templateRecord instead.
  CIpClientData r;
  r.connectionType = 0;
  r.punchTries = 0;
  r.localPunchTries = 0;
  r.searchMode = 0;
  r.relayMode = 0;
  r.timeout = 0;
  return r;
}

// Numbers are written even when they are 0, but a null name or group leaves the text that the
// record already has. StackCreateState uses this to keep the template's name.
void CIpTelephonyState::fillRecord(CIpClientData& r, const Party& party) {
  r.publicIp = party.ip;
  r.publicPort = party.port;
  r.receivePort = party.receivePort;
  r.localIp = party.localIp;
  r.localPort = party.localPort;
  r.ssrc = party.ssrc;
  r.requestId = party.requestId;
  if (party.name != nullptr) copyField(r.name, sizeof r.name, party.name);
  if (party.group != nullptr) copyField(r.group, sizeof r.group, party.group);
  r.connectionType = party.connectionType;
}

// The first identity is the one this unit sends under. If there is none, a shared default record
// is returned, so callers need no check. Don't keep the reference across setSelf, setSsrc or
// setReqId, which can replace or move the list's elements.
const CIpClientData& CIpTelephonyState::ownIdentity() const {
  static const CIpClientData none;
  return ownIdentities.empty() ? none : ownIdentities.front();
}

void CIpTelephonyState::setCurrentClient(uint32_t ip, uint16_t port, uint32_t /*localIp*/,
                                         uint16_t localPort, uint32_t ssrc, uint32_t requestId,
                                         const char* name, const char* group,
                                         uint32_t connectionType) {
  // Starts from a fresh record, so nothing of the previous sender survives. An address or port of
  // 0 leaves the default in place, whereas ssrc and requestId are taken as they are.
  currentClient = CIpClientData();
  if (ip != 0) currentClient.publicIp = ip;
  if (port != 0) currentClient.publicPort = port;
  if (localPort != 0) currentClient.localPort = localPort;
  currentClient.ssrc = ssrc;
  currentClient.requestId = requestId;
  if (name != nullptr) copyField(currentClient.name, sizeof currentClient.name, name);
  if (group != nullptr) copyField(currentClient.group, sizeof currentClient.group, group);
  currentClient.connectionType = connectionType;
  currentClient.callState = state;
  processLogLink().printf(
      "CIpTelephonyState::setCurrentClient "
      "(ip=%s,port=%d,lport=%d,ssrc=%x,req=%x,name=%s,grp=%s,(my-ssrc=%x),s=%d,%d)\n",
      ipText(currentClient.publicIp), currentClient.publicPort, currentClient.localPort,
      currentClient.ssrc, currentClient.requestId, currentClient.name, currentClient.group,
      ownIdentity().ssrc, state, connectionType);
}

void CIpTelephonyState::setCurrentClient(uint32_t ip, uint16_t port, uint16_t localPort,
                                         uint32_t ssrc, uint32_t requestId, const char* name,
                                         const char* group) {
  setCurrentClient(ip, port, 0, localPort, ssrc, requestId, name, group,
                   CIpClientData::kConnectionDirect);
}

// Decides whether a received record belongs to this call. The directory's SSRC does not identify a
// unit, so a message with it must also agree in name and group, or address and request id, or
// port. Other messages match on the first of several looser tests that holds.
bool CIpTelephonyState::matchesPeer(const CIpClientData& r, uint32_t directory) {
  if (r.ssrc == directory) {
    // Any one of three signs is enough. The port alone is a weak one and counts only while the
    // peer record itself carries the directory's SSRC.
    const bool peerTest = sameNameAndGroup(peer, r) ||
                          (peer.publicIp == r.publicIp && peer.requestId == r.requestId) ||
                          ((r.publicPort == peer.localPort || r.publicPort == peer.publicPort) &&
                           peer.ssrc == directory);
    if (takesDirectorySsrc(peer.callState)) {
      processLogLink().printf(
          "CIpTelephonyState::StackGetState: ssrc=%x,srv-ssrc=%x,name=%s,name=%s,grp=%s,grp=%s\n",
          r.ssrc, directory, peer.name, r.name, peer.group, r.group);
      return peerTest;
    }
    // Outside the states of takesDirectorySsrc, such a message belongs to the call only if this
    // unit's own identity uses the directory's SSRC too.
    return ownIdentity().ssrc == directory && peerTest;
  }
  if (sameNameAndGroup(peer, r)) return true;
  if (peer.ssrc == r.ssrc) return true;
  if (peer.ssrc == directory && peer.publicIp == r.publicIp && peer.publicPort == r.publicPort)
    return true;
  // During hole punching the sender's port is not settled yet, so the address alone is enough, be
  // it the peer's public or its local one.
  if (isPunching(peer.callState) && (r.publicIp == peer.publicIp || r.publicIp == peer.localIp))
    return true;
  // A peer that shows up from its local address. The tests against 0 keep a record without an
  // address from matching a peer whose local address is not known.
  return r.publicIp != 0 && r.publicPort != 0 && r.publicIp == peer.localIp &&
         (r.publicPort == peer.localPort || r.publicPort == peer.publicPort) &&
         peer.ssrc == directory;
}

// Takes what the message says into the peer record. Addresses, ports and names are replaced only
// by values that are present, so a message without a name does not wipe a known one. The SSRC, the
// connection type, the port range, the relay address and the counters are taken over even when
// they are 0.
void CIpTelephonyState::mergeIntoPeer(const CIpClientData& r, int32_t type) {
  // Other types use the request id for a transaction of their own. Copying it would make the next
  // ALERTING or ACCEPT go out with an id that is not the call's.
  if (carriesCallRequestId(type)) peer.requestId = r.requestId;
  if (r.publicIp != 0) peer.publicIp = r.publicIp;
  if (r.publicPort != 0) peer.publicPort = r.publicPort;
  if (r.localIp != 0) peer.localIp = r.localIp;
  if (r.localPort != 0) peer.localPort = r.localPort;
  peer.ssrc = r.ssrc;
  if (r.name[0] != '\0') copyField(peer.name, sizeof peer.name, r.name);
  if (r.group[0] != '\0') copyField(peer.group, sizeof peer.group, r.group);
  peer.connectionType = r.connectionType;
  peer.recentPort = r.recentPort;
  peer.lowestPort = r.lowestPort;
  peer.highestPort = r.highestPort;
  peer.relayIp = r.relayIp;
  peer.relayPort = r.relayPort;
  peer.upCount = r.upCount;
  peer.downCount = r.downCount;
  // While punching is under way the record keeps the two ports it is working with, whatever the
  // message holds.
  if (!isPunching(peer.callState)) {
    peer.punchPorts[0] = r.punchPorts[0];
    peer.punchPorts[1] = r.punchPorts[1];
  }
}

// Finds the state of the call a message belongs to, or CC_INVALID. This is more than a query: on a
// match the message's data is merged into the peer record, before the state is returned, so the
// handlers that follow already answer to the updated address.
uint32_t CIpTelephonyState::StackGetState(CallHost& handler, const CIpClientData& r, int32_t type) {
  const uint32_t directory = handler.directorySsrcValue();
  processLogLink().printf(
      "CIpTelephonyState::StackGetState:Find:(sz=%d,state=%d,ip=%x(%x),port=%d(%d),ssrc=%x,req=%x,"
      "name=%s,grp=%s|ip=%x,port=%d,ssrc=%x,req=%x,name=%s,grp=%s (srv-ssrc=%x))\n",
      peer.valid, state, peer.publicIp, peer.localIp, peer.publicPort, peer.localPort, peer.ssrc,
      peer.requestId, peer.name, peer.group, r.publicIp, r.publicPort, r.ssrc, r.requestId, r.name,
      r.group, directory);
  if (peer.valid == 0) return CC_INVALID;
  if (!matchesPeer(r, directory)) return CC_INVALID;
  mergeIntoPeer(r, type);
  processLogLink().printf(
      "CIpTelephonyState::StackGetState:Found: (this=%p,%d)(%s,%x,%d,%x,%d,%x,%x / "
      "%s,%x,%d,%x,%d,%x,%x)\n",
      static_cast<void*>(this), state, peer.name, peer.publicIp, peer.publicPort, peer.localIp,
      peer.localPort, peer.ssrc, peer.requestId, r.name, r.publicIp, r.publicPort, r.localIp,
      r.localPort, r.ssrc, r.requestId);
  // If the two copies of the state differ, the record's one counts, except that a value
  // numerically above CC_BYE is reported as CC_INVALID.
  if (state == peer.callState) return state;
  return peer.callState > CC_BYE ? CC_INVALID : peer.callState;
}

uint32_t CIpTelephonyState::StackGetState(CallHost& handler, uint32_t ip, uint16_t port,
                                          uint16_t receivePort, uint32_t ssrc, uint32_t requestId,
                                          int32_t type) {
  // Null for name and group leaves both at the default of the search record, for messages that
  // carry neither.
  return StackGetState(handler, ip, port, receivePort, ssrc, requestId, nullptr, nullptr,
                       CIpClientData::kConnectionDirect, type);
}

uint32_t CIpTelephonyState::StackGetState(CallHost& handler, uint32_t ip, uint16_t port,
                                          uint16_t receivePort, uint32_t ssrc, uint32_t requestId,
                                          const char* name, const char* group,
                                          uint32_t connectionType, int32_t type) {
  CIpClientData r;
  // The two zeros are the local address and port, which are not known here; mergeIntoPeer skips
  // zeros, so known values in the peer record remain.
  fillRecord(r, {ip, port, receivePort, 0, 0, ssrc, requestId, name, group, connectionType});
  return StackGetState(handler, r, type);
}

int CIpTelephonyState::StackCreateState(CallHost& handler, uint32_t ip, uint16_t port,
                                        uint16_t receivePort, uint32_t localIp, uint16_t localPort,
                                        uint32_t ssrc, uint32_t requestId, const char* name,
                                        const char* group, uint32_t connectionType,
                                        uint32_t initialState) {
  // An empty name is treated like a missing one, both for the stored record and for the log.
  const bool named = name != nullptr && name[0] != '\0';
  Party party{ip,   port,      receivePort, localIp, localPort,
              ssrc, requestId, name,        group,   connectionType};
  CIpClientData r = zeroRecord();
  fillRecord(r, party);
  // A record that already matches means that the call exists, and no second one is made. The
  // existing peer has still been updated by the merge inside StackGetState.
  if (StackGetState(handler, r, -1) != CC_INVALID) return -1;

  // The host's template supplies the fields that Party does not cover, and also the name when the
  // caller gave none.
  CIpClientData p = handler.templateRecord();
  party.name = named ? name : nullptr;
  fillRecord(p, party);
  p.valid = 1;
  p.connectionType = connectionType;
  p.callState = state;
  peer = p;
  if (named) {
    processLogLink().printf(
        "CIpTelephonyState::StackCreateState:Created: "
        "(state=%d,name=%s,ip=%x,port=%d,ssrc=%x,(%s,%x,%d,%x,%d,%x,%x),state=%d)\n",
        state, peer.name, ip, port, ssrc, peer.group, peer.localIp, peer.localPort,
        peer.receivePort, peer.connectionType, peer.requestId, peer.ssrc, initialState);
  } else {
    processLogLink().printf(
        "CIpTelephonyState::StackCreateState:Created:(%s,ip=%x,port=%d,ssrc=%x,state=%d)\n",
        "<NO NAME>", ip, port, ssrc, initialState);
  }
  // Only the state moves on to initialState; the record was stamped above with the state from
  // before. Until the next enterState the two can differ, and StackGetState then goes by the
  // record.
  if (initialState != state) state = initialState > CC_BYE ? CC_INVALID : initialState;
  return 0;
}

void CIpTelephonyState::createDirectCall(CallHost& handler, uint32_t ip, uint16_t port,
                                         uint32_t localIp, uint16_t localPort, uint32_t ssrc,
                                         const char* name, const char* group) {
  // Fills the peer record first and currentClient second, from the same arguments. The order
  // matters, because setCurrentClient stamps its record with the state that StackCreateState has
  // just set. The request id is still 0 at this point.
  StackCreateState(handler, ip, port, 0, localIp, localPort, ssrc, 0, name, group,
                   CIpClientData::kConnectionDirect, CC_CONTACT_CSD);
  setCurrentClient(ip, port, localPort, ssrc, 0, name, group);
}

// Makes the sender in currentClient the peer of the call. If public address and port equal those
// of the present peer, the old record is the base and the fresh values are laid over it; otherwise
// currentClient replaces it entirely. The merge is built in a local copy, as it reads peer until
// the end.
void CIpTelephonyState::takeClient() {
  const CIpClientData& cc = currentClient;
  processLogLink().printf(
      "CIpTelephonyState::takeClient:Searching (sz=%d,ssrc=%x,ip=%x/ssrc=%x,ip=%x)\n", peer.valid,
      cc.ssrc, cc.publicIp, peer.ssrc, peer.publicIp);
  CIpClientData r;
  if (cc.publicIp == peer.publicIp && cc.publicPort == peer.publicPort) {
    r = peer;
    if (cc.name[0] != '\0') copyField(r.name, sizeof r.name, cc.name);
    if (cc.group[0] != '\0') copyField(r.group, sizeof r.group, cc.group);
    processLogLink().printf(
        "CIpTelephonyState::takeClient:Found Client: "
        "(sz=%d,name=%s,grp=%s,ip=%s,port=%d,ssrc=%x,cur-ssrc=%x)\n",
        peer.valid, r.name, r.group, ipText(r.publicIp), r.publicPort, r.ssrc, cc.ssrc);
    // An SSRC already known for the peer is kept, and the sender's fills in only for 0. The
    // request id is not touched in this branch, so the peer's earlier one stays.
    if (r.ssrc == 0) r.ssrc = cc.ssrc;
    // Public and local address stand in for each other: if the sender gave no local address,
    // localIp becomes the public one.
    r.publicIp = cc.publicIp != 0 ? cc.publicIp : cc.localIp;
    r.localIp = cc.localIp != 0 ? cc.localIp : cc.publicIp;
    r.localPort = cc.localPort;
    r.publicPort = cc.publicPort;
    r.recentPort = cc.recentPort;
    r.lowestPort = cc.lowestPort;
    r.highestPort = cc.highestPort;
    r.relayIp = cc.relayIp;
    r.relayPort = cc.relayPort;
    r.upCount = cc.upCount;
    r.downCount = cc.downCount;
    r.connectionType = cc.connectionType;
  } else {
    r = cc;
    processLogLink().printf(
        "CIpTelephonyState::takeClient:Did not find Client: ((%d),name=%s,grp=%s,ip=%s,port=%d,"
        "ssrc=%x)\n",
        peer.valid, r.name, r.group, ipText(r.publicIp), r.publicPort, r.ssrc);
  }
  r.valid = 1;
  // The state as it is now. Callers that move on do so with enterState afterwards, which updates
  // this copy as well.
  r.callState = state;
  peer = r;
}

// The opposite direction of takeClient: once media has arrived, the peer record is copied into
// currentClient, so that later messages built from either go to the same unit.
void CIpTelephonyState::takeConnectedClient(uint32_t ip, uint16_t port) {
  processLogLink().printf("CIpTelephonyState::takeClient look for (%lx,%d)\n",
                          static_cast<unsigned long>(ip), port);
  processLogLink().printf("CIpTelephonyState::takeClient comp with (%x,%d, %d)\n", peer.publicIp,
                          peer.publicPort, peer.callState);
  const bool waiting = peer.callState == CC_WAIT_RTP_CSD || peer.callState == CC_WAIT_RTP_RSD ||
                       peer.callState == CC_SRV_WAIT_RTP_CSD;
  // A packet from another address or port changes nothing, and neither does one that comes after
  // the record has left its waiting state. Callers must therefore run this before they change the
  // state.
  if (ip != peer.publicIp || port != peer.publicPort || !waiting) return;
  peer.valid = 1;
  currentClient = peer;
  processLogLink().printf(
      "CIpTelephonyState::takeClient for connection (%d,%x,%x,%d,%s,%s/%x,%x,%d,%s,%s)\n",
      peer.callState, peer.ssrc, peer.publicIp, peer.publicPort, peer.name, peer.group,
      currentClient.ssrc, currentClient.publicIp, currentClient.publicPort, currentClient.name,
      currentClient.group);
}

// Compares the stored source of the last packet or message with the peer's public, local and relay
// addresses. Address and port must come from the same pair: the public address with the local port
// does not count.
bool CIpTelephonyState::IsConnectedClient() {
  processLogLink().printf(
      "IsConnectedClient: (in-ip=%x, in-prt=%d, ip=%x, prt=%d, lip=%x, lprt=%d)\n",
      received.sourceIp, received.sourcePort, peer.publicIp, peer.publicPort, peer.localIp,
      peer.localPort);
  if (received.sourceIp == peer.publicIp && received.sourcePort == peer.publicPort) return true;
  if (received.sourceIp == peer.localIp && received.sourcePort == peer.localPort) return true;
  // The relay address counts only while the call is relayed, so that a value left in the record
  // does not let a stranger pass.
  return peer.relayed != 0 && received.sourceIp == peer.relayIp &&
         received.sourcePort == peer.relayPort;
}

// Judges by the peer record alone; the source address and SSRC are merely logged. CC_BYE is not in
// the list, so a request during a hang-up is not late and can be turned down as busy.
bool CIpTelephonyState::checkLateArrival() {
  processLogLink().printf("CIpTelephonyState::checkLateArrival (ip=%x,port=%d,ssrc=%x,req=%x)\n",
                          received.sourceIp, received.sourcePort, received.messageSsrc,
                          peer.requestId);
  if (peer.valid == 0) return false;
  switch (peer.callState) {
    case CC_ACCEPT:
    case CC_RELAY_CSD:
    case CC_RELAY_RSD:
    case CC_SRV_WAIT_RTP_CSD:
    case CC_SRV_WAIT_RTP_RSD:
    case CC_ACCEPT_CL: return true;
    default: return false;
  }
}

// Replaces the whole list. Its first element becomes the identity that the builders send; with an
// empty list ownIdentity falls back to the default record.
void CIpTelephonyState::setSelf(const std::vector<CIpClientData>& identities) {
  ownIdentities = identities;
  for (const CIpClientData& own : ownIdentities)
    processLogLink().printf("CIpTelephonyState: setSelf(ip=%x,port=%d,lip=%x,lport=%d)\n",
                            own.publicIp, own.publicPort, own.localIp, own.localPort);
}

void CIpTelephonyState::setSsrc(CallHost& handler, uint32_t ssrc) {
  // The SSRC may be set before setSelf has run. The host's template then becomes the first
  // identity, so that the value has a place to go.
  if (ownIdentities.empty()) ownIdentities.push_back(handler.templateRecord());
  const uint32_t before = ownIdentities.front().ssrc;
  ownIdentities.front().ssrc = ssrc;
  processLogLink().printf("CIpTelephonyState: setSsrc: (ssrc=%x,%x)\n", ssrc, before);
}

void CIpTelephonyState::setReqId(CallHost& handler, uint32_t requestId) {
  if (ownIdentities.empty()) ownIdentities.push_back(handler.templateRecord());
  // Taken after the push_back, which can move the elements and would leave an earlier reference
  // dangling.
  CIpClientData& own = ownIdentities.front();
  own.requestId = requestId;
  processLogLink().printf("CIpTelephonyState: setReqId:(req=%x,ip=%x,port=%d,lip=%x,lport=%d)\n",
                          requestId, own.publicIp, own.publicPort, own.localIp, own.localPort);
}

// ---- the state timer and the end of a call ----

void CIpTelephonyState::reset() {
  // A fallback mark left over from this call would make priv_timedout report the next call's
  // timeout as kConnTimeoutPeerToServer.
  serverFallback = 0;
  peer.valid = 0;
  processLogLink().printf("CIpTelephonyState::reset (%d)\n", 0);
  setIdle();
}

// Ends a call whose wait ran out. A direct connection gives kConnTimeoutPeer and other types
// kConnTimeoutDisc, unless a fallback to the server is pending. The host hears of it last, when
// the state is idle and its connect client has been resumed.
void CIpTelephonyState::priv_timedout(CallHost& handler) {
  // Read before setIdle. Without a valid peer, the call had got no further than currentClient, and
  // its type decides.
  const uint32_t ct = peer.valid != 0 ? peer.connectionType : currentClient.connectionType;
  currentClient.publicIp = 0;
  currentClient.publicPort = 0;
  currentClient.ssrc = 0;
  processLogLink().printf("CIpTelephonyState::priv_timedout (ct=%d, sz=%d)\n", ct, peer.valid);
  setIdle();
  handler.resumeConnectClient();
  uint32_t status = ct == CIpClientData::kConnectionDirect ? kConnTimeoutPeer : kConnTimeoutDisc;
  // The mark overrides the status once and is cleared with it, so the next timeout is reported
  // normally again.
  if (serverFallback != 0) {
    serverFallback = 0;
    status = kConnTimeoutPeerToServer;
  }
  handler.connectionStatus(status);
}

// Splits a run of zero-terminated names. For "ab", two zero bytes and "cd", length 6, the first
// name ends at 2, the empty one at 3 is skipped, and "cd" ends at 6 without needing a terminator.
// The result is the size of the list, including entries that were in it before.
uint32_t CIpTelephonyState::extractCodec(const char* run, uint32_t length,
                                         std::vector<std::string>& list) {
  uint32_t at = 0;
  while (run != nullptr && at < length) {
    uint32_t end = at;
    while (end < length && run[end] != '\0') ++end;
    if (end > at) {
      list.emplace_back(run + at, end - at);
      processLogLink().printf("CIpTelephonyState::extractCodec(%s, %d, %d)\n", list.back().c_str(),
                              static_cast<int>(end), static_cast<int>(length));
    }
    at = end + 1;
  }
  return static_cast<uint32_t>(list.size());
}

// Takes the elapsed time off both timers and returns what is left of the state's own. With 500000
// left and steps of 200000 the results are 300000, 100000 and kNoTimeout. A timer that has just
// run out and one that was not running give the same result, so the caller has to know which it
// was.
int32_t CIpTelephonyState::countDown(int32_t elapsedUs) {
  // Without a current client and a valid peer there is no call to time, and the value is returned
  // unchanged.
  if (currentClient.publicIp == 0 && peer.valid == 0) return timeout;
  int32_t result;
  if (timeout < 1 || timeout <= elapsedUs) {
    timeout = kNoTimeout;
    result = kNoTimeout;
  } else {
    timeout -= elapsedUs;
    result = timeout;
  }
  // The peer record's timer runs alongside and does not affect the result; pendingWait reads it.
  if (peer.timeout <= elapsedUs || peer.timeout <= 0)
    peer.timeout = kNoTimeout;
  else
    peer.timeout -= elapsedUs;
  return result;
}

// Makes the peer's pending wait the state's own timer again. Without a valid peer the timer stays
// as it is and the result is -1.
int32_t CIpTelephonyState::restoreTimeout() {
  if (peer.valid != 0) timeout = pendingWait();
  return pendingWait();
}

int32_t CIpTelephonyState::pendingWait() const {
  if (peer.valid == 0) return -1;
  // The peer's timer has priority. If it holds one of the two marker values instead of a time, the
  // state's own timer applies.
  if (peer.timeout == kNoTimeout || peer.timeout == kNewTimeout) return timeout;
  return peer.timeout;
}

// ---- builders ----

void CIpTelephonyState::sendToPeer(CallHost& handler, CIpRvcpMessage& m) {
  // Scrambling is the last step before sending, so add fields before calling this. A message of
  // length 0 is dropped, and the caller is not told.
  m.scramble();
  if (m.length() == 0) return;
  handler.sendDatagramFrom(m.data(), static_cast<int>(m.length()), peer.publicIp, peer.publicPort,
                           ownPort);
}

// For messages to a unit that need not be the peer of the call: the first CALL and the rejection
// of a second caller. sendToPeer would send such a rejection to the wrong unit.
void CIpTelephonyState::sendToCurrent(CallHost& handler, CIpRvcpMessage& m) {
  m.scramble();
  if (m.length() == 0) return;
  handler.sendDatagramFrom(m.data(), static_cast<int>(m.length()), currentClient.publicIp,
                           currentClient.publicPort, ownPort);
}

// The only one of the three send helpers that reports back: -1 for an empty message, otherwise the
// result of the host's send.
int CIpTelephonyState::sendToServer(CallHost& handler, CIpRvcpMessage& m) {
  m.scramble();
  if (m.length() == 0) return -1;
  return handler.sendDatagram(m.data(), static_cast<int>(m.length()), handler.serverAddress(), 0);
}

// The address comes from the caller and not from a record. Group and name are this unit's own, and
// they let the receiver match later messages by name.
void CIpTelephonyState::makeContactRequest(CallHost& handler, uint32_t ssrc, uint32_t requestId,
                                           uint32_t ip, uint16_t port) {
  const CIpClientData& own = ownIdentity();
  processLogLink().printf(
      "CIpTelephonyState::makeContactRequest (ssrc=%x,ip=%s,prt=%d,req=%x,name=%s,state=%d)\n",
      ssrc, ipText(ip), port, requestId, own.name, state);
  CIpRvcpMessage m;
  m.init(rvcp::kContactRequest, ssrc, true);
  addU32(m, rvcp::kTagRQ, requestId);
  addName(m, rvcp::kTagGN, own.group);
  addName(m, rvcp::kTagDN, own.name);
  m.scramble();
  if (m.length() != 0)
    handler.sendDatagramFrom(m.data(), static_cast<int>(m.length()), ip, port, ownPort);
}

// Address and port are parameters, so that callers can send one accept to several places. SSRC and
// request id are passed in too, since they come from currentClient in some states and from peer in
// others.
void CIpTelephonyState::makeContactAccept(CallHost& handler, uint32_t ssrc, uint32_t requestId,
                                          uint32_t ip, uint16_t port) {
  processLogLink().printf("CIpTelephonyState::makeContactAccept (ssrc=%x,ip=%s,prt=%d,req=%x)\n",
                          ssrc, ipText(ip), port, requestId);
  CIpRvcpMessage m;
  m.init(rvcp::kContactAccept, ssrc, true);
  addU32(m, rvcp::kTagRQ, requestId);
  m.scramble();
  if (m.length() != 0)
    handler.sendDatagramFrom(m.data(), static_cast<int>(m.length()), ip, port, ownPort);
}

// Offers only the first codec of the host's list, or an empty text. The pointer belongs to that
// string and is valid only until the list changes.
const char* CIpTelephonyState::formatText(CallHost& handler) {
  return handler.codecNames.empty() ? "" : handler.codecNames.front().c_str();
}

void CIpTelephonyState::makeCall(CallHost& handler) {
  const CIpClientData& own = ownIdentity();
  const char* format = formatText(handler);
  processLogLink().printf(
      "CIpTelephonyState::makeCall: (myip=%x,myport=%d,ip=%x,prt=%d,ssrc=%x,req-id=%x,fmt=%s)\n",
      own.publicIp, own.publicPort, currentClient.publicIp, currentClient.publicPort, own.ssrc,
      own.requestId, format);
  CIpRvcpMessage m;
  // The CALL carries this unit's own SSRC and request id but goes to currentClient's address. The
  // ALERTING and ACCEPT builders work the other way round and use the ids of the peer record.
  m.init(rvcp::kCall, own.ssrc, true);
  addU32(m, rvcp::kTagRQ, own.requestId);
  addText(m, rvcp::kTagSF, format, kFormatMax);
  sendToCurrent(handler, m);
}

void CIpTelephonyState::makeAlerting(CallHost& handler) {
  processLogLink().printf(
      "CIpTelephonyState::makeAlerting: (lip=%x,lport=%d,ssrc=%x,ip=%x,port=%d)\n",
      ownIdentity().localIp, ownPort, peer.ssrc, peer.publicIp, peer.publicPort);
  CIpRvcpMessage m;
  m.init(rvcp::kAlerting, peer.ssrc, true);
  addU32(m, rvcp::kTagRQ, peer.requestId);
  sendToPeer(handler, m);
}

void CIpTelephonyState::makeAccept(CallHost& handler) {
  processLogLink().printf("CIpTelephonyState::makeAccept: (req-id=%x,ip=%x,port=%d,ssrc=%x)\n",
                          peer.requestId, peer.publicIp, peer.publicPort, peer.ssrc);
  CIpRvcpMessage m;
  m.init(rvcp::kAccept, peer.ssrc, true);
  addU32(m, rvcp::kTagRQ, peer.requestId);
  // The ACCEPT names the called unit's codec, just as the CALL named the caller's.
  addText(m, rvcp::kTagSF, formatText(handler), kFormatMax);
  sendToPeer(handler, m);
}

void CIpTelephonyState::makeBye(CallHost& handler) {
  processLogLink().printf(" CIpTelephonyState::makeBye (ssrc=%x,ip=%x,prt=%d)\n", peer.ssrc,
                          peer.publicIp, peer.publicPort);
  CIpRvcpMessage m;
  // A BYE has no request id, so the receiver has to find the call by SSRC, address or name.
  m.init(rvcp::kBye, peer.ssrc, true);
  sendToPeer(handler, m);
}

// Goes to currentClient, the unit that asked, and not to the peer. The cause is worked out from
// the capability flags, so these must be set before the call; the text may be null.
void CIpTelephonyState::makeReject(CallHost& handler, const char* text) {
  const uint32_t cause = rejectCause(capability.encoderOk, capability.decoderOk);
  processLogLink().printf("CIpTelephonyState: Rejecting: %x, %x, %d, %d\n", currentClient.ssrc,
                          currentClient.requestId, cause, state);
  CIpRvcpMessage m;
  m.init(rvcp::kReject, currentClient.ssrc, true);
  addU32(m, rvcp::kTagRQ, currentClient.requestId);
  addU32(m, rvcp::kTagCC, cause);
  addText(m, rvcp::kTagCT, text != nullptr ? text : "", kFormatMax);
  sendToCurrent(handler, m);
  processLogLink().printf("CIpTelephonyState: Rejecting: %s\n", text != nullptr ? text : "");
  // A busy rejection of a second caller leaves the call as it is.
  if (peer.valid == 0) setIdle();
}

// With both flags at 0 the cause sent is 1, the encoder one; it is the text "Busy" that makes
// rejectStatus on the other unit report busy. The flags stay at 0 afterwards.
void CIpTelephonyState::rejectBusy(CallHost& handler) {
  capability.encoderOk = 0;
  capability.decoderOk = 0;
  makeReject(handler, kBusy);
  processLogLink().printf("CIpTelephonyState: Rejecting beacuse busy\n");
}

// The rejection by way of the server. It goes out under the directory's SSRC, so the unit it is
// meant for is named by group, name and request id. Unlike makeReject it leaves the state alone.
void CIpTelephonyState::FwdReject(CallHost& handler, const char* text) {
  const uint32_t cause = rejectCause(capability.encoderOk, capability.decoderOk);
  const uint32_t directory = handler.directorySsrcValue();
  processLogLink().printf("CIpTelephonyState::FwdReject: (%x,%x,%x,%s:%d)\n", directory,
                          currentClient.ssrc, currentClient.requestId,
                          ipText(currentClient.publicIp), currentClient.publicPort);
  processLogLink().printf("To (%s)\n", ipText(currentClient.publicIp));
  processLogLink().printf("To (%s)\n", currentClient.name);
  CIpRvcpMessage m;
  m.init(rvcp::kFwdReject, directory, true);
  addName(m, rvcp::kTagDG, currentClient.group);
  addName(m, rvcp::kTagDN, currentClient.name);
  addU32(m, rvcp::kTagRQ, currentClient.requestId);
  addU32(m, rvcp::kTagCC, cause);
  addText(m, rvcp::kTagCT, text != nullptr ? text : "", kFormatMax);
  sendToServer(handler, m);
  processLogLink().printf("CIpTelephonyState: Rejecting: %s\n", text != nullptr ? text : "");
}

void CIpTelephonyState::FwdRejectBusy(CallHost& handler, const CIpClientData* record) {
  // A given record replaces currentClient for good, not just for this message. With null, the
  // sender already held there is rejected.
  if (record != nullptr) currentClient = *record;
  capability.encoderOk = 0;
  capability.decoderOk = 0;
  FwdReject(handler, kBusy);
  processLogLink().printf("CIpTelephonyState::FwdRejectBusy: Rejecting beacuse busy\n");
}

void CIpTelephonyState::addHostData(CallHost& handler, CIpRvcpMessage& m, uint16_t tag) {
  // Limits the read to kHostDataSize even if hostDataLength is larger. The senders of in-call data
  // have refused oversized data through hostDataFits by then, so nothing is cut silently on that
  // path.
  const uint32_t length = handler.hostDataLength < CallHost::kHostDataSize
                              ? handler.hostDataLength
                              : CallHost::kHostDataSize;
  m.setTag(tag);
  m.addField(handler.hostData, static_cast<uint16_t>(length));
}

void CIpTelephonyState::makeOurDecInfo(CallHost& handler, bool viaServer) {
  CIpRvcpMessage m;
  m.init(rvcp::kDecInfo, peer.ssrc, true);
  addHostData(handler, m, rvcp::kTagDD);
  if (viaServer)
    sendToServer(handler, m);
  else
    sendToPeer(handler, m);
}

void CIpTelephonyState::sendArbData(CallHost& handler, uint16_t type, bool /*viaServer*/) {
  CIpRvcpMessage m;
  // Any type but kRs232Bin goes out as kRs232Data, so the receiver sees one of the two types it
  // knows.
  m.init(type == rvcp::kRs232Bin ? rvcp::kRs232Bin : rvcp::kRs232Data, peer.ssrc, true);
  addHostData(handler, m, rvcp::kTagAD);
  sendToPeer(handler, m);
}

void CIpTelephonyState::makeStartInfo(CallHost& handler, bool /*viaServer*/) {
  CIpRvcpMessage m;
  m.init(rvcp::kConnectStartInfo, peer.ssrc, true);
  addHostData(handler, m, rvcp::kTagSI);
  sendToPeer(handler, m);
}

void CIpTelephonyState::makeRoundTrip(CallHost& handler) {
  // The send time is stored and sent in the same two values, so a returned pair can be compared
  // with what is kept in measure.
  wallClock(measure.roundTripSentSec, measure.roundTripSentUsec);
  CIpRvcpMessage m;
  m.init(rvcp::kRoundTrip, ownIdentity().ssrc, true);
  addU32(m, rvcp::kTagS1, measure.roundTripSentSec);
  addU32(m, rvcp::kTagM1, measure.roundTripSentUsec);
  sendToPeer(handler, m);
  // The sum in microseconds wraps at 4294967296: 4295 seconds are logged as 32704. A difference
  // between two such values still comes out right as long as the real interval is shorter than one
  // wrap, about 71 minutes.
  processLogLink().printf(
      "+ CIpTelephony_AcceptState::Send Roundtrip = %lu us\n",
      // In 32 bits, as the peers compute the round trip.
      static_cast<unsigned long>(measure.roundTripSentSec * 1000000u + measure.roundTripSentUsec));
}

void CIpTelephonyState::makeHostStartConnect(CallHost& handler, uint32_t ip, uint16_t port,
                                             uint32_t side) {
  processLogLink().printf("makeHostStartConnect to: ip=%s,port=%d\n", ipText(ip), port);
  // The side, calling or called, travels as the notification's data. It is the address of a
  // parameter, so the host can read it only during the call. The connect client is suspended
  // afterwards and is resumed by the paths that end a call, such as onBye and priv_timedout.
  handler.notify(kNotifyStartConnect, &side, sizeof side, ip, port);
  handler.suspendConnectClient();
  handler.cancelPanicDial();
}

void CIpTelephonyState::alertUser(CallHost& handler) {
  // Room for name and group with their terminators, then 4 bytes of address and 2 of port.
  // Starting from zeros supplies the terminators, which the copies below leave out.
  uint8_t block[2 * CIpClientData::kNameSize + 6] = {};
  size_t at = 0;
  // The texts are packed without padding, so the later offsets depend on their lengths. With
  // "desk" and "lab" the group starts at 5, the address at 9 and the port at 13, 15 bytes in all.
  for (const char* text : {peer.name, peer.group}) {
    const size_t n = strnlen(text, CIpClientData::kNameSize - 1);
    std::memcpy(block + at, text, n);
    at += n + 1;
  }
  // Copied bytewise because the offset after the texts need not be aligned. Address and port keep
  // the byte order they have in the record.
  std::memcpy(block + at, &peer.publicIp, sizeof peer.publicIp);
  at += sizeof peer.publicIp;
  std::memcpy(block + at, &peer.publicPort, sizeof peer.publicPort);
  at += sizeof peer.publicPort;
  handler.notify(kNotifyUserAlert, block, static_cast<int32_t>(at), peer.publicIp, peer.publicPort);
}
