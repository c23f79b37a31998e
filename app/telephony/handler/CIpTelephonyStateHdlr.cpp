// The handler's construction, its host helpers and the routing of received datagrams:
// call keys, the state map and the peer and server paths.
#include "app/telephony/handler/CIpTelephonyStateHdlr.h"

#include <arpa/inet.h>
#include <cstring>
#include <strings.h>

#include "app/telephony/base/CIpRvcpMessage.h"
#include "app/telephony/base/IpText.h"
#include "app/telephony/base/RvcpProtocol.h"
#include "app/telephony/base/TelephonyClock.h"
#include "app/telephony/directory/CIpServComm_ConnectClient.h"
#include "app/telephony/directory/CIpServComm_GroupClient.h"
#include "app/telephony/directory/CIpServComm_LocationClient.h"
#include "app/telephony/directory/CIpServComm_NatDetect.h"
#include "app/telephony/directory/CIpServComm_StatusClient.h"
#include "app/telephony/directory/DirectoryData.h"

namespace {

// The message text of a 1000 reply that asks for a new registration.
constexpr const char* kRegistrationRequired = "Registration required";
// Includes the closing NUL, so at most 511 bytes of the reply's text are looked at.
constexpr uint32_t kReplyTextSize = 512;

// Server-forwarded call messages: carried by the peer path only when they come from a
// directory server or the current call's relay.
bool isServerCallType(uint16_t t) { return t >= 2002 && t <= 2019; }

// These types may also come from the NAT test addresses, which acceptServerSource admits for no
// other type.
bool isNatReply(uint16_t t) { return t == 3000 || (t >= 3100 && t <= 3103); }

}  // namespace

CIpTelephonyStateHdlr::CIpTelephonyStateHdlr(TelephonyLoggerClient& logLink)
    : CIpTelephonyStateHdlr(logLink, true) {}

CIpTelephonyStateHdlr::CIpTelephonyStateHdlr(TelephonyLoggerClient& logLink, bool connectLog)
    : lastUpdate(static_cast<uint32_t>(secondsSinceStart())),
      lastUpdateUs(monotonicTimeUs()),
      logLink_(logLink) {
  // The zero key holds the default state and counts in states.size(): 1 means no call, 2 or more
  // means that a call has a state of its own. The entry starts out null, so a found key does not
  // yet guarantee a state.
  states.emplace(CallKey(), nullptr);
  if (!connectLog) return;
  (void)logLink_.open(0);  // without a socket the connect below fails
  // A failed connect leaves logConnected_ at 0 and does not stop the construction.
  logConnected_ =
      logLink_.connect(kLogHost, TelephonyLogLink::kServerPort, kFirstLogWaitMs) == 0 ? 1 : 0;
}

CIpTelephonyStateHdlr::~CIpTelephonyStateHdlr() {
  deleteClients();
  states.clear();
}

// ---- keys and the state map ----

CIpTelephonyStateHdlr::ReceivedHeader CIpTelephonyStateHdlr::readHeader(CIpRvcpMessage& message) {
  ReceivedHeader r;
  r.type = message.type();
  r.ssrc = message.ssrc();
  r.hasRequest = message.getUlong(rvcp::kTagRQ, &r.request);
  // A missing RQ field and one that holds 0 both give request 0; hasRequest tells them apart, and
  // the callers test it before they pick a substitute.
  if (!r.hasRequest) r.request = 0;
  return r;
}

// Null both when the current key has no entry and when its entry holds no state, so the result
// must be tested.
CIpTelephonyState* CIpTelephonyStateHdlr::currentState() {
  auto it = states.find(currentKey);
  return it != states.end() ? it->second.get() : nullptr;
}

// Takes the first entry of the map, which relies on the zero key sorting ahead of all others.
CIpTelephonyState* CIpTelephonyStateHdlr::defaultState() {
  return states.empty() ? nullptr : states.begin()->second.get();
}

void CIpTelephonyStateHdlr::dumpKey(const CallKey& key) {
  char text1[CallKey::kTextSize + 1];
  char text2[CallKey::kTextSize + 1];
  key.text1(text1);
  key.text2(text2);
  logLink_.printf("CIpTelephonyStateHdlr:dump: %lx, %d, %x, %x, %s, %s\n",
                  static_cast<unsigned long>(key.peerIp()), key.peerPort(), key.ssrc(),
                  key.requestId(), text1, text2);
}

// Makes a state for a new call, or takes the one already under the key, and selects it. A refusal
// with -1 leaves currentKey as it was.
int CIpTelephonyStateHdlr::createKey(const AddressBlock* block, uint16_t port, uint32_t ssrcValue,
                                     uint32_t requestId) {
  logLink_.printf("CIpTelephonyStateHdlr:createKey: %d \n", static_cast<int>(states.size()));
  // Only one call state may stand beside the default. With the default alone the size is 1 and the
  // call goes ahead; with a size of 2 it is refused.
  if (states.size() > 1) return -1;
  const CallKey key = CallKey::make(block, port, ssrcValue, requestId);
  auto it = states.find(key);
  // An entry can exist without a state, as the default does after construction, so a null entry is
  // filled just like a missing one.
  if (it == states.end() || !it->second) {
    auto fresh = std::make_unique<CIpTelephonyState>(serverRecord, ownIdentityList());
    // A new call starts as a copy of the default state, so what was set there carries over.
    // Without a default state it stays as constructed.
    if (const CIpTelephonyState* model = defaultState(); model != nullptr) *fresh = *model;
    // Taken before the move below, because fresh is empty afterwards and the log line still needs
    // the object, which the map then owns.
    CIpTelephonyState* created = fresh.get();
    states[key] = std::move(fresh);
    logLink_.printf("CIpTelephonyStateHdlr:createKey:%lx,%lx,%s,%d,%d,%s\n",
                    static_cast<unsigned long>(ssrcValue), static_cast<unsigned long>(requestId),
                    ipText(block != nullptr ? block->ip() : 0), port,
                    static_cast<int>(states.size()),
                    CIpTelephonyState::timeoutLogName(created->state));
    // The lookup above may have ended at end(), and the assignment has since added the entry, so
    // the iterator is fetched again.
    it = states.find(key);
  }
  CIpTelephonyState& state = *it->second;
  // Replaces the identities copied from the default state by the present list, and refreshes them
  // in a state that already existed.
  state.ownIdentities = ownIdentityList();
  // Used only for the log line, so that front() is not called on an empty list.
  const CIpClientData none;
  const CIpClientData& own = state.ownIdentities.empty() ? none : state.ownIdentities.front();
  logLink_.printf("CIpTelephonyState: createKey(ip=%x,port=%d,lip=%x,lport=%d)\n", own.publicIp,
                  own.publicPort, own.localIp, own.publicPort);
  currentKey = key;
  return 0;
}

int CIpTelephonyStateHdlr::createKey(uint32_t address, uint16_t port, uint32_t ssrcValue,
                                     uint32_t requestId) {
  const AddressBlock block = AddressBlock::of(address);
  return createKey(&block, port, ssrcValue, requestId);
}

void CIpTelephonyStateHdlr::logStateName() {
  const CIpTelephonyState* state = currentState();
  logLink_.printf("%s\n",
                  CIpTelephonyState::timeoutLogName(state != nullptr ? state->state : CC_INVALID));
}

// Makes a key current only if it has an entry, and otherwise leaves currentKey alone. While no
// call exists it fails even for the zero key, so that callers do not settle on the default state
// this way.
int CIpTelephonyStateHdlr::selectKey(const CallKey& key) {
  if (states.size() < 2 || states.find(key) == states.end()) return -1;
  currentKey = key;
  return 0;
}

// Moves a state to another key and makes that key current. It fails if the old key has no entry or
// the new one is taken, which includes a new key equal to the old one.
int CIpTelephonyStateHdlr::rekey(const CallKey& oldKey, const CallKey& newKey) {
  // The default state stays at the zero key whatever a datagram asks for.
  if (oldKey.isZero()) return -1;
  auto from = states.find(oldKey);
  if (from == states.end() || states.find(newKey) != states.end()) return -1;
  // The node is moved together with its state, which stays where it is in memory. Pointers to the
  // state, such as the one routePeerMessage holds, remain valid.
  auto node = states.extract(from);
  node.key() = newKey;
  states.insert(std::move(node));
  currentKey = newKey;
  return 0;
}

void CIpTelephonyStateHdlr::purgeIdleStates() {
  // Nothing may be erased while a datagram is processed: routePeerMessage holds a plain pointer to
  // the current state and reads it again after dispatchPeer returns.
  if (states.size() <= 1 || processingDatagram_ != 0) return;
  bool erased = false;
  // Starts behind the first entry, so the default state is kept even when it is idle. erase()
  // already returns the next entry, hence the increment only for states that stay.
  for (auto it = std::next(states.begin()); it != states.end();) {
    if (it->second && it->second->state == CC_IDLE) {
      it = states.erase(it);
      erased = true;
    } else {
      ++it;
    }
  }
  // The current key may have belonged to an erased state, so it goes back to the default, even if
  // the current call itself was kept.
  if (erased) currentKey = states.begin()->first;
}

// Serves as the request id when a message carries an RQ field of 0; without a current state this
// is 0 as well.
uint32_t CIpTelephonyStateHdlr::currentPeerSsrc() {
  const CIpTelephonyState* state = currentState();
  return state != nullptr ? state->peer.ssrc : 0;
}

// A relay that is not set compares as address 0. Messages from the server path carry address 0
// too, so they match here while no relay is known.
bool CIpTelephonyStateHdlr::isRelayOrServerBlock(const AddressBlock& block) {
  const CIpTelephonyState* state = currentState();
  const uint32_t relay = state != nullptr ? state->peer.relayIp : 0;
  return block == AddressBlock::of(relay) || block == AddressBlock::of(serverAddress());
}

// Finds the call state a message belongs to and makes it current; for some types it also creates
// or rekeys one. The most exact key is tried first, with address, port, SSRC and request id, then
// the same without the request id, and then the keys the type allows. The result -1 means that no
// state may take the message.
int CIpTelephonyStateHdlr::findState(CIpRvcpMessage& message, AddressBlock& block, uint16_t port) {
  const ReceivedHeader m = readHeader(message);
  const uint16_t t = m.type;
  const uint32_t s = m.ssrc;
  const uint32_t r = m.request;
  if (states.size() >= 2 && states.find(CallKey::make(&block, port, s, r)) != states.end()) {
    currentKey = CallKey::make(&block, port, s, r);
    return 0;
  }
  if (selectKey(CallKey::make(&block, port, s, 0)) == 0) return 0;

  switch (t) {
    case rvcp::kSrvContactRequest:
    case rvcp::kContactRequest:
    case rvcp::kContactAccept: {
      if (!m.hasRequest) return -1;
      const uint32_t request = r != 0 ? r : currentPeerSsrc();
      if (selectKey(CallKey::ofRequestId(request)) == 0) return 0;
      // The answer to a forwarded contact request carries the calling unit's own SSRC,
      // under which its call state waits ({ssrc directorySsrc}).
      if (t == rvcp::kContactAccept && selectKey(CallKey::ofSsrc(s)) == 0) return 0;
      // An unknown request may open a call only when it comes from the relay or the directory
      // server.
      if (!isRelayOrServerBlock(block)) return -1;
      const AddressBlock zero;
      createKey(&zero, 0, 0, request);
      // Also reached when createKey refuses because a call exists; the current state then takes
      // the message.
      return 0;
    }
    case rvcp::kSrvQuery:
    case rvcp::kSrvReady: {
      if (!message.hasField(rvcp::kTagDG) || !message.hasField(rvcp::kTagDN)) return -1;
      // With a call in progress the current state takes the message. Otherwise a state is made
      // under the zero address and the message's SSRC, as the peer's own address is not known from
      // a forwarded message.
      if (states.size() >= 2) return 0;
      const AddressBlock zero;
      createKey(&zero, 0, s, 0);
      return 0;
    }
    case rvcp::kSrvCall:
    case rvcp::kSrvAlerting:
    case rvcp::kSrvAccept: {
      if (!m.hasRequest) return -1;
      // An RQ of 0 is replaced by the message's own SSRC here, not by the current peer's SSRC as
      // in the contact and relay cases.
      const uint32_t request = r != 0 ? r : s;
      if (selectKey(CallKey::ofSsrc(s)) == 0) return 0;
      return selectKey(CallKey::ofRequestId(request)) == 0 ? 0 : -1;
    }
    case rvcp::kSrvReject: return selectKey(CallKey::ofSsrc(s));
    case rvcp::kSrvRelayRequest:
    case rvcp::kSrvFwdRequestError: {
      if (!m.hasRequest) return -1;
      const uint32_t request = r != 0 ? r : currentPeerSsrc();
      // From the relay or the server the current state takes the message without a lookup; other
      // sources must name a request id that has a state.
      if (isRelayOrServerBlock(block)) return 0;
      return selectKey(CallKey::ofRequestId(request));
    }
    case rvcp::kSrvRelayRequestOk: {
      if (!m.hasRequest) return -1;
      const uint32_t request = r != 0 ? r : currentPeerSsrc();
      // Here the lookup itself changes the map: the state moves from its request id to the
      // sender's address, port and SSRC, so the sender's next messages match at once.
      return rekey(CallKey::ofRequestId(request), CallKey::make(&block, port, s, 0));
    }
    case rvcp::kSrvRelayRequestErr:
    case rvcp::kSrvRelayCancel:
    case rvcp::kSrvRelayCancelOk:
    case rvcp::kSrvRelayCancelErr:
    case rvcp::kBeginCallLogOk:
    // Selecting the current key changes nothing; it serves as a test that a call exists and that
    // the key still has an entry.
    case rvcp::kWriteCallLogOk: return selectKey(currentKey);
    case rvcp::kQuery:
      if (mode == kModeNameAgain) return -1;
      // The new key has port 0. A call message looks for this form first, and updateKey then moves
      // the state to the port the peer really uses.
      if (states.size() < 2) return createKey(&block, 0, s, 0);
      return 0;
    case rvcp::kReady:
      if (states.size() < 2) return createKey(&block, 0, s, 0);
      return 0;
    case rvcp::kCall:
      if (selectKey(CallKey::make(&block, 0, s, 0)) == 0) return 0;
      return selectKey(CallKey::make(&block, port, s, 0)) == 0 ? 0 : -1;
    case rvcp::kAlerting:
    case rvcp::kAccept:
    case rvcp::kBye: return selectKey(CallKey::make(&block, port, s, 0));
    case rvcp::kReject: return selectKey(CallKey::make(&block, 0, s, 0));
    default: break;
  }
  if (t >= rvcp::kDecInfo && t <= rvcp::kRs232Bin)
    return selectKey(CallKey::make(&block, port, s, 0));
  // Every other type (below 2002, 2016, 2017, 2020 to 4999, above 5008): the current
  // call state takes it.
  return 0;
}

// Moves the current state to the key under which the next message is expected. It must follow
// findState and the processing, because it starts from the key they left behind. block can come
// back changed to the relay's address, and the caller logs it afterwards.
int CIpTelephonyStateHdlr::updateKey(CIpRvcpMessage& message, AddressBlock& block, uint16_t port) {
  logLink_.printf("CIpTelephonyStateHdlr:updateKey: sz=%d,ip=%x,port=%d\n",
                  static_cast<int>(states.size()), block.ip(), port);
  const ReceivedHeader m = readHeader(message);
  const uint16_t t = m.type;
  const uint32_t s = m.ssrc;
  const uint32_t r = m.request;
  const CallKey peerPortKey = CallKey::make(&block, port, s, 0);
  const CallKey peerKey = CallKey::make(&block, 0, s, 0);
  const bool several = states.size() >= 2;
  const auto has = [this](const CallKey& key) { return states.find(key) != states.end(); };

  switch (t) {
    case rvcp::kContactRequest:
      if (!m.hasRequest) return -1;
      // Until now the call was known by its request id only; from here on it is found by the
      // peer's address, port and SSRC.
      return rekey(CallKey::ofRequestId(r != 0 ? r : s), peerPortKey);
    case rvcp::kContactAccept: {
      if (!m.hasRequest) return -1;
      const uint32_t own = sendSsrc();
      // The key gets our own sending SSRC instead of the message's, and the same value replaces an
      // RQ of 0.
      return rekey(CallKey::ofRequestId(r != 0 ? r : own), CallKey::make(&block, port, own, 0));
    }
    case rvcp::kQuery:
    case rvcp::kSrvQuery:
    case rvcp::kSrvReady: return 0;
    case rvcp::kReady:
      if (!several) return -1;
      if (currentKey.ssrc() == s) {
        // Gives the port to a state created with port 0. The result is ignored because the rekey
        // also fails when the state already has this key.
        rekey(currentKey, peerPortKey);
        return 0;
      }
      return selectKey(peerPortKey);
    case rvcp::kCall:
      if (!several) return -1;
      // A repeated call message finds the state under its real port. The first one finds it under
      // port 0 and moves it: for a sender at port 5000, address, 0 and SSRC become address, 5000
      // and SSRC.
      if (has(peerPortKey)) {
        currentKey = peerPortKey;
        return 0;
      }
      if (!has(peerKey)) return -1;
      currentKey = peerKey;
      return rekey(peerKey, peerPortKey);
    case rvcp::kAlerting:
    case rvcp::kAccept:
      if (!several || !has(peerPortKey)) return -1;
      currentKey = peerPortKey;
      return 0;
    case rvcp::kReject:
      // A reject is matched without its port, as in findState, and the state stays under that key.
      if (!several || !has(peerKey)) return -1;
      currentKey = peerKey;
      return 0;
    case rvcp::kBye:
    case rvcp::kSrvRelayRequestErr:
    case rvcp::kSrvRelayCancel:
    case rvcp::kSrvRelayCancelOk:
    case rvcp::kSrvRelayCancelErr: return selectKey(peerPortKey);
    case rvcp::kBeginCallLogOk:
    case rvcp::kWriteCallLogOk: return selectKey(currentKey);
    case rvcp::kSrvContactRequest:
    case rvcp::kSrvReject:
    case rvcp::kSrvFwdRequestError:
      if (!m.hasRequest) return -1;
      return selectKey(CallKey::ofRequestId(r != 0 ? r : currentPeerSsrc()));
    case rvcp::kSrvCall:
    case rvcp::kSrvAlerting:
    case rvcp::kSrvAccept: {
      if (!m.hasRequest) return -1;
      uint32_t request = r;
      if (request == 0) {
        logLink_.printf("CIpTelephonyStateHdlr:updateKey: requestId zero(r=%x,ssrc=%x)\n", 0u, s);
        request = s;
      }
      if (!several) return -1;
      // The first of these messages moves the state from its SSRC to its request id. Later ones
      // find the SSRC key gone and only select the request id.
      if (rekey(CallKey::ofSsrc(s), CallKey::ofRequestId(request)) == 0) return 0;
      return selectKey(CallKey::ofRequestId(request)) == 0 ? 0 : -1;
    }
    case rvcp::kSrvRelayRequest: {
      if (!m.hasRequest) return -1;
      const uint32_t request = r != 0 ? r : currentPeerSsrc();
      if (selectKey(CallKey::ofRequestId(request)) == 0) {
        const CIpClientData& p = currentState()->peer;
        // Address and port come from the relay data in the call's peer record, not from the
        // datagram, which may have come through the server path with zeros.
        return rekey(CallKey::ofRequestId(request),
                     CallKey::peerPortSsrc(p.relayIp, p.relayPort, p.ssrc));
      }
      return rekeyToRelay(block, port, s, request);
    }
    case rvcp::kSrvRelayRequestOk:
      if (!m.hasRequest) return -1;
      return rekeyToRelay(block, port, s, r != 0 ? r : currentPeerSsrc());
    default: break;
  }
  if (t >= rvcp::kDecInfo && t <= rvcp::kRs232Bin) return selectKey(peerPortKey);
  return -1;
}

// Writes the relay's address into the caller's block when it differs, or address 0 without a
// current state. The port stays the one of the datagram.
int CIpTelephonyStateHdlr::rekeyToRelay(AddressBlock& block, uint16_t port, uint32_t s,
                                        uint32_t request) {
  const CIpTelephonyState* state = currentState();
  const AddressBlock relay = AddressBlock::of(state != nullptr ? state->peer.relayIp : 0);
  if (!(block == relay)) block = relay;
  return rekey(CallKey::ofRequestId(request), CallKey::make(&block, port, s, 0));
}

// ---- sources of server messages ----

bool CIpTelephonyStateHdlr::fromDirectoryServer(uint32_t ip) const {
  if (ip == 0) return false;
  for (const DirectoryServerEntry& server : directory.directoryServers) {
    in_addr a{};
    // Compared as numbers in host byte order. An entry that is not a dotted IPv4 address, such as
    // a host name, is not converted and therefore never matches.
    if (inet_pton(AF_INET, server.address.c_str(), &a) == 1 && ntohl(a.s_addr) == ip) return true;
  }
  return false;
}

bool CIpTelephonyStateHdlr::fromCallRelay(uint32_t ip) {
  const CIpTelephonyState* state = currentState();
  // The relay is that of the call current at this moment. In onPeerMessage that is the call
  // selected before this datagram, as findState has not run yet.
  return ip != 0 && state != nullptr && state->peer.relayIp == ip;
}

bool CIpTelephonyStateHdlr::fromNatTestAddress(uint32_t ip) const {
  const CIpServComm_NatDetect* nat = natDetectors.empty() ? nullptr : natDetectors[0];
  if (ip == 0 || nat == nullptr) return false;
  return nat->testAddresses.ip1 == ip || nat->testAddresses.ip2 == ip;
}

// The decision rests on the address and, for NAT replies, on the type; the port appears only in
// the log.
bool CIpTelephonyStateHdlr::acceptServerSource(uint16_t type, uint32_t ip, uint16_t port) {
  if (fromDirectoryServer(ip) || fromCallRelay(ip)) return true;
  if (isNatReply(type) && fromNatTestAddress(ip)) return true;
  logLink_.printf(
      "CIpTelephonyStateHdlr: server message from an unknown source dropped "
      "(type=%d,ip=%s,port=%d)\n",
      type, ipText(ip), port);
  return false;
}

// ---- the peer path ----

int CIpTelephonyStateHdlr::onPeerMessage(const uint8_t* data, int length, uint32_t ip,
                                         uint16_t port, uint16_t localPort) {
  // Comes before the checks, so that an unusable datagram updates the elapsed time as well.
  updateElapsed();
  if (length < 1 || data == nullptr) return -1;
  CIpRvcpMessage message;
  if (!message.load(data, static_cast<size_t>(length))) {
    logLink_.printf("CIpTelephonyStateHdlr: Peer message which isn't one (%lx, %d, %d)\n",
                    static_cast<unsigned long>(ip), port, length);
    return -1;
  }
  // Tested before routing, because findState may create, select or rekey a state for these types.
  if (isServerCallType(message.type()) && !acceptServerSource(message.type(), ip, port)) return -1;
  return routePeerMessage(message, data, length, ip, port, localPort);
}

// Handles one message in a fixed order: find the state, keep a copy of the bytes, let the state
// process them, then update its key. The server path uses it too, with address and ports 0.
int CIpTelephonyStateHdlr::routePeerMessage(CIpRvcpMessage& message, const uint8_t* data,
                                            int length, uint32_t ip, uint16_t port,
                                            uint16_t localPort) {
  const ReceivedHeader m = readHeader(message);
  AddressBlock block = AddressBlock::of(ip);
  if (findState(message, block, port) == -1) {
    logLink_.printf(
        "CIpTelephonyStateHdlr: error parKey - unknown "
        "msg:(type=%d,ssrc=%x,ip=%s,port=%d,rcv_port=%d,reqid=%x,state=%d)\n",
        m.type, m.ssrc, ipText(ip), port, localPort, m.request, mode);
    dumpKey(currentKey);
    return -1;
  }
  CIpTelephonyState* state = currentState();
  if (state == nullptr) return -1;
  // Kept so that a change made by the processing can be seen below.
  const uint32_t before = state->state;
  // The kept copy is cut to the buffer's size and gets no terminator, so receiveLength must be
  // used with it. The processing still receives all the bytes.
  const uint32_t copy = static_cast<uint32_t>(length) < CIpTelephonyState::kBufferSize
                            ? static_cast<uint32_t>(length)
                            : CIpTelephonyState::kBufferSize;
  std::memcpy(state->received.receiveBuffer, data, copy);
  state->received.receiveLength = copy;

  // A counter and not a flag, so that a nested call on its way out does not lift the block on
  // purging for the outer one.
  ++processingDatagram_;
  const int result = dispatchPeer(*state, m, data, length, ip, port, localPort);
  --processingDatagram_;

  // The key is updated when the processing changed the state, and in the two relay states after
  // each message, even if the state is the same as before.
  if (state->state != before || state->state == CC_RELAY_CSD || state->state == CC_RELAY_RSD) {
    updateKey(message, block, port);
    logLink_.printf(
        "CIpTelephonyStateHdlr:updated Key: sz=%d,ip=%x (cc-ip=%x), port=%d (cc-prt=%d)\n",
        static_cast<int>(states.size()), block.ip(), state->peer.publicIp, port,
        state->peer.publicPort);
    dumpKey(currentKey);
  }
  computeWait();
  return result;
}

// Sorts messages by type and leaves the work to the state; a type outside these groups gives -1
// and does not reach it.
int CIpTelephonyStateHdlr::dispatchPeer(CIpTelephonyState& state, const ReceivedHeader& m,
                                        const uint8_t* data, int length, uint32_t ip, uint16_t port,
                                        uint16_t localPort) {
  const uint16_t t = m.type;
  if ((t >= rvcp::kContactRequest && t <= rvcp::kReject) ||
      (t >= rvcp::kMeasureChannel && t <= rvcp::kRs232Bin)) {
    logLink_.printf("CIpTelephonyStateHdlr (type=%d,ssrc=%x,ip=%s,port=%d, state=%d)\n", t, m.ssrc,
                    ipText(ip), port, state.state);
    return state.ProcessMessage(*this, data, length, ip, port, localPort);
  }
  if (t == rvcp::kBye) {
    logLink_.printf("CIpTelephonyStateHdlr (type=%d, ssrc=%x, ip=%lx, port=%d)\n", t, m.ssrc,
                    static_cast<unsigned long>(ip), port);
    // While panicArmed is set, a bye is logged but does not reach the call state.
    if (panicArmed != 0) return -1;
    return state.ProcessMessage(*this, data, length, ip, port, localPort);
  }
  if (t == rvcp::kDecInfo) {
    logLink_.printf("CIpTelephonyStateHdlr (type=%d,ssrc=%x,ip=%s,port=%d)\n", t, m.ssrc,
                    ipText(ip), port);
    state.SetLogMessage(*this, data, static_cast<uint32_t>(length), rvcp::kDecInfo);
    return state.ProcessMessage(*this, data, length, ip, port, localPort);
  }
  if ((t >= rvcp::kSrvContactRequest && t <= rvcp::kSrvFwdRequestError) ||
      t == rvcp::kBeginCallLogOk || t == rvcp::kWriteCallLogOk) {
    logLink_.printf("CIpTelephonyStateHdlr (type=%d,ssrc=%x,ip=%s,port=%d)\n", t, m.ssrc,
                    ipText(ip), port);
    // onRegisterOk sets this mode after a registration; until it changes, call messages forwarded
    // by the server end here.
    if (mode == kModeServerBlocked) return -1;
    return state.ProcessMessage(*this, data, length, ip, port, localPort);
  }
  return -1;
}

// ---- the server path ----

int CIpTelephonyStateHdlr::onServerMessage(const uint8_t* data, int length, uint32_t ip,
                                           uint16_t port) {
  updateElapsed();
  if (length < 1 || data == nullptr) return -1;
  CIpRvcpMessage message;
  if (!message.load(data, static_cast<size_t>(length))) {
    logLink_.printf("CIpTelephonyStateHdlr: Server message which isn't one (%d)\n", length);
    return -1;
  }
  const uint16_t t = message.type();
  int result = -1;
  // The type is tested first, so a type that has no place here causes no log line about an unknown
  // source.
  if (routedToServerPath(t) && acceptServerSource(t, ip, port))
    result = routeServerMessage(message, data, length);
  computeWait();
  return result;
}

// A type not listed here gives -1 and reaches no client, so a new server message has to be added
// here as well as in routeServerMessage.
bool CIpTelephonyStateHdlr::routedToServerPath(uint16_t t) {
  if (t >= 1000 && t <= 1016) return true;
  if (t == 2000 || t == 2001 || t == rvcp::kSrvContactRequest) return true;
  if (t >= rvcp::kSrvRelayRequest && t <= rvcp::kSrvFwdRequestError) return true;
  if (t == rvcp::kBeginCallLogOk || t == rvcp::kWriteCallLogOk) return true;
  return isNatReply(t) || t == 4001;
}

// Passes a message to the client in charge of its type and returns that client's result. A client
// that does not exist gives -1.
int CIpTelephonyStateHdlr::routeServerMessage(CIpRvcpMessage& message, const uint8_t* data,
                                              int length) {
  const uint16_t t = message.type();
  const uint32_t s = message.ssrc();
  CIpServComm_StatusClient* status = statusClients.empty() ? nullptr : statusClients[0];
  CIpServComm_GroupClient* group = groupClients.empty() ? nullptr : groupClients[0];
  CIpServComm_LocationClient* location = locationClients.empty() ? nullptr : locationClients[0];
  // connectIndex can lie beyond the end of the list, which counts as having no connect client.
  CIpServComm_ConnectClient* connect =
      connectIndex < connectClients.size() ? connectClients[connectIndex] : nullptr;
  CIpServComm_NatDetect* nat = natDetectors.empty() ? nullptr : natDetectors[0];

  if (t == 1000) return onUnknownReply(message, length);
  if (t == 1001) return onRegisterOk(message, data, length);
  if (t == 1002 || (t >= 1010 && t <= 1014))
    return status != nullptr ? status->ProcessMessage(this, data, length) : -1;
  if ((t >= 1003 && t <= 1009) || t == 4001) {
    logLink_.printf("CIpTelephonyStateHdlr: processing with group-client (t=%d,ssrc=%x)\n", t, s);
    return group != nullptr ? group->ProcessMessage(this, data, length) : -1;
  }
  if (t == 1015 || t == 1016) {
    logLink_.printf("CIpTelephonyStateHdlr::processing with location-client (t=%d,ssrc=%x)\n", t,
                    s);
    return location != nullptr ? location->ProcessMessage(this, data, length) : -1;
  }
  if (t == 2000 || t == 2001) {
    // New connections through the server are refused too while server calls are blocked.
    if (mode == kModeServerBlocked) return -1;
    logLink_.printf("CIpTelephonyStateHdlr: processing with connect-client  (t=%d,ssrc=%x)\n", t,
                    s);
    return connect != nullptr ? connect->ProcessMessage(this, data, length) : -1;
  }
  if (isNatReply(t)) return nat != nullptr ? nat->ProcessMessage(this, data, length) : -1;
  // 2002, 2009 to 2015, 2018, 2019: call messages through the server, to the call states
  // with no address of their own.
  if (mode == kModeServerBlocked) return -1;
  logLink_.printf("CIpTelephonyStateHdlr: processing with client-client (t=%d,ssrc=%x)\n", t, s);
  return routePeerMessage(message, data, length, 0, 0, 0);
}

int CIpTelephonyStateHdlr::onUnknownReply(CIpRvcpMessage& message, int length) {
  logLink_.printf("CIpTelephonyStateHdlr::Unknown(%d, len=%d): \n", message.type(), length);
  char text[kReplyTextSize] = {};
  uint32_t textLength = 0;
  if (!message.getField(rvcp::kTagMS, text, &textLength, sizeof text - 1)) return -1;
  // The reported length is limited to 511, so the NUL lands inside the buffer even if the field
  // was longer.
  text[textLength < sizeof text - 1 ? textLength : sizeof text - 1] = '\0';
  // The phrase may stand anywhere in the text and in upper or lower case. A reply without it
  // changes nothing.
  if (strcasestr(text, kRegistrationRequired) == nullptr) return -1;
  logLink_.printf("CIpTelephonyStateHdlr::New register-lost server connection\n");
  ++reRegisterCount;
  CIpServComm_StatusClient* status = statusClients.empty() ? nullptr : statusClients[0];
  if (status == nullptr) return -1;
  status->reset();
  return status->onRegister(this);
}

// Returns 1 whatever the clients answer. Each step is skipped if its client does not exist, and
// the others still run.
int CIpTelephonyStateHdlr::onRegisterOk(CIpRvcpMessage& message, const uint8_t* data, int length) {
  CIpServComm_StatusClient* status = statusClients.empty() ? nullptr : statusClients[0];
  logLink_.printf(
      "CIpTelephonyStateHdlr: REGISTER - processing with status-client (t=%d,ssrc=%x)\n",
      message.type(), message.ssrc());
  // Has to come before the test of registered below, which must see the outcome of this message.
  if (status != nullptr) status->ProcessMessage(this, data, length);
  if (CIpServComm_NatDetect* nat = natDetectors.empty() ? nullptr : natDetectors[0]) {
    nat->stopToIdle();
    // A start that fails is not given up: natStartPending records that it is still to be done.
    if (nat->start(this) == -1) natStartPending = 1;
  }
  // The location client gets the public address of the first own identity, or 0 when there is
  // none.
  if (CIpServComm_LocationClient* location = locationClients.empty() ? nullptr : locationClients[0])
    location->onLocation(
        this, directory.identityList.empty() ? 0 : directory.identityList.front().publicIp);
  if (status != nullptr && status->registered != 0) {
    // From now on dispatchPeer and routeServerMessage refuse call messages that come through the
    // server; blockStart keeps the moment this began.
    mode = kModeServerBlocked;
    blockStart = secondsSinceStart();
    logLink_.printf("CIpTelephonyStateHdlr: REGISTER - blocking server calls (t=%ld,ssrc=%x)\n",
                    static_cast<long>(blockStart), message.ssrc());
  }
  return 1;
}

// ---- own identities of the current call ----

void CIpTelephonyStateHdlr::setSelf(const std::vector<CIpClientData>& identities) {
  if (CIpTelephonyState* state = currentState()) state->setSelf(identities);
}

// Takes the identity out of the current call's list and passes it to the status client as well,
// even if there is no call or the call did not have it.
void CIpTelephonyStateHdlr::removeSelf(const CIpClientData& record) {
  logLink_.printf("CIpTelephonyState: remSelf(ip=%x,port=%d,lip=%x,lport=%d)\n", record.publicIp,
                  record.publicPort, record.localIp, record.localPort);
  if (CIpTelephonyState* state = currentState()) {
    auto& own = state->ownIdentities;
    for (auto it = own.begin(); it != own.end(); ++it) {
      // Public address, public port and the whole name field must agree, including the bytes
      // behind the name's NUL. The local address and port are not compared.
      if (it->publicIp == record.publicIp && it->publicPort == record.publicPort &&
          std::memcmp(it->name, record.name, sizeof record.name) == 0) {
        own.erase(it);
        // erase() makes the iterator invalid, so the loop must end here. Only the first match
        // goes.
        break;
      }
    }
  }
  if (CIpServComm_StatusClient* status = statusClients.empty() ? nullptr : statusClients[0])
    status->removeIdentity(record);
}

// Does not look for duplicates; an identity added twice has to be removed twice. Without a current
// call nothing is kept.
void CIpTelephonyStateHdlr::addSelf(const CIpClientData& record) {
  if (CIpTelephonyState* state = currentState()) state->ownIdentities.push_back(record);
}

void CIpTelephonyStateHdlr::setCallInfo(const uint32_t values[kCallInfoCount]) {
  // The size is taken from the member, because an array parameter is really a pointer. The caller
  // must supply kCallInfoCount values.
  std::memcpy(callInfo, values, sizeof callInfo);
  // The values are kept even without a call, but they are sent to the other side only when a
  // current state exists.
  if (CIpTelephonyState* state = currentState()) state->sendOurDecInfo(*this);
}
