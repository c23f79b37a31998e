/*
 * Asks the directory server for a peer's addresses and chooses how to reach that peer. A request
 * sets a starting state and calls onContactInfo, which sends the query and moves to a waiting
 * state. ProcessMessage stores the contact from the reply and calls onContactInfo again, which now
 * acts on it through the handler. On a timeout the starting state is put back, so the same step
 * sends the query again. These steps share state, wait, repeat, the requested name and group, and
 * the front of contactRecords, so state has to be set before onContactInfo runs.
 */
#include "app/telephony/directory/CIpServComm_ConnectClient.h"

#include <cstring>

#include "app/common/tracelog/TelephonyLoggerClient.h"
#include "app/telephony/base/CIpRvcpMessage.h"
#include "app/telephony/base/IpText.h"
#include "app/telephony/directory/CIpServComm_NatDetect.h"
#include "app/telephony/directory/DirectoryHost.h"

namespace {

// Reported to the handler when a request starts, before the query goes out.
constexpr uint32_t kStatusInfo = 1;
// Reported when the server answers a query with an error reply, whatever code it carries.
constexpr uint32_t kStatusUnknownPeer = 12;
constexpr int kNotifyContactData = 19;
// The longest text taken from a reply's GN or DN field.
constexpr uint32_t kMaxReplyText = 256;

bool given(const char* text) { return text != nullptr && text[0] != '\0'; }

// Both symmetric kinds are treated alike when a way to connect is chosen.
bool symmetric(uint32_t natType) {
  return natType == CIpServComm_NatDetect::NAT_TYPE_SYMMETRIC1 ||
         natType == CIpServComm_NatDetect::NAT_TYPE_SYMMETRIC2;
}

// A text field of a reply cut into a 32-byte record field; the length of the text as
// received (up to its NUL), or -1 when the field is missing.
int takeName(CIpRvcpMessage& message, uint16_t tag, char* field) {
  // Zeroed and one byte longer than the text may be, so it always ends in a NUL.
  char text[kMaxReplyText + 1] = {};
  uint32_t length = 0;
  if (!message.getField(tag, text, &length, kMaxReplyText)) return -1;
  copyField(field, CIpClientData::kNameSize, text);
  // Measured on the text before it was cut: a name of 40 characters returns 40 although the field
  // holds no more than 32, which lets the caller notice the cut.
  return static_cast<int>(strnlen(text, kMaxReplyText));
}

}  // namespace

CIpServComm_ConnectClient::CIpServComm_ConnectClient(DirectoryHost* handler, uint32_t ssrc)
    : CIpServComm_Client(handler, ssrc) {}

void CIpServComm_ConnectClient::takeRequest(const char* name, const char* group) {
  // The held texts may be handed in again: copy through a buffer.
  char n[kNameSize];
  char g[kNameSize];
  copyField(n, kNameSize, name);
  copyField(g, kNameSize, group);
  std::memcpy(requestedName, n, kNameSize);
  std::memcpy(requestedGroup, g, kNameSize);
}

void CIpServComm_ConnectClient::logRequest(const char* operation) {
  processLogLink().printf("CIpServComm_ConnectClient(%x)::%s: name=%.32s, group=%.32s", logId(),
                          operation, requestedName, requestedGroup);
}

// Ends the pending request and its timeout. The requested name and group and the held contacts
// stay, so a later request without names can use them again.
void CIpServComm_ConnectClient::toIdle() {
  state = IDLE;
  wait = kNoWait;
  repeat = 0;
}

// Starts a request only from IDLE; otherwise it returns -1 and leaves the running one alone. The 0
// says that the request was started, not that the query was sent or answered.
int CIpServComm_ConnectClient::connectRequest(DirectoryHost* handler, const char* name,
                                              const char* group) {
  if (state != IDLE) return -1;
  state = CONNECTION_REQUEST_STATE;
  wait = connectWait();
  // Both texts are needed to replace the held pair. If either is missing, the request goes out for
  // the name and group of the previous one.
  if (given(name) && given(group)) takeRequest(name, group);
  logRequest("connectRequest");
  handler->connectionStatus(kStatusInfo);
  onContactInfo(handler);
  return 0;
}

// Like connectRequest, but the contact it obtains leads straight to connect_by_server, without a
// choice by NAT type.
int CIpServComm_ConnectClient::onConnectionRequestSrv(DirectoryHost* handler, const char* name,
                                                      const char* group) {
  processLogLink().printf("onConnectionRequestSrv: state=%x", state);
  // A second call while the request still waits for a usable name cancels it.
  if (state == CONNECTION_REQUEST_SRV_STATE) {
    toIdle();
    return 0;
  }
  if (state != IDLE) return -1;
  state = CONNECTION_REQUEST_SRV_STATE;
  wait = connectWait();
  if (given(name) && given(group)) {
    takeRequest(name, group);
  } else if (strnlen(requestedName, kNameSize) <= 1) {
    return 0;
  }
  logRequest("onConnectionRequestSrv");
  handler->connectionStatus(kStatusInfo);
  onContactInfo(handler);
  return 0;
}

// Starts from any state and so replaces a request in progress. The contact is only reported to the
// handler when it arrives; no connection is chosen. The wait is set by onContactInfo as it sends
// the query.
int CIpServComm_ConnectClient::expectContactInfo(DirectoryHost* handler, const char* name,
                                                 const char* group) {
  state = CONTACT_INFO_EXPECT_STATE;
  takeRequest(name, group);
  logRequest("expectContactInfo");
  handler->connectionStatus(kStatusInfo);
  onContactInfo(handler);
  return -1;
}

int CIpServComm_ConnectClient::onSuspend() {
  if (state == SUSPENDED_STATE) return 0;
  processLogLink().printf("CIpServComm_ConnectClient::onSuspend: Suspend (state=%d) ", state);
  --priorContactCount;
  // While suspended, connectRequest and onConnectionRequestSrv refuse to start because the state
  // isn't IDLE, and onContactInfo does nothing for an arriving contact.
  state = SUSPENDED_STATE;
  wait = kNoWait;
  repeat = 0;
  return 0;
}

int CIpServComm_ConnectClient::onResume() {
  if (state != SUSPENDED_STATE) return 0;
  processLogLink().printf("onResume: Resume ... ");
  priorContactCount = 0;
  // Resuming leads to IDLE and not to the state before the suspension, so an interrupted request
  // has to be started again.
  toIdle();
  return 0;
}

// Forgets the requested name and group and all held contacts, which toIdle keeps. A later request
// must then bring its own names.
void CIpServComm_ConnectClient::reset() {
  processLogLink().printf("CIpServComm_ConnectClient(%x)::Resetting state=%x", logId(), state);
  state = IDLE;
  std::memset(requestedName, 0, sizeof requestedName);
  std::memset(requestedGroup, 0, sizeof requestedGroup);
  contactRecords.clear();
}

// Reads the name and group from the held fields, so a repeat after a timeout asks for the same
// peer. onContactInfo ignores the result: a query that couldn't be sent is covered by the same
// timeout as one that got no answer.
int CIpServComm_ConnectClient::GetConnectInfo(DirectoryHost* handler) {
  CIpRvcpMessage message;
  message.init(rvcp::kDirGetConnectInfo, directory.directorySsrc, true);
  addText(message, rvcp::kTagGN, requestedGroup, kNameSize);
  addText(message, rvcp::kTagDN, requestedName, kNameSize);
  processLogLink().printf("CIpServComm_ConnectClient::GetConnectInfo: (%x,%.32s,%.32s) ",
                          directory.directorySsrc, requestedName, requestedGroup);
  return sendToServer(handler, message);
}

// Returns 1 for a reply that was dealt with and -1 for one that couldn't be read. After a -1 the
// state is unchanged, so the request stays pending and its timeout sends the query again.
int CIpServComm_ConnectClient::ProcessMessage(DirectoryHost* handler, const uint8_t* data,
                                              int length) {
  CIpRvcpMessage message;
  if (!loadReply(message, data, length)) return -1;
  processLogLink().printf("--- Server Message, Connect (%d) ---", length);
  checkSsrc(message);
  maxRepeats = kDefaultMaxRepeats;
  switch (message.type()) {
    case rvcp::kDirContactInfo:
      processLogLink().printf("CONTACT_INFO");
      return readContactInfo(handler, message);
    case rvcp::kDirContactInfoError: {
      // The reply counts only if it has both a code and a message, though neither value is used
      // further.
      processLogLink().printf("CONTACT_INFO_ERROR");
      uint16_t code = 0;
      if (!message.getU16(rvcp::kTagRC, &code))
        return reportError("Server message corrupted: no code");
      if (!message.hasField(rvcp::kTagMS))
        return reportError("Server message corrupted: no message");
      // Idle before the handler is told, so that a new connectRequest made from within the
      // callback is accepted.
      toIdle();
      handler->connectionStatus(kStatusUnknownPeer);
      return 1;
    }
    default:
      logUnknown("CIpServComm_ConnectClient", message);
      // A reply of another type also ends the pending request instead of leaving it to its
      // timeout.
      toIdle();
      return 1;
  }
}

// Every field is required, and the first missing one ends the method before anything is stored or
// the state moves. An empty group is accepted, while an empty name passes this check but is never
// saved.
int CIpServComm_ConnectClient::readContactInfo(DirectoryHost* handler, CIpRvcpMessage& message) {
  CIpClientData contact;
  if (!message.getUlong(rvcp::kTagIP, &contact.publicIp))
    return reportError("Server message corrupted, no IP");
  if (!message.getU16(rvcp::kTagPT, &contact.publicPort))
    return reportError("Server message corrupted, no Port");
  if (!message.getUlong(rvcp::kTagI2, &contact.localIp))
    return reportError("Server message corrupted, no internal IP");
  if (!message.getU16(rvcp::kTagP2, &contact.localPort))
    return reportError("Server message corrupted, no internal Port");
  if (!message.getU8(rvcp::kTagST, &contact.status))
    return reportError("Server message corrupted, no status");
  if (!message.getUlong(rvcp::kTagNT, &contact.natType))
    return reportError("Server message corrupted, no nattype");
  if (takeName(message, rvcp::kTagGN, contact.group) < 0)
    return reportError("Server message corrupted, no grp-name");
  const int nameLength = takeName(message, rvcp::kTagDN, contact.name);
  if (nameLength < 0) return reportError("Server message corrupted, no name");
  // The reply has no field for the SSRC; it is taken from the message header.
  contact.ssrc = message.ssrc();

  // Counted before saveContact, so it is the number of contacts held before this reply.
  priorContactCount = static_cast<int32_t>(contactRecords.size());
  // Only the peer asked for: the same name, whole (a longer name was cut to the field
  // and is another peer's).
  if (nameLength > 0 && nameLength < kNameSize &&
      std::strncmp(contact.name, requestedName, kNameSize) == 0) {
    // The names already agree up to the NUL; the copy makes the bytes behind it agree as well.
    std::memcpy(contact.name, requestedName, kNameSize);
    saveContact(contact);
  }
  logContact("received", contact);
  if (!contactRecords.empty()) logContact("held", contactRecords.front());
  onContactInfo(handler);
  return 1;
}

void CIpServComm_ConnectClient::logContact(const char* what, const CIpClientData& contact) {
  processLogLink().printf(
      "CIpServComm_ConnectClient(%x)::Contact info: %s=%.32s, %.32s, ip = %s, "
      "prt = %d",
      logId(), what, contact.name, contact.group, ipText(contact.publicIp), contact.publicPort);
  processLogLink().printf(
      "CIpServComm_ConnectClient(%x)::Contact info: local-ip = %s, local-port = %d, NAT=%d",
      logId(), ipText(contact.localIp), contact.localPort, contact.natType);
}

// Runs in two stages. The first switch handles the starting states, which need no contact: it
// moves to the matching waiting state and sends the query. The waiting states go on to the second
// switch, which uses the front contact. States outside both, such as the suspended one, give -1.
int CIpServComm_ConnectClient::onContactInfo(DirectoryHost* handler) {
  switch (state) {
    case IDLE: processLogLink().printf("onContactInfo: IDLE ... "); return 0;
    case CONTACT_INFO_EXPECT_STATE:
      // The waiting state is set before the query is sent, so a reply finds the state that knows
      // what to do with it.
      state = CONTACT_INFO_WAIT_STATE;
      wait = connectWait();
      GetConnectInfo(handler);
      return 0;
    case CONNECTION_REQUEST_STATE:
      processLogLink().printf(
          "onContactInfo: CONNECTION_REQUEST_STATE: get contact info (repeat=%d)", repeat);
      state = CONNECTION_REQUEST_FIRST_ATTEMPT_STATE;
      wait = connectWait();
      GetConnectInfo(handler);
      return 0;
    case CONNECTION_REQUEST_SRV_STATE:
      state = CON_WAIT_CON_DATA_SRV_STATE;
      wait = connectWait();
      GetConnectInfo(handler);
      return 0;
    case CONTACT_INFO_WAIT_STATE:
    case CONNECTION_REQUEST_FIRST_ATTEMPT_STATE:
    case CON_WAIT_CON_DATA_STATE:
    case CON_WAIT_CON_DATA_SRV_STATE: break;
    default: processLogLink().printf("onContactInfo: Doing nothing (state=%d)", state); return -1;
  }
  // The states that act on the contact: without one (a reply for another name) the
  // request stays pending and its timeout asks again.
  if (contactRecords.empty()) {
    processLogLink().printf("onContactInfo: no contact data yet (state=%x)", state);
    return -1;
  }
  // A copy, because the handler is called below and a reset from there would empty contactRecords.
  const CIpClientData contact = contactRecords.front();
  const CIpClientData& own = ownIdentity();
  switch (state) {
    case CONTACT_INFO_WAIT_STATE:
      processLogLink().printf("onContactInfo: IDLE ... received contact. ");
      toIdle();
      // The local address is preferred when the server gave one, otherwise the public pair is
      // reported. Address and port always come from the same pair.
      if (contact.localIp != 0) {
        handler->receivedContactData(contact.name, contact.group, contact.localIp,
                                     contact.localPort);
      } else {
        handler->receivedContactData(contact.name, contact.group, contact.publicIp,
                                     contact.publicPort);
      }
      reportContactData(handler);
      return 0;
    case CONNECTION_REQUEST_FIRST_ATTEMPT_STATE:
      reportContactData(handler);
      processLogLink().printf("onContactInfo: peer-name=%.32s, peer-ip=%s, our ip=%s", contact.name,
                              ipText(contact.publicIp), ipText(own.publicIp));
      // A local port without a local address, differing from the public port, skips the choice by
      // NAT type. With local port 5000 and public port 6000 the forward request goes out at once;
      // with both 5000 the code goes on to chooseMethod.
      if (contact.localPort != 0 && contact.localIp == 0 &&
          contact.localPort != contact.publicPort) {
        processLogLink().printf(
            "onContactInfo: CONNECTION_REQUEST_FIRST_ATTEMPT_STATE: sending "
            "contact request (repeat=%d)",
            repeat);
        toIdle();
        handler->send_fwd_request(contact);
        return 0;
      }
      state = CON_WAIT_CON_DATA_STATE;
      wait = connectWait();
      // Calls itself once more in the new state, which leads directly to chooseMethod with the
      // same front contact, so no second reply is awaited.
      return onContactInfo(handler);
    case CON_WAIT_CON_DATA_STATE: return chooseMethod(handler, contact);
    default:  // CON_WAIT_CON_DATA_SRV_STATE
      processLogLink().printf("onContactInfo: CON_WAIT_CON_DATA_SRV_STATE");
      processLogLink().printf("onContactInfo: ssrc = %x", directory.directorySsrc);
      // The request is over before the handler starts to connect, so the handler may begin another
      // one from inside the call.
      toIdle();
      handler->connect_by_server(contact.name, contact.group, contact.publicIp, contact.publicPort,
                                 contact.localIp, contact.localPort, directory.directorySsrc);
      return 0;
  }
}

// The tests run from the most direct way to the least, and the first that fits decides. For
// connectIp and connect_by_server the handler's result is passed on; after a forward request the
// result is 0.
int CIpServComm_ConnectClient::chooseMethod(DirectoryHost* handler, const CIpClientData& contact) {
  const uint32_t ownNat = ownIdentity().natType;
  const uint32_t ownIp = ownIdentity().publicIp;
  toIdle();
  // An equal public address means both sides sit behind one NAT, so the local address comes first
  // and the public one second. Both local values must be known for this.
  if (contact.localIp != 0 && contact.localPort != 0 && contact.publicIp == ownIp) {
    processLogLink().printf("onContactInfo: CON_WAIT_CON_DATA_STATE: both behind the same NAT");
    return handler->connectIp(contact.name, contact.group, contact.localIp, contact.localPort,
                              contact.publicIp, contact.publicPort);
  }
  // A full-cone NAT lets any sender in through its mapped port, so the public address can be used
  // directly, whatever the own NAT type is.
  if (contact.natType == CIpServComm_NatDetect::NAT_TYPE_FULL_CONE) {
    processLogLink().printf("onContactInfo: CON_WAIT_CON_DATA_STATE: nat-type=%d (== FULL-CONE)",
                            contact.natType);
    return handler->connectIp(contact.name, contact.group, contact.publicIp, contact.publicPort,
                              contact.localIp, contact.localPort);
  }
  // A symmetric NAT uses a new mapping for each destination, so the port the server saw doesn't
  // help another peer. If the own side is symmetric or port-restricted too, the server has to
  // connect the two.
  if (symmetric(contact.natType) &&
      (symmetric(ownNat) || ownNat == CIpServComm_NatDetect::NAT_TYPE_PORT_RESTRICTED)) {
    if (symmetric(ownNat)) {
      processLogLink().printf("onContactInfo: CON_WAIT_CON_DATA_STATE: nat-type=%d (== SYMMETRIC)",
                              contact.natType);
      processLogLink().printf("onContactInfo: ssrc = %x", directory.directorySsrc);
    } else {
      processLogLink().printf(
          "onContactInfo: CON_WAIT_CON_DATA_STATE: own_nat=%d "
          "(PORT_RESTRICTED), nat-type=%d (SYMMETRIC)",
          ownNat, contact.natType);
    }
    return handler->connect_by_server(contact.name, contact.group, contact.publicIp,
                                      contact.publicPort, contact.localIp, contact.localPort,
                                      directory.directorySsrc);
  }
  // The three branches differ only in their log line; each ends in the forward request below. A
  // symmetric contact with a full-cone NAT on the own side, for instance, takes the first.
  if (symmetric(contact.natType)) {
    processLogLink().printf("onContactInfo: CON_WAIT_CON_DATA_STATE: nat-type=%d (ONE SYMMETRIC)",
                            contact.natType);
  } else if (!symmetric(ownNat) && ownNat != CIpServComm_NatDetect::NAT_TYPE_FULL_CONE) {
    processLogLink().printf(
        "onContactInfo: CON_WAIT_CON_DATA_STATE:  NATs on both sides are not "
        "Full-Cone and not symmetric, (own-nat=%d, nat-type=%d)",
        ownNat, contact.natType);
  } else {
    processLogLink().printf(
        "onContactInfo: CON_WAIT_CON_DATA_STATE: nat-type=%d (one nat is not "
        "symmetric and not full-cone)",
        contact.natType);
  }
  handler->send_fwd_request(contact);
  return 0;
}

void CIpServComm_ConnectClient::reportContactData(DirectoryHost* handler) {
  if (contactRecords.empty()) return;
  const CIpClientData& contact = contactRecords.front();
  // Room for two full names with a NUL each and two 4-byte addresses: 2 * 33 + 8 = 74 bytes.
  uint8_t block[2 * (kNameSize + 1) + 8];
  size_t at = 0;
  // Both texts get a NUL even at full length, so the addresses begin right behind the second one.
  // Name "bob" and group "public" take 4 + 7 bytes, and the whole block is 19 bytes long.
  for (const char* text : {contact.name, contact.group}) {
    const size_t n = strnlen(text, kNameSize);
    std::memcpy(block + at, text, n);
    at += n;
    block[at++] = 0;
  }
  const uint32_t addresses[2] = {contact.publicIp, ownIdentity().publicIp};
  // Copied as bytes because the place behind the texts needn't be aligned for a 32-bit number. The
  // contact's address comes first, then the own one.
  std::memcpy(block + at, addresses, sizeof addresses);
  at += sizeof addresses;
  handler->notify(kNotifyContactData, block, static_cast<int32_t>(at), contact.publicIp,
                  contact.publicPort);
}

void CIpServComm_ConnectClient::onTimedout(DirectoryHost* handler) {
  if (state == IDLE) return;
  // With a maximum of 5, the first five timeouts may send again and the sixth gives up.
  ++repeat;
  if (repeat > maxRepeats) {
    repeat = 0;
    // A suspended client never reports a timeout and stays suspended; only its count starts over.
    if (state == SUSPENDED_STATE) return;
    // Idle before the handler hears of the timeout, so it can start the next request from the
    // callback.
    toIdle();
    maxRepeats = kDefaultMaxRepeats;
    handler->connectClientTimedout();
    return;
  }
  processLogLink().printf("CIpServComm_ConnectClient(%x)::onTimedout(state=%x, repeat=%d, max=%d)",
                          logId(), state, repeat, maxRepeats);
  switch (state) {
    case CONTACT_INFO_WAIT_STATE:
      // Going back to the starting state makes onContactInfo send the query and set a new wait; in
      // the waiting state it would only look for a contact.
      state = CONTACT_INFO_EXPECT_STATE;
      onContactInfo(handler);
      break;
    case SUSPENDED_STATE:
      wait = kNoWait;
      repeat = 0;
      break;
    case CONNECTION_REQUEST_SRV_STATE:
      // Needed because onConnectionRequestSrv takes a call in its own state as a cancellation;
      // from IDLE it starts the request afresh with the held names.
      state = IDLE;
      onConnectionRequestSrv(handler, requestedName, requestedGroup);
      break;
    case CON_WAIT_CON_DATA_SRV_STATE:
      // The name is known by now, so only the query is repeated and onConnectionRequestSrv isn't
      // run again.
      state = CONNECTION_REQUEST_SRV_STATE;
      onContactInfo(handler);
      break;
    case CONNECTION_REQUEST_FIRST_ATTEMPT_STATE:
      state = CONNECTION_REQUEST_STATE;
      onContactInfo(handler);
      break;
    // The remaining states send nothing here; the timeout only adds to repeat.
    default: break;
  }
}
