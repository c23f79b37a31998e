/*
 * Holds a call's state number, its timeout and the sender of its last message, and names states
 * for the log. The timeout is kept in the call and copied to one client record, so changes go
 * through setTimeout(), which picks that record. setIdle() builds on it. ProcessMessage() is the
 * base answer to a message: it notes the sender and declines.
 */
#include "app/telephony/engine/CIpTelephonyState.h"

#include "app/telephony/engine/CIpTelephonyStateHdlr.h"
#include "app/telephony/engine/TelephonyLoggerClient.h"

namespace {

struct StateNames {
  const char* log;
  const char* timeoutLog;
};

// Indexed by state number, so the rows must follow the order of the state constants. With a row
// left out the table still compiles, but its last entry holds null names.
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

CIpTelephonyState::CIpTelephonyState(ServerRecord& serverRecord,
                                     const std::vector<CIpClientData>& identities)
    : ownIdentities(identities), forwardTarget(&serverRecord) {
  const CIpClientData none;
  const CIpClientData& own = ownIdentities.empty() ? none : ownIdentities.front();
  processLogLink().printf("CIpTelephonyState:Construct:(req=%x,ip=%x,port=%d,lip=%x,lport=%d)\n",
                          own.requestId, own.publicIp, own.publicPort, own.localIp, own.localPort);
}

const char* CIpTelephonyState::logName(uint32_t s) {
  // A number at or past kStateCount takes the CC_INVALID row instead of indexing past the table.
  return kStateNames[s < kStateCount ? s : CC_INVALID].log;
}

const char* CIpTelephonyState::timeoutLogName(uint32_t s) {
  return kStateNames[s < kStateCount ? s : CC_INVALID].timeoutLog;
}

void CIpTelephonyState::setTimeout(int32_t t) {
  const int32_t old = timeout;
  timeout = t;
  // A valid peer wins over currentClient. With neither in use, the value stays in the call alone
  // and is logged with the old one.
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
  // Must run before peer.valid is cleared, or the reset would miss the peer's record.
  setTimeout(kNoTimeout);
  state = CC_IDLE;
  peer.valid = 0;
  processLogLink().printf("CIpTelephonyState::IDLE\n");
}

int CIpTelephonyState::ProcessMessage(CIpTelephonyStateHdlr& /*handler*/, const uint8_t*, int,
                                      uint32_t ip, uint16_t port, uint16_t /*receivePort*/) {
  sourceIp = ip;
  sourcePort = port;
  return kNotTaken;
}
