// The call state record, its two common steps and the parser of received signalling
// datagrams.
#include "app/telephony/calls/CIpTelephonyState.h"

#include <cstring>

#include "app/common/tracelog/TelephonyLoggerClient.h"
#include "app/telephony/base/CIpRvcpMessage.h"
#include "app/telephony/base/IpText.h"
#include "app/telephony/base/RvcpProtocol.h"
#include "app/telephony/calls/CallHost.h"

namespace {

// The two spellings of one state: logName returns the first, timeoutLogName the second.
struct StateNames {
  const char* log;
  const char* timeoutLog;
};

// The state's number is the index, so the rows have to stay in the order of the state constants; a
// new state needs its row at the same position. The lookups fall back to the row of CC_INVALID,
// which therefore has to remain in the table.
constexpr StateNames kStateNames[CIpTelephonyState::kStateCount] = {
    {"Idle", "IDLE"},
    {"AcceptState", "ACCEPT"},
    {"ContactCSD", "CONTACT_CSD"},
    {"ContactRSD", "CONTACT_RSD"},
    {"ExpectUserCSD", "EXPECT_USER_CSD"},
    {"ExpectUserRSD", "EXPECT_USER_RSD"},
    {"PrepCallCSD", "PREP_CALL_CSD"},
    {"PrepCallRSD", "PREP_CALL_RSD"},
    {"PunchCSD", "PUNCH_CSD"},
    {"PunchRSD", "PUNCH_RSD"},
    {"RelayCSD", "RELAY_CSD"},
    {"RelayRSD", "RELAY_RSD"},
    {"WaitRTPCSD", "WAIT_RTP_CSD"},
    {"WaitRTPRSD", "WAIT_RTP_RSD"},
    {"SrvExpectUserCSD", "SRV_EXPECT_USER_CSD"},
    {"SrvExpectUserRSD", "SRV_EXPECT_USER_RSD"},
    {"SrvPrepCallCSD", "SRV_PREP_CALL_CSD"},
    {"SrvPrepCallRSD", "SRV_PREP_CALL_RSD"},
    {"SrvWaitRTPCSD", "SRV_WAIT_RTP_CSD"},
    {"SrvWaitRTPRSD", "SRV_WAIT_RTP_RSD"},
    {"Push", "PUSH"},
    {"FwdRequestCSD", "FWD_REQUEST_CSD"},
    {"FwdRequestRSD", "FWD_REQUEST_RSD"},
    {"Suspended", "SUSPEND"},
    {"AcceptCL", "ACCEPT_CL"},
    {"Accept", "BYE"},
    {"Invalid", "INVALID"},
};

}  // namespace

// The address of serverRecord is kept, so that record has to outlive this object. The identity
// list may be empty: a default record then stands in for the log line, because front() on an empty
// vector is undefined.
CIpTelephonyState::CIpTelephonyState(ServerRecord& serverRecord,
                                     const std::vector<CIpClientData>& identities)
    : ownIdentities(identities), forwardTarget(&serverRecord) {
  const CIpClientData none;
  const CIpClientData& own = ownIdentities.empty() ? none : ownIdentities.front();
  processLogLink().printf("CIpTelephonyState:Construct:(req=%x,ip=%x,port=%d,lip=%x,lport=%d)\n",
                          own.requestId, own.publicIp, own.publicPort, own.localIp, own.localPort);
}

const char* CIpTelephonyState::logName(uint32_t s) {
  // Both lookups map a number at or above kStateCount to CC_INVALID, so an unexpected state value
  // yields a printable name instead of a read past the table.
  return kStateNames[s < kStateCount ? s : CC_INVALID].log;
}

const char* CIpTelephonyState::timeoutLogName(uint32_t s) {
  return kStateNames[s < kStateCount ? s : CC_INVALID].timeoutLog;
}

// The value is stored in the object and in at most one record: the peer's while it is valid,
// otherwise the current client's if that has a public address. With neither, only the object's own
// timeout changes and a log line tells the old and new values.
void CIpTelephonyState::setTimeout(int32_t t) {
  const int32_t old = timeout;
  timeout = t;
  if (peer.valid != 0) {
    peer.timeout = t;
  } else if (currentClient.publicIp != 0) {
    currentClient.timeout = t;
  } else {
    processLogLink().printf("OLD VAL: CIpTelephonyState::setTimeout: t=%d v=%d cct=%d to=%d s=%d\n",
                            t, 0, currentClient.timeout, old, state);
  }
}

void CIpTelephonyState::setIdle() {
  // This has to come before peer.valid is cleared. setTimeout picks its record by that flag, so in
  // the reverse order the peer record would keep its old timeout and the current client's might be
  // overwritten instead.
  setTimeout(kNoTimeout);
  state = CC_IDLE;
  peer.valid = 0;
  processLogLink().printf("CIpTelephonyState::IDLE\n");
}

// ---- the parser ----

namespace {

namespace err {
// These texts are handed to FieldReader, which logs the one belonging to the first field it
// misses. Passing a null pointer in place of a text marks a field as optional, and its absence
// then goes unlogged.
constexpr const char* kSrvTid = "Server message corrupted: no tid";
constexpr const char* kSrvReqId = "Server message corrupted: no request id";
constexpr const char* kSrvIp = "Server message corrupted: no ip";
constexpr const char* kSrvPort = "Server message corrupted: no port";
constexpr const char* kSrvNat = "Server message corrupted: no nattype";
constexpr const char* kSrvSc = "Server message corrupted: no sample count";
constexpr const char* kSrvRp = "Server message corrupted: most recent port";
constexpr const char* kSrvNp = "Server message corrupted: no min port";
constexpr const char* kSrvXp = "Server message corrupted: no max port";
constexpr const char* kSrvUd = "Server message corrupted: no dont know yet";
constexpr const char* kSrvDist = "Server message corrupted: no avg distance";
constexpr const char* kSrvGrp = "Server message corrupted, no grp-name";
constexpr const char* kSrvName = "Server message corrupted, no name";
constexpr const char* kSrvIip = "Server message corrupted, no internal IP";
constexpr const char* kSrvIport = "Server message corrupted, no internal Port";
constexpr const char* kSrvDt = "Server message corrupted: no device type";
constexpr const char* kSrvDv = "Server message corrupted: no device version";
constexpr const char* kSrvCc = "Server message corrupted: no cause code";
constexpr const char* kSrvMs = "Server message corrupted: no message";
constexpr const char* kSrvLf = "Server message corrupted: no log frequency";
constexpr const char* kSrvLf2 = "Server message corrupted: no lxog frequency";
constexpr const char* kSrvFmt = "Server message corrupted: no format";
constexpr const char* kCliDt = "Client message corrupted: no device type";
constexpr const char* kCliDv = "Client message corrupted: no device version";
constexpr const char* kCliVer = "Client message corrupted, no version";
constexpr const char* kCliName = "Client message corrupted, no name";
constexpr const char* kCliGrp = "Client message corrupted, no grp-name";
constexpr const char* kCliFmt = "Client message corrupted: no formatstring";
constexpr const char* kCliTid = "Client message corrupted: no tid";
constexpr const char* kMsgCc = "Message corrupted: no cause code";
constexpr const char* kMsgCt = "Message corrupted: no cause message";
}  // namespace err

// Reads the fields of one datagram; a missing required field logs its error text.
// Texts are cut to their destination (size - 1 characters and a NUL).
class FieldReader {
 public:
  // The reader holds a reference, so the message has to live at least as long as the reader.
  explicit FieldReader(CIpRvcpMessage& message) : message_(message) {}

  // The destination is cleared first, so a missing field leaves an empty string there. The size
  // must be at least 1, since size - 1 is unsigned and would wrap at 0. With a buffer of 8, a
  // reported length of 5 puts the NUL at index 5, and a length of 12 puts it at index 7.
  bool text(uint16_t tag, char* destination, uint32_t size, const char* error) {
    uint32_t length = 0;
    std::memset(destination, 0, size);
    if (!message_.getField(tag, destination, &length, size - 1)) return missing(error);
    destination[length < size - 1 ? length : size - 1] = '\0';
    return true;
  }
  bool u32(uint16_t tag, uint32_t* value, const char* error) {
    // missing() runs only when the getter fails and itself returns false, so the expression logs
    // at most once and its value still tells whether the field was there. The signed and 16-bit
    // readers work the same way.
    return message_.getUlong(tag, value) || missing(error);
  }
  bool i32(uint16_t tag, int32_t* value, const char* error) {
    return message_.getInt(tag, value) || missing(error);
  }
  bool u16(uint16_t tag, uint16_t* value, const char* error) {
    return message_.getU16(tag, value) || missing(error);
  }
  // Reads a u16 field only for its presence.
  bool present16(uint16_t tag, const char* error) {
    uint16_t unused = 0;
    return u16(tag, &unused, error);
  }

 private:
  // It returns false in every case so that the readers can end their expression with it; only a
  // non-null text is logged.
  static bool missing(const char* error) {
    if (error != nullptr) processLogLink().printf("Error: %s\n", error);
    return false;
  }
  CIpRvcpMessage& message_;
};

// The names double as the list of types that are accepted: ProcessMessage drops a datagram for
// which this returns null, before parseAndRun sees it. A new type therefore needs a case here as
// well as in the parser. Each string brings its own line break because the caller prints it bare.
const char* typeName(uint16_t type) {
  switch (type) {
    case rvcp::kContactRequest: return "CONTACT_REQUEST\n";
    case rvcp::kContactAccept: return "CONTACT_ACCEPT\n";
    case rvcp::kQuery: return "QUERY\n";
    case rvcp::kReady: return "READY\n";
    case rvcp::kCall: return "CALL\n";
    case rvcp::kAlerting: return "ALERTING\n";
    case rvcp::kAccept: return "ACCEPT\n";
    case rvcp::kReject: return "REJECT\n";
    case rvcp::kBye: return "BYE\n";
    case rvcp::kDecInfo: return "DEC_INFO\n";
    case rvcp::kMeasureChannel: return "MEASURE_CHANNEL\n";
    case rvcp::kRoundTrip: return "ROUND_TRIP\n";
    case rvcp::kRoundTripReflect: return "ROUND_TRIP_REFLECT\n";
    case rvcp::kConnectStartInfo: return "CONNECT_START_INFO\n";
    case rvcp::kRs232Data: return "RS232_DATA\n";
    case rvcp::kRs232Bin: return "RS232_BIN\n";
    case rvcp::kSrvContactRequest: return "SRV_CONTACT_REQUEST: \n";
    case rvcp::kSrvQuery: return "SRV_QUERY: \n";
    case rvcp::kSrvReady: return "SRV_READY: \n";
    case rvcp::kSrvCall: return "SRV_CALL: \n";
    case rvcp::kSrvAlerting: return "SRV_ALERTING: \n";
    case rvcp::kSrvAccept: return "SRV_ACCEPT: \n";
    case rvcp::kSrvReject: return "SRV_REJECT: \n";
    case rvcp::kSrvRelayRequest: return "SRV_RELAY_REQUEST: \n";
    case rvcp::kSrvRelayRequestOk: return "SRV_RELAY_REQUEST_OK: \n";
    case rvcp::kSrvRelayRequestErr: return "SRV_RELAY_REQUEST_ERR: \n";
    case rvcp::kSrvRelayCancel: return "SRV_RELAY_CANCEL: \n";
    case rvcp::kSrvRelayCancelOk: return "SRV_RELAY_CANCEL_OK: \n";
    case rvcp::kSrvRelayCancelErr: return "SRV_RELAY_CANCEL_ERR: \n";
    case rvcp::kSrvFwdRequestError: return "SRV_FWDREQUEST_ERROR: \n";
    case rvcp::kBeginCallLogOk: return "RVCP_BEGIN_CALL_LOG_OK\n";
    case rvcp::kWriteCallLogOk: return "RVCP_WRITE_CALL_LOG_OK\n";
    default: return nullptr;
  }
}

// The call states in which a server-forwarded contact request may start or join a call.
bool takesForwardedRequest(uint32_t callState) {
  // Read against the order of kStateNames, these are idle, the PrepCall, Punch and Relay pairs,
  // the three Srv pairs and the FwdRequest pair. Left out are, among others, the accepted states 1
  // and 24 and the direct contact states 2 to 5. The numbers are literal, so inserting a state in
  // the middle of the enumeration requires changing them too.
  switch (callState) {
    case 0:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 21:
    case 22: return true;
    default: return false;
  }
}

// The fields of QUERY, SRV_QUERY and SRV_READY (read for their presence; the capability
// exchange reads the lists itself).
struct QueryFields {
  char deviceType[CIpTelephonyState::kDeviceTypeSize] = {};
  char version[CIpTelephonyState::kVersionSize] = {};
  char sendList[CIpTelephonyState::kListSize] = {};
  char receiveList[CIpTelephonyState::kListSize] = {};
  char group[CIpClientData::kNameSize] = {};
  char name[CIpClientData::kNameSize] = {};
};

// All six fields are required. The chain stops at the first one missing, so a bad datagram logs
// one error and the fields after it keep their empty initial text. The flag only chooses between
// the client and server wording of the error; the tags read are the same.
bool readQueryFields(FieldReader& f, QueryFields& q, bool fromServer) {
  const char* deviceError = fromServer ? err::kSrvDt : err::kCliDt;
  const char* versionError = fromServer ? err::kSrvDv : err::kCliDv;
  return f.text(rvcp::kTagDT, q.deviceType, sizeof q.deviceType, deviceError) &&
         f.text(rvcp::kTagDV, q.version, sizeof q.version, versionError) &&
         f.text(rvcp::kTagSL, q.sendList, sizeof q.sendList, versionError) &&
         f.text(rvcp::kTagRL, q.receiveList, sizeof q.receiveList, versionError) &&
         f.text(rvcp::kTagDG, q.group, sizeof q.group, fromServer ? err::kSrvGrp : err::kCliGrp) &&
         f.text(rvcp::kTagDN, q.name, sizeof q.name, fromServer ? err::kSrvName : err::kCliName);
}

// The fields of SRV_CALL, SRV_ALERTING and SRV_ACCEPT after RQ (and IP/PT for SRV_CALL).
struct ForwardedCall {
  uint32_t natType = 0;
  uint32_t sampleCount = 0;
  uint16_t recentPort = 0;
  uint16_t lowestPort = 0;
  uint16_t highestPort = 0;
  int32_t upCount = 0;
  int32_t downCount = 0;
  char group[CIpClientData::kNameSize] = {};
  char name[CIpClientData::kNameSize] = {};
  uint32_t internalIp = 0;
  uint16_t internalPort = 0;
};

// Every field here is required, including the six read by present16, whose values are dropped: a
// datagram lacking PU, for example, is refused just like one lacking the name. The chain ends at
// the first gap, so the structure may be partly filled when this returns false and must not be
// used then.
bool readForwardedCall(FieldReader& f, ForwardedCall& c) {
  return f.u32(rvcp::kTagNT, &c.natType, err::kSrvNat) &&
         f.u32(rvcp::kTagSC, &c.sampleCount, err::kSrvSc) &&
         f.u16(rvcp::kTagRP, &c.recentPort, err::kSrvRp) &&
         f.u16(rvcp::kTagNP, &c.lowestPort, err::kSrvNp) &&
         f.u16(rvcp::kTagXP, &c.highestPort, err::kSrvXp) &&
         f.i32(rvcp::kTagUC, &c.upCount, err::kSrvUd) && f.present16(rvcp::kTagPU, err::kSrvUd) &&
         f.present16(rvcp::kTagNU, err::kSrvUd) && f.present16(rvcp::kTagXU, err::kSrvUd) &&
         f.i32(rvcp::kTagDC, &c.downCount, err::kSrvUd) &&
         f.present16(rvcp::kTagPD, err::kSrvDist) && f.present16(rvcp::kTagND, err::kSrvDist) &&
         f.present16(rvcp::kTagXD, err::kSrvDist) &&
         f.text(rvcp::kTagDG, c.group, sizeof c.group, err::kSrvGrp) &&
         f.text(rvcp::kTagDN, c.name, sizeof c.name, err::kSrvName) &&
         f.u32(rvcp::kTagI2, &c.internalIp, err::kSrvIip) &&
         f.u16(rvcp::kTagP2, &c.internalPort, err::kSrvIport);
}

// The temporary record of SRV_CALL and SRV_ACCEPT. The internal port P2 is the peer's
// local port; the call's own port is left to the receive-port rule.
CIpClientData forwardedCallRecord(const ForwardedCall& c, uint32_t requestId, uint32_t ssrc) {
  // The public and relay addresses are not part of ForwardedCall; parseSrvCall sets them on the
  // returned record before it matches the record to the call. The sample count is not carried over
  // and serves the log only.
  CIpClientData r;
  r.requestId = requestId;
  r.natType = c.natType;
  r.recentPort = c.recentPort;
  r.lowestPort = c.lowestPort;
  r.highestPort = c.highestPort;
  r.upCount = c.upCount;
  r.downCount = c.downCount;
  copyField(r.group, sizeof r.group, c.group);
  copyField(r.name, sizeof r.name, c.name);
  r.localIp = c.internalIp;
  r.localPort = c.internalPort;
  r.connectionType = CIpClientData::kConnectionViaServer;
  r.ssrc = ssrc;
  return r;
}

}  // namespace

bool CIpTelephonyState::ssrcAccepted() {
  if (received.messageSsrc == peer.ssrc || received.messageSsrc == currentClient.ssrc) return true;
  processLogLink().printf("CIpTelephonyState:SSRC NOT OK (%x != %x != %x)\n", received.messageSsrc,
                          currentClient.ssrc, peer.ssrc);
  return false;
}

// Entry point for one datagram. It records where the datagram came from, parses it, keeps a copy
// for the events, filters by type and then leaves the rest to parseAndRun. The parse functions
// take the source address and SSRC from the received member and not from arguments, so those have
// to be stored before the dispatch. A negative result means the datagram was not taken.
int CIpTelephonyState::ProcessMessage(CallHost& handler, const uint8_t* data, int length,
                                      uint32_t ip, uint16_t port, uint16_t receivePort) {
  received.sourceIp = ip;
  received.sourcePort = port;
  CIpRvcpMessage message;
  // The tests run from left to right: a negative length has to be caught before the cast, which
  // would turn -1 into an enormous size_t.
  if (data == nullptr || length < 1 || !message.load(data, static_cast<size_t>(length))) {
    processLogLink().printf("Fatal error: Parsing failed\n");
    return kNotTaken;
  }
  // The events read further fields from receiveBuffer: it holds this datagram even when
  // the caller has not put it there.
  if (data != received.receiveBuffer) {
    // Only the copy is clipped to kBufferSize; the message above was loaded with the full length.
    // When the caller received straight into receiveBuffer, this block is skipped and
    // receiveLength stays as the caller left it.
    received.receiveLength =
        static_cast<uint32_t>(length) < kBufferSize ? static_cast<uint32_t>(length) : kBufferSize;
    // memmove rather than memcpy because data may point into receiveBuffer at some offset, in
    // which case the two ranges overlap.
    std::memmove(received.receiveBuffer, data, received.receiveLength);
  }
  received.messageSsrc = message.ssrc();
  processLogLink().printf(
      "--- Client Msg --- (ip=%s,port=%d,ssrc=%x,expssrc=%x,rcv-port=%d,state=%d)\n",
      ipText(received.sourceIp), received.sourcePort, received.messageSsrc, currentClient.ssrc,
      ownPort, state);
  const char* name = typeName(message.type());
  if (name == nullptr) {
    processLogLink().printf("ProcessMessage: did NOT take rcv-port %d\n", ownPort);
    return kNotTaken;
  }
  processLogLink().printf("%s", name);
  const int result = parseAndRun(handler, message, receivePort);
  // Leaving here keeps ownPort as it was, so a datagram that was refused cannot move the call to
  // another port.
  if (result < 0) {
    processLogLink().printf("ProcessMessage: did NOT take rcv-port %d\n", ownPort);
    return result;
  }
  // A datagram that came through the server carries no port of the unit: the call keeps
  // its own.
  if (receivePort != 0) ownPort = receivePort;
  processLogLink().printf("ProcessMessage: rcv-port %d\n", ownPort);
  return result;
}

// Sends each type to the function that knows its fields; types with the same layout share one. The
// default branch receives the server's reject, relay and forward-error types, which typeName has
// already let through. Whatever an event returns is passed back unchanged to ProcessMessage.
int CIpTelephonyState::parseAndRun(CallHost& handler, CIpRvcpMessage& message,
                                   uint16_t receivePort) {
  const uint16_t type = message.type();
  switch (type) {
    case rvcp::kContactRequest: return parseContactRequest(handler, message, receivePort);
    case rvcp::kContactAccept: return parseContactAccept(handler, message, receivePort);
    case rvcp::kQuery: return parseQuery(handler, message, receivePort);
    case rvcp::kReady: return parseReady(handler, message, receivePort);
    case rvcp::kCall:
    case rvcp::kAccept: return parseCallOrAccept(handler, message, receivePort);
    case rvcp::kAlerting:
    case rvcp::kReject:
    case rvcp::kBye:
    case rvcp::kDecInfo:
    case rvcp::kMeasureChannel:
    case rvcp::kRoundTrip:
    case rvcp::kRoundTripReflect:
    case rvcp::kConnectStartInfo:
    case rvcp::kRs232Data:
    case rvcp::kRs232Bin: return parseInCall(handler, message, receivePort);
    case rvcp::kSrvContactRequest: return parseSrvContactRequest(handler, message, receivePort);
    case rvcp::kSrvQuery:
    case rvcp::kSrvReady: return parseSrvQueryOrReady(handler, message, receivePort);
    case rvcp::kSrvCall:
    case rvcp::kSrvAlerting:
    case rvcp::kSrvAccept: return parseSrvCall(handler, message);
    case rvcp::kBeginCallLogOk:
    case rvcp::kWriteCallLogOk: {
      // The call-log replies are finished here, without touching the call state. Both outcomes
      // return kNotTaken; the difference is that with an LF field the new frequency is stored and
      // CallLogHandling runs. The frequency has to be stored first, since CallLogHandling gets no
      // argument.
      FieldReader f(message);
      if (!f.u16(rvcp::kTagLF, &callLog.logFrequency,
                 type == rvcp::kBeginCallLogOk ? err::kSrvLf2 : err::kSrvLf))
        return kNotTaken;
      CallLogHandling();
      return kNotTaken;
    }
    default: return parseSrvRelay(handler, message);
  }
}

// Describes the sender of the current datagram for matching it to the call. The address is the one
// the datagram arrived from, not one named in its fields, which is why this suits direct messages
// and not those forwarded by the server.
CIpClientData CIpTelephonyState::senderRecord(uint32_t requestId, uint16_t receivePort) const {
  CIpClientData r = zeroRecord();
  r.connectionType = CIpClientData::kConnectionDirect;
  r.publicIp = received.sourceIp;
  r.publicPort = received.sourcePort;
  r.ssrc = received.messageSsrc;
  r.requestId = requestId;
  r.receivePort = receivePort;
  return r;
}

// Decides whether a direct sender may go on. Without a valid peer, a new call is created in
// CC_CONTACT_RSD; with one, the sender has to match the existing call, and a mismatch is answered
// as busy. On false the answer has already been given, so the caller must return without running
// its event.
bool CIpTelephonyState::takeOrRejectSender(CallHost& handler, uint16_t type, uint32_t requestId,
                                           const char* name, const char* group,
                                           uint16_t receivePort) {
  if (peer.valid == 0) {
    StackCreateState(handler, received.sourceIp, received.sourcePort, receivePort, 0, 0,
                     received.messageSsrc, requestId, name, group, CIpClientData::kConnectionDirect,
                     CC_CONTACT_RSD);
    return true;
  }
  if (StackGetState(handler, senderRecord(requestId, receivePort), type) != CC_INVALID) return true;
  // rejectBusy is given only the handler, so the sender being turned away has to be placed in the
  // current client before the call.
  setCurrentClient(received.sourceIp, received.sourcePort, received.sourcePort,
                   received.messageSsrc, 0, name, group);
  rejectBusy(handler);
  return false;
}

int CIpTelephonyState::parseContactRequest(CallHost& handler, CIpRvcpMessage& message,
                                           uint16_t receivePort) {
  FieldReader f(message);
  uint32_t rq = 0;
  char group[CIpClientData::kNameSize];
  char name[CIpClientData::kNameSize];
  if (!f.u32(rvcp::kTagRQ, &rq, err::kSrvReqId) ||
      !f.text(rvcp::kTagGN, group, sizeof group, err::kCliGrp) ||
      !f.text(rvcp::kTagDN, name, sizeof name, err::kCliName))
    return kNotTaken;
  // Sampled before takeOrRejectSender, which may create the call and so change what peer.valid
  // says. The flag has to tell whether a call was there when the request arrived.
  const bool existing = peer.valid != 0;
  if (!takeOrRejectSender(handler, rvcp::kContactRequest, rq, name, group, receivePort))
    return kNotTaken;
  // The request id goes in only for a new call. A first request with RQ 7 passes 7; a repeated one
  // that matches the existing call passes 0.
  setCurrentClient(received.sourceIp, received.sourcePort, received.sourcePort,
                   received.messageSsrc, existing ? 0 : rq, name, group);
  return onContactRequest(handler);
}

int CIpTelephonyState::parseContactAccept(CallHost& handler, CIpRvcpMessage& message,
                                          uint16_t receivePort) {
  FieldReader f(message);
  uint32_t rq = 0;
  if (!f.u32(rvcp::kTagRQ, &rq, err::kSrvReqId)) return kNotTaken;
  // The lookup comes first because it works on the call's records; peer is read only afterwards,
  // so the name and group below are those that hold once the lookup is done. The message itself
  // carries neither.
  StackGetState(handler, received.sourceIp, received.sourcePort, receivePort, received.messageSsrc,
                rq, rvcp::kContactAccept);
  const bool valid = peer.valid != 0;
  // A copy, so that the name and group pointers passed on stay intact whatever setCurrentClient
  // writes to the members.
  const CIpClientData known = peer;
  setCurrentClient(received.sourceIp, received.sourcePort, received.sourcePort,
                   received.messageSsrc, rq, valid ? known.name : nullptr,
                   valid ? known.group : nullptr);
  return onContactAccept(handler);
}

int CIpTelephonyState::parseQuery(CallHost& handler, CIpRvcpMessage& message,
                                  uint16_t receivePort) {
  FieldReader f(message);
  QueryFields q;
  if (!readQueryFields(f, q, false)) return kNotTaken;
  const char* group = q.group;
  const char* name = q.name;
  char profile[kDeviceTypeSize];
  // The profile is optional, hence the null error text, and it is only logged. A QUERY without it
  // is handled in the same way.
  if (f.text(rvcp::kTagPF, profile, sizeof profile, nullptr))
    processLogLink().printf("CIpTelephonyState::QUERY Profile (p=%s)\n", profile);
  processLogLink().printf("CIpTelephonyState::QUERY (name=%s,grp=%s,ssrc=%x,ip=%s,clients=%d)\n",
                          name, group, received.messageSsrc, ipText(received.sourceIp),
                          static_cast<int>(ownIdentities.size()));
  // QUERY has no request id among the fields read here, so 0 is used for both the lookup and the
  // current client.
  if (!takeOrRejectSender(handler, rvcp::kQuery, 0, name, group, receivePort)) return kNotTaken;
  setCurrentClient(received.sourceIp, received.sourcePort, received.sourcePort,
                   received.messageSsrc, 0, name, group);
  return onQuery(handler);
}

int CIpTelephonyState::parseReady(CallHost& handler, CIpRvcpMessage& message,
                                  uint16_t receivePort) {
  FieldReader f(message);
  char sendList[kListSize];
  char name[CIpClientData::kNameSize];
  char group[CIpClientData::kNameSize];
  char version[kVersionSize];
  if (!f.text(rvcp::kTagSL, sendList, sizeof sendList, err::kCliFmt) ||
      !f.text(rvcp::kTagDN, name, sizeof name, err::kCliName) ||
      !f.text(rvcp::kTagDG, group, sizeof group, err::kCliGrp) ||
      !f.text(rvcp::kTagDV, version, sizeof version, err::kCliVer))
    return kNotTaken;
  // Checked before StackGetState and setCurrentClient, so that a READY with an unknown SSRC leaves
  // the call and its current client untouched.
  if (!ssrcAccepted()) return kNotTaken;
  StackGetState(handler, received.sourceIp, received.sourcePort, receivePort, received.messageSsrc,
                0, name, group, CIpClientData::kConnectionDirect, rvcp::kReady);
  setCurrentClient(received.sourceIp, received.sourcePort, received.sourcePort,
                   received.messageSsrc, 0, name, group);
  return onReady(handler);
}

// CALL and ACCEPT both carry a request id and a format string, so they share the reading, the SSRC
// check, the codec step and the lookup. After that ACCEPT goes straight to its event, while CALL
// first renews the current client with the sender's address and request id.
int CIpTelephonyState::parseCallOrAccept(CallHost& handler, CIpRvcpMessage& message,
                                         uint16_t receivePort) {
  const bool call = message.type() == rvcp::kCall;
  FieldReader f(message);
  uint32_t rq = 0;
  char format[kListSize];
  if (!f.u32(rvcp::kTagRQ, &rq, call ? err::kCliTid : err::kSrvTid) ||
      !f.text(rvcp::kTagSF, format, sizeof format, call ? err::kCliFmt : err::kSrvFmt))
    return kNotTaken;
  const uint32_t formatLength = static_cast<uint32_t>(std::strlen(format));
  if (call) processLogLink().printf("fmt=%s, l=%d\n", format, static_cast<int>(formatLength));
  // The peer's codec reaches the host only from a datagram of the call.
  if (!ssrcAccepted()) return kNotTaken;
  readCodecFromMessage(handler, format, formatLength, received.sourceIp, received.sourcePort);
  StackGetState(handler, senderRecord(rq, receivePort), message.type());
  if (!call) return onAccept(handler);
  char name[CIpClientData::kNameSize];
  char group[CIpClientData::kNameSize];
  // CALL brings no name or group, so the known ones are kept. They are copied out first because
  // setCurrentClient would otherwise be given pointers into the very record it fills.
  copyField(name, sizeof name, currentClient.name);
  copyField(group, sizeof group, currentClient.group);
  setCurrentClient(received.sourceIp, received.sourcePort, received.sourcePort,
                   received.messageSsrc, rq, name, group);
  return onCall(handler);
}

// Handles the messages exchanged directly within a call. REJECT has fields of its own and returns
// early. The others go through the lookup, unless they are measurements, then the SSRC check, and
// finally the event for their type, some of which are limited to certain states.
int CIpTelephonyState::parseInCall(CallHost& handler, CIpRvcpMessage& message,
                                   uint16_t receivePort) {
  const uint16_t type = message.type();
  FieldReader f(message);
  uint32_t rq = 0;
  if (type == rvcp::kAlerting && !f.u32(rvcp::kTagRQ, &rq, err::kSrvReqId)) return kNotTaken;
  if (type == rvcp::kReject) {
    uint32_t cause = 0;
    char text[kListSize];
    if (!f.u32(rvcp::kTagRQ, &rq, err::kSrvTid) || !f.u32(rvcp::kTagCC, &cause, err::kMsgCc) ||
        !f.text(rvcp::kTagCT, text, sizeof text, err::kMsgCt))
      return kNotTaken;
    StackGetState(handler, received.sourceIp, received.sourcePort, receivePort,
                  received.messageSsrc, rq, type);
    return onReject(handler, cause, text);
  }
  // The range test relies on the measurement constants lying next to each other, from
  // kMeasureChannel through kRoundTrip to kRoundTripReflect. These types skip the state lookup and
  // need only a matching SSRC. A new constant inside the range would be treated as a measurement
  // too.
  const bool measurement = type >= rvcp::kMeasureChannel && type <= rvcp::kRoundTripReflect;
  if (!measurement) {
    // For these types the request id is optional, so it is read directly from the message and its
    // absence is not logged. ALERTING has already read it above as a required field.
    if (type != rvcp::kAlerting) message.getUlong(rvcp::kTagRQ, &rq);
    StackGetState(handler, received.sourceIp, received.sourcePort, receivePort,
                  received.messageSsrc, rq, type);
  }
  if (!ssrcAccepted()) {
    if (type == rvcp::kDecInfo) processLogLink().printf("DEC_INFO: ssrc not valid\n");
    if (type == rvcp::kConnectStartInfo)
      processLogLink().printf("CONNECT_START_INFO: ssrc not valid\n");
    return kNotTaken;
  }
  // Computed after the lookup, which can act on the call state, so the tests below see the state
  // that the event will run in.
  const bool connected = state == CC_ACCEPT || state == CC_ACCEPT_CL;
  switch (type) {
    case rvcp::kAlerting: return onAlerting(handler);
    case rvcp::kBye: return onBye(handler);
    case rvcp::kDecInfo:
      // DEC_INFO is also taken in the two relay states, whereas CONNECT_START_INFO below requires
      // an accepted call.
      if (!connected && state != CC_RELAY_CSD && state != CC_RELAY_RSD) return kNotTaken;
      return onDecInfo(handler);
    case rvcp::kMeasureChannel: return onMeasureChannel(handler);
    case rvcp::kRoundTrip: return onRoundTrip(handler);
    case rvcp::kRoundTripReflect: return onRoundTripReflect(handler);
    case rvcp::kConnectStartInfo:
      if (!connected) return kNotTaken;
      return remoteConnectStartInfo(handler);
    // Only RS232_DATA and RS232_BIN get this far; the type is passed along so that the event can
    // tell them apart.
    default: return onRemoteRS232Data(handler, type);
  }
}

// The server forwards this request for another client, so that client's address comes from the IP
// and PT fields and not from the datagram's source. The address serves the lookup and the log; the
// current client gets zeros and is marked as reached through the server. The NAT type is required
// but its value is not used.
int CIpTelephonyState::parseSrvContactRequest(CallHost& handler, CIpRvcpMessage& message,
                                              uint16_t receivePort) {
  FieldReader f(message);
  CIpClientData r;
  uint32_t natType = 0;
  if (!f.u32(rvcp::kTagRQ, &r.requestId, err::kSrvReqId) ||
      !f.u32(rvcp::kTagIP, &r.publicIp, err::kSrvIp) ||
      !f.u16(rvcp::kTagPT, &r.publicPort, err::kSrvIp) ||
      !f.u32(rvcp::kTagNT, &natType, err::kSrvTid) ||
      !f.text(rvcp::kTagGN, r.group, sizeof r.group, err::kSrvGrp) ||
      !f.text(rvcp::kTagDN, r.name, sizeof r.name, err::kSrvName))
    return kNotTaken;
  r.ssrc = received.messageSsrc;
  processLogLink().printf(
      "CIpTelephonyState::SRV_CONTACT_REQUEST (name=%s,grp=%s,ssrc=%x,req-id=%x,ip=%s)\n", r.name,
      r.group, r.ssrc, r.requestId, ipText(r.publicIp));
  // In a state that does not take forwarded requests the datagram is dropped without a busy
  // answer. The busy answer below is for a suitable state whose existing call does not match the
  // request.
  if (!takesForwardedRequest(peer.callState)) return kNotTaken;
  if (peer.valid != 0) {
    if (StackGetState(handler, r, rvcp::kSrvContactRequest) == CC_INVALID) {
      // As with a direct sender, the requester becomes the current client before the rejection,
      // because FwdRejectBusy receives no record of it.
      setCurrentClient(0, 0, 0, 0, received.messageSsrc, r.requestId, r.name, r.group,
                       CIpClientData::kConnectionViaServer);
      FwdRejectBusy(handler, nullptr);
      return kNotTaken;
    }
  } else {
    StackCreateState(handler, 0, 0, receivePort, 0, 0, received.messageSsrc, r.requestId, r.name,
                     r.group, CIpClientData::kConnectionViaServer, CC_FWD_REQUEST_RSD);
  }
  setCurrentClient(0, 0, 0, 0, received.messageSsrc, r.requestId, r.name, r.group,
                   CIpClientData::kConnectionViaServer);
  return onFwdRequest(handler);
}

// SRV_QUERY and SRV_READY have the same fields but differ in effect. READY only looks up the call
// and runs its event. QUERY may also open a call, in CC_CONTACT_RSD, or be rejected as busy when
// it does not match the present one. Addresses are passed as 0 in both, since the peer is reached
// through the server.
int CIpTelephonyState::parseSrvQueryOrReady(CallHost& handler, CIpRvcpMessage& message,
                                            uint16_t receivePort) {
  const bool query = message.type() == rvcp::kSrvQuery;
  FieldReader f(message);
  QueryFields q;
  if (!readQueryFields(f, q, true)) return kNotTaken;
  const char* group = q.group;
  const char* name = q.name;
  const uint32_t server = CIpClientData::kConnectionViaServer;
  if (!query) {
    StackGetState(handler, 0, 0, receivePort, received.messageSsrc, 0, name, group, server,
                  rvcp::kSrvReady);
    setCurrentClient(0, 0, 0, 0, received.messageSsrc, 0, name, group, server);
    return onFwdReady(handler);
  }
  processLogLink().printf("CIpTelephonyState::SRV_QUERY (name=%s,grp=%s,ssrc=%x)\n", name, group,
                          received.messageSsrc);
  if (peer.valid != 0) {
    // The lookup record holds only what the message identifies the peer by: name, group and SSRC.
    // Its other fields keep their defaults.
    CIpClientData r;
    copyField(r.name, sizeof r.name, name);
    copyField(r.group, sizeof r.group, group);
    r.ssrc = received.messageSsrc;
    if (StackGetState(handler, r, rvcp::kSrvQuery) == CC_INVALID) {
      setCurrentClient(0, 0, 0, 0, received.messageSsrc, 0, name, group, server);
      FwdRejectBusy(handler, nullptr);
      return kNotTaken;
    }
  } else {
    StackCreateState(handler, 0, 0, receivePort, 0, 0, received.messageSsrc, 0, name, group, server,
                     CC_CONTACT_RSD);
  }
  setCurrentClient(0, 0, 0, 0, received.messageSsrc, 0, name, group, server);
  return onFwdQuery(handler);
}

// SRV_CALL, SRV_ALERTING and SRV_ACCEPT share the block read by readForwardedCall; SRV_CALL alone
// has IP and PT in front of it. CALL and ACCEPT then take the codec, match the call and renew the
// current client, in that order, before their event runs.
int CIpTelephonyState::parseSrvCall(CallHost& handler, CIpRvcpMessage& message) {
  const uint16_t type = message.type();
  FieldReader f(message);
  uint32_t rq = 0;
  uint32_t ip = 0;
  uint16_t port = 0;
  ForwardedCall c;
  if (!f.u32(rvcp::kTagRQ, &rq, err::kSrvTid)) return kNotTaken;
  if (type == rvcp::kSrvCall &&
      (!f.u32(rvcp::kTagIP, &ip, err::kSrvIp) || !f.u16(rvcp::kTagPT, &port, err::kSrvPort)))
    return kNotTaken;
  if (!readForwardedCall(f, c)) return kNotTaken;
  // ALERTING ends here: its fields have been checked and are logged, but neither the call record
  // nor the current client is changed from them.
  if (type == rvcp::kSrvAlerting) {
    processLogLink().printf("(req-id=%x,SC=%d,MRUP=%d,MinPrt=%d,MaxPrt=%d,Up=%d,Down=%d)\n", rq,
                            c.sampleCount, c.recentPort, c.lowestPort, c.highestPort, c.upCount,
                            c.downCount);
    return onFwdAlerting(handler);
  }
  CIpClientData r = forwardedCallRecord(c, rq, received.messageSsrc);
  // For SRV_ACCEPT both values are still 0, because that message has no IP and PT.
  r.publicIp = ip;
  r.publicPort = port;
  // A repeated call or accept that reaches a relayed call leaves it its relay.
  r.relayIp = peer.relayIp;
  r.relayPort = peer.relayPort;
  char format[kListSize];
  // Unlike in a direct CALL, the format is optional: without it a warning is logged, the codec
  // step is skipped and the call goes on.
  if (f.text(rvcp::kTagSF, format, sizeof format, nullptr)) {
    readCodecFromMessage(handler, format, static_cast<uint32_t>(std::strlen(format)),
                         received.sourceIp, received.sourcePort);
  } else {
    processLogLink().printf("Warning: Client message corrupted: no formatstring\n");
  }
  if (type == rvcp::kSrvCall) {
    processLogLink().printf(
        "(req-id=%x,SC=%d,ip=%s,l-ip=%x,MRUP=%d,MinPrt=%d,MaxPrt=%d,Up=%d,Down=%d,name=%s,grp=%s)"
        "\n",
        rq, c.sampleCount, ipText(ip), c.internalIp, c.recentPort, c.lowestPort, c.highestPort,
        c.upCount, c.downCount, c.name, c.group);
  } else {
    processLogLink().printf(
        "(req-id=%x,SC=%d,MRUP=%d,MinPrt=%d,MaxPrt=%d,Up=%d,Down=%d,GivenPrt=%d)\n", rq,
        c.sampleCount, c.recentPort, c.lowestPort, c.highestPort, c.upCount, c.downCount,
        c.internalPort);
  }
  StackGetState(handler, r, type);
  setCurrentClient(0, 0, 0, 0, received.messageSsrc, rq, c.name, c.group,
                   CIpClientData::kConnectionViaServer);
  return type == rvcp::kSrvCall ? onFwdCall(handler) : onFwdAccept(handler);
}

// Reads the server's reject, relay and forward-error messages into one record, matches it to the
// call and runs the event. The record starts with the datagram's SSRC and the call's relay
// address, and each case adds what its message carries. Required fields are read before the
// lookup, so an incomplete datagram changes nothing in the call.
int CIpTelephonyState::parseSrvRelay(CallHost& handler, CIpRvcpMessage& message) {
  const uint16_t type = message.type();
  FieldReader f(message);
  CIpClientData r;
  r.ssrc = received.messageSsrc;
  // Only the relay assignments carry a relay address: matching the others to the call
  // keeps the call's, which stopping the relayed audio names.
  r.relayIp = peer.relayIp;
  r.relayPort = peer.relayPort;
  switch (type) {
    case rvcp::kSrvReject: {
      uint32_t cause = 0;
      char text[kListSize];
      char group[CIpClientData::kNameSize];
      char name[CIpClientData::kNameSize];
      if (!f.u32(rvcp::kTagRQ, &r.requestId, err::kSrvTid) ||
          !f.u32(rvcp::kTagCC, &cause, err::kSrvCc) ||
          !f.text(rvcp::kTagCT, text, sizeof text, err::kSrvMs) ||
          !f.text(rvcp::kTagDG, group, sizeof group, err::kSrvGrp) ||
          !f.text(rvcp::kTagDN, name, sizeof name, err::kSrvName))
        return kNotTaken;
      copyField(r.name, sizeof r.name, name);
      copyField(r.group, sizeof r.group, group);
      StackGetState(handler, r, type);
      return onFwdReject(handler, cause, text);
    }
    case rvcp::kSrvRelayRequest:
    case rvcp::kSrvRelayRequestOk: {
      const bool request = type == rvcp::kSrvRelayRequest;
      // Starting from the whole peer record keeps whatever the message does not carry;
      // RELAY_REQUEST_OK, for instance, has no IP or PT and so retains the peer's public address.
      // This also replaces the SSRC set above, which is why both branches below assign it again.
      if (peer.valid != 0) r = peer;
      uint32_t ssrcField = 0;
      if (!f.u32(rvcp::kTagRQ, &r.requestId, err::kSrvTid)) return kNotTaken;
      if (request && (!f.u32(rvcp::kTagIP, &r.publicIp, err::kSrvIp) ||
                      !f.u16(rvcp::kTagPT, &r.publicPort, err::kSrvPort)))
        return kNotTaken;
      // In these messages RP is the relay's port, although readForwardedCall reads the same tag as
      // the most recent port. The meaning of a tag depends on the message type.
      if (!f.u32(rvcp::kTagRI, &r.relayIp, err::kSrvIp) ||
          !f.u16(rvcp::kTagRP, &r.relayPort, err::kSrvPort) ||
          !f.u32(rvcp::kTagSS, &ssrcField, err::kSrvPort))
        return kNotTaken;
      if (request) {
        // A request is matched by the SSRC in its SS field, an OK by the SSRC of the datagram
        // itself. With SS 0x55 and a datagram SSRC of 0x11, the request uses 0x55 and the OK uses
        // 0x11, its SS value being logged only.
        r.ssrc = ssrcField;
        processLogLink().printf(
            "SRV_RELAY_REQUEST: (sz=%d,relay-ip=%s,port=%d,ssrc=0x%x,ip=%s,port=%d)\n",
            static_cast<int>(received.receiveLength), ipText(r.relayIp), r.relayPort, r.ssrc,
            ipText(r.publicIp), r.publicPort);
        StackGetState(handler, r, type);
        return onSrvRelayRequest(handler, r);
      }
      processLogLink().printf("CIpTelephonyState::SSRC=%x,%x\n", ssrcField, received.messageSsrc);
      r.ssrc = received.messageSsrc;
      StackGetState(handler, r, type);
      return onSrvRelayRequestOK(handler, r);
    }
    case rvcp::kSrvRelayRequestErr:
    case rvcp::kSrvRelayCancelErr: {
      // The code and the text have to be present for the message to count, but their values go no
      // further: the error events receive only the handler.
      uint16_t code = 0;
      char text[kListSize];
      if (!f.u32(rvcp::kTagRQ, &r.requestId, err::kSrvTid) ||
          !f.u16(rvcp::kTagRC, &code, err::kSrvTid) ||
          !f.text(rvcp::kTagMS, text, sizeof text, err::kSrvTid))
        return kNotTaken;
      StackGetState(handler, r, type);
      return type == rvcp::kSrvRelayRequestErr ? onSrvRelayRequestError(handler)
                                               : onSrvRelayCancelError(handler);
    }
    case rvcp::kSrvRelayCancel:
    case rvcp::kSrvRelayCancelOk: {
      // SS is read for its presence; the record keeps the SSRC of the datagram for the lookup.
      uint32_t ssrcField = 0;
      if (!f.u32(rvcp::kTagRQ, &r.requestId, err::kSrvTid)) return kNotTaken;
      // Only RELAY_CANCEL names a public address. For RELAY_CANCEL_OK the record's address keeps
      // its default.
      if (type == rvcp::kSrvRelayCancel && (!f.u32(rvcp::kTagIP, &r.publicIp, err::kSrvIp) ||
                                            !f.u16(rvcp::kTagPT, &r.publicPort, err::kSrvPort)))
        return kNotTaken;
      if (!f.u32(rvcp::kTagSS, &ssrcField, err::kSrvPort)) return kNotTaken;
      StackGetState(handler, r, type);
      return type == rvcp::kSrvRelayCancel ? onSrvRelayCancel(handler)
                                           : onSrvRelayCancelOK(handler);
    }
    case rvcp::kSrvFwdRequestError: {
      char text[kListSize];
      // No field is required here: a missing one logs a line and the event still runs. Printing
      // the text afterwards is well defined even then, because FieldReader::text leaves an empty
      // string when the field is absent.
      if (!f.u32(rvcp::kTagRQ, &r.requestId, nullptr)) processLogLink().printf("ERROR\n");
      if (!f.text(rvcp::kTagMS, text, sizeof text, nullptr)) processLogLink().printf("ERROR\n");
      processLogLink().printf("Error: %s\n", text);
      StackGetState(handler, r, type);
      return onSrvFwdRequestError(handler);
    }
    // Reached by a type that typeName knows but that has no case either in parseAndRun or here.
    default: return kNotTaken;
  }
}
