// The server-assisted events of a call state: forwarded contact requests, calls
// signalled through the directory server, hole punching with predicted ports, the
// relay the server assigns when punching fails, push mode and the server's call log,
// with the builders of the unit-to-server messages.
//
// FWD_CALL, FWD_ALERTING and FWD_ACCEPT go to the handler's server record
// (forwardTarget). Nothing in the process fills that record, so they leave for
// address 0 and port 0 and the carrying process decides where they go; every other
// unit-to-server message goes to the directory server in use with port 0.
#include <cstring>
#include <string>

#include "app/telephony/base/CIpRvcpMessage.h"
#include "app/telephony/base/IpText.h"
#include "app/telephony/base/RvcpProtocol.h"
#include "app/telephony/base/TelephonyClock.h"
#include "app/telephony/calls/CIpTelephonyState.h"
#include "app/telephony/calls/CallHost.h"
#include "app/telephony/directory/HostNotification.h"

namespace {

constexpr int32_t kOneSecondUs = 1000000;
constexpr int32_t kPunchStepUs = 50000;
constexpr int32_t kRelayCancelWaitUs = 1500000;
constexpr int32_t kFwdRequestWaitUs = 3500000;
constexpr int32_t kRelayAfterPunchUs = 5000000;
constexpr int32_t kRelayWaitRsdUs = 10000000;
constexpr int32_t kPunchSteps = 150;
constexpr int kPublicPairDistance = 75;
constexpr int kLocalPairDistance = 74;
constexpr uint32_t kSearchUp = 0;
constexpr uint32_t kSearchDown = 1;
constexpr uint32_t kRelayWaitRequest = 0;
constexpr uint32_t kRelayRequested = 1;
constexpr uint32_t kRelayRunning = 2;
constexpr uint32_t kRelayCancelSent = 3;
constexpr uint32_t kRelayCancelledByServer = 4;
constexpr uint16_t kLogAtOnce = 0;
constexpr uint16_t kNoLog = 0xFFFF;
constexpr int32_t kNotifyPushStarted = 28;
constexpr int32_t kNotifyPushStopped = 30;
constexpr int32_t kNotifyPushRemoved = 31;
constexpr int32_t kNotifyPushAllowed = 32;
constexpr int32_t kNotifyPushDenied = 33;
constexpr int kTextField = 32;

uint16_t portPlus(uint16_t port, int offset) {
  return static_cast<uint16_t>((static_cast<int>(port) + offset) & 0xFFFF);
}

// Sends a record's 32-byte text with its NUL, at most 32 bytes.
void addText(CIpRvcpMessage& message, uint16_t tag, const char* text) {
  const size_t length = strnlen(text, kTextField);
  message.setTag(tag);
  message.addField(text, static_cast<uint16_t>(length < kTextField ? length + 1 : length));
}

// The 32-byte record field begins with the text (a text longer than the field does not).
bool beginsField(const char* field, const char* text) {
  const size_t length = std::strlen(text);
  return length <= static_cast<size_t>(kTextField) && std::memcmp(field, text, length) == 0;
}

bool isConnectedOrRelayed(uint32_t callState) {
  return callState == CC_ACCEPT || callState == CC_RELAY_CSD || callState == CC_RELAY_RSD ||
         callState == CC_ACCEPT_CL;
}

uint32_t nowSeconds() { return static_cast<uint32_t>(secondsSinceStart()); }

}  // namespace

// ---- shared steps ----

uint32_t CIpTelephonyState::ownSsrc() const { return ownIdentity().ssrc; }

int CIpTelephonyState::sendToForwardTarget(CallHost& h, CIpRvcpMessage& message, int divisor) {
  const uint32_t ip = forwardTarget != nullptr ? forwardTarget->serverAddress : 0;
  const int lowest = forwardTarget != nullptr ? forwardTarget->lowestPort : 0;
  const int highest = forwardTarget != nullptr ? forwardTarget->highestPort : 0;
  // The signed difference divided toward zero, the sum modulo 65536.
  const uint16_t port = portPlus(static_cast<uint16_t>(lowest), (highest - lowest) / divisor);
  message.scramble();
  return h.sendDatagram(message.data(), static_cast<int>(message.length()), ip, port);
}

// ---- builders ----

int CIpTelephonyState::FwdContactRequest(CallHost& h, const CIpClientData& record) {
  CIpRvcpMessage message;
  message.init(rvcp::kFwdContactRequest, h.directorySsrcValue(), true);
  message.setTag(rvcp::kTagRQ);
  message.addUlong(record.requestId);
  addText(message, rvcp::kTagGN, record.group);
  addText(message, rvcp::kTagDN, record.name);
  h.logLink().printf(
      "CIpTelephonyState::FwdContactRequest: (ssrc=%x,req-id=%x,nam=%.32s,grp=%.32s) \n",
      h.directorySsrcValue(), record.requestId, record.name, record.group);
  return sendToServer(h, message);
}

void CIpTelephonyState::addCodecFormat(CallHost& h, CIpRvcpMessage& message) {
  const std::string format =
      h.codecNames.empty() ? std::string() : h.codecNames.front().substr(0, kListSize - 1);
  message.setTag(rvcp::kTagSF);
  message.addField(format.c_str(), static_cast<uint16_t>(format.size() + 1));
}

void CIpTelephonyState::addForwardFields(CIpRvcpMessage& message, uint16_t groupTag,
                                         uint32_t requestId) {
  const CIpClientData& own = ownIdentity();
  addText(message, groupTag, peer.group);
  addText(message, rvcp::kTagDN, peer.name);
  message.setTag(rvcp::kTagRQ);
  message.addUlong(requestId);
  message.setTag(rvcp::kTagIP);
  message.addUlong(own.publicIp);
  message.setTag(rvcp::kTagPT);
  message.addU16(own.publicPort);
}

int CIpTelephonyState::FWDCALL(CallHost& h) {
  const CIpClientData& own = ownIdentity();
  CIpRvcpMessage message;
  message.init(rvcp::kFwdCall, h.directorySsrcValue(), true);
  addForwardFields(message, rvcp::kTagGN, own.requestId);
  addCodecFormat(h, message);
  const ServerRecord none;
  const ServerRecord& target = forwardTarget != nullptr ? *forwardTarget : none;
  h.logLink().printf(
      "CIpTelephonyState::FWDCALL "
      "(ssrc=%x,req-id=%x,nm=%.32s,grp=%.32s,ip=%s,port=%d,srv-ip=%x,srv-p=%d,codec=%s)\n",
      h.directorySsrcValue(), own.requestId, peer.name, peer.group, ipText(own.publicIp),
      own.publicPort, target.serverAddress,
      portPlus(target.lowestPort, (target.highestPort - target.lowestPort) / 2),
      h.codecNames.empty() ? "" : h.codecNames.front().c_str());
  return sendToForwardTarget(h, message, 2);
}

int CIpTelephonyState::buildFwdAnswer(CallHost& h, uint16_t type, bool withFormat, int divisor) {
  CIpRvcpMessage message;
  message.init(type, h.directorySsrcValue(), true);
  addForwardFields(message, rvcp::kTagDG, peer.requestId);
  if (withFormat) addCodecFormat(h, message);
  h.logLink().printf(
      withFormat ? "CIpTelephonyState::FwdAccept (ssrc=%x,req-id=%x,nam=%.32s,sz=%d)\n"
                 : "CIpTelephonyState::FwdAlerting (ssrc=%x,req-id=%x,nam=%.32s,sz=%d)\n",
      h.directorySsrcValue(), peer.requestId, peer.name, static_cast<int>(message.length()));
  return sendToForwardTarget(h, message, divisor);
}

int CIpTelephonyState::FwdAlerting(CallHost& h) {
  return buildFwdAnswer(h, rvcp::kFwdAlerting, false, 4);
}

int CIpTelephonyState::FwdAccept(CallHost& h) {
  return buildFwdAnswer(h, rvcp::kFwdAccept, true, 3);
}

int CIpTelephonyState::buildPeerRequest(CallHost& h, uint16_t type) {
  CIpRvcpMessage message;
  message.init(type, h.directorySsrcValue(), true);
  addText(message, rvcp::kTagDG, peer.group);
  addText(message, rvcp::kTagDN, peer.name);
  message.setTag(rvcp::kTagRQ);
  message.addUlong(peer.requestId);
  return sendToServer(h, message);
}

int CIpTelephonyState::buildPeerAnswer(CallHost& h, uint16_t type) {
  CIpRvcpMessage message;
  message.init(type, h.directorySsrcValue(), true);
  message.setTag(rvcp::kTagRQ);
  message.addUlong(peer.requestId);
  message.setTag(rvcp::kTagIP);
  message.addUlong(peer.publicIp);
  message.setTag(rvcp::kTagPT);
  message.addU16(peer.publicPort);
  return sendToServer(h, message);
}

int CIpTelephonyState::RelayRequest(CallHost& h) {
  return buildPeerRequest(h, rvcp::kRelayRequest);
}

int CIpTelephonyState::FwdRelayRequestOK(CallHost& h) {
  h.logLink().printf("CIpTelephonyState::FwdRelayRequestOK (ip=%s,relay-ip=%s,srv-ip=%s)\n",
                     ipText(peer.publicIp), ipText(peer.relayIp), ipText(h.serverAddress(0)));
  return buildPeerAnswer(h, rvcp::kRelayRequestOk);
}

int CIpTelephonyState::RelayCancel(CallHost& h) { return buildPeerRequest(h, rvcp::kRelayCancel); }

int CIpTelephonyState::RelayCancelOK(CallHost& h) {
  return buildPeerAnswer(h, rvcp::kRelayCancelOk);
}

// ---- forwarded contact request ----

int CIpTelephonyState::onUserFwdRequest(CallHost& h) {
  switch (state) {
    case CC_IDLE:
      h.logLink().printf("CIpTelephony_Idle::onUserFwdRequest\n");
      currentClient.connectionType = CIpClientData::kConnectionViaServer;
      enterState(CC_FWD_REQUEST_CSD);
      fwdRequestStep(h);
      setTimeout(kOneSecondUs);
      return 1;
    case CC_FWD_REQUEST_CSD: fwdRequestStep(h); return 1;
    default: return -1;
  }
}

void CIpTelephonyState::fwdRequestStep(CallHost& h) {
  h.logLink().printf("CIpTelephony_FwdRequestCSD::onUserFwdRequest\n");
  peer.connectionType = CIpClientData::kConnectionDirect;
  contactRequestPair(h);
  FwdContactRequest(h, peer);
  setTimeout(kFwdRequestWaitUs);
}

int CIpTelephonyState::onSrvFwdRequestError(CallHost& h) {
  h.logLink().printf("CIpTelephonyState::onSrvFwdRequestError: Default Implementation\n");
  if (state != CC_RELAY_CSD) return -1;
  h.callSetupFailed();
  goIdle();
  return 0;
}

int CIpTelephonyState::onFwdRequest(CallHost& h) {
  switch (state) {
    case CC_IDLE:
      h.logLink().printf("CIpTelephony_Idle::onFwdRequest: idle\n");
      currentClient.connectionType = CIpClientData::kConnectionViaServer;
      peer.repeatCount = 0;
      enterState(CC_FWD_REQUEST_RSD);
      setTimeout(kOneSecondUs);
      return 0;
    case CC_FWD_REQUEST_RSD:
      if (checkLateArrival()) {
        h.logLink().printf("CIpTelephony_Idle::onFwdRequest: CC_FWD_REQUEST_RSD: \n");
        return -1;
      }
      if (peer.valid != 0 && isConnectedOrRelayed(peer.callState)) {
        state = peer.callState;
        return -1;
      }
      h.logLink().printf("CIpTelephony_FwdRequestRSD::onFwdRequest\n");
      currentClient.connectionType = CIpClientData::kConnectionViaServer;
      setTimeout(kOneSecondUs);
      return 0;
    case CC_ACCEPT:
    case CC_ACCEPT_CL:
    case CC_BYE:
    case CC_RELAY_RSD:
    case CC_SRV_WAIT_RTP_RSD: {
      const char* line = state == CC_RELAY_RSD ? "CCIpTelephony_RelayRSD::onFwdRequest\n"
                         : state == CC_SRV_WAIT_RTP_RSD
                             ? "CIpTelephony_SrvWaitRTPRSD::onFwdRequest\n"
                             : "CCIpTelephony_AcceptState::onFwdRequest\n";
      h.logLink().printf("%s", line);
      if (!checkLateArrival()) FwdRejectBusy(h, nullptr);
      return -1;
    }
    case CC_RELAY_CSD:
      h.logLink().printf("CCIpTelephony_RelayCSD::onFwdRequest\n");
      if (!checkLateArrival() && peer.callState != CC_RELAY_CSD) FwdRejectBusy(h, nullptr);
      return -1;
    default: return -1;
  }
}

// ---- call through the server ----

int CIpTelephonyState::onFwdCall(CallHost& h) {
  switch (state) {
    case CC_ACCEPT:
    case CC_ACCEPT_CL:
    case CC_BYE:
      h.logLink().printf("CIpTelephony_AcceptState::onFwdCall\n");
      if (isConnectedOrRelayed(peer.callState) || peer.callState == CC_BYE) return -1;
      FwdRejectBusy(h, nullptr);
      return 1;
    case CC_PUNCH_RSD:
      h.logLink().printf("CIpTelephony_PunchRSD::onFwdCall\n");
      FwdAccept(h);
      h.logLink().printf("CIpTelephony_PunchRSD::send FwdAccept again, punch restarted (%.32s)\n",
                         peer.name);
      punchSetup();
      enterState(CC_PUNCH_RSD);
      peer.ssrc = h.directorySsrcValue();
      setTimeout(kOneSecondUs);
      onStartPunch(h);
      return 0;
    case CC_RELAY_CSD:
    case CC_RELAY_RSD:
      h.logLink().printf(state == CC_RELAY_CSD ? "CIpTelephonyState::onFwdCall\n"
                                               : "CIpTelephony_RelayRSD::onFwdCall\n");
      if (isConnectedOrRelayed(peer.callState)) return -1;
      FwdRejectBusy(h, nullptr);
      return 1;
    case CC_SRV_EXPECT_USER_RSD: return srvExpectUserCall(h);
    case CC_SRV_PREP_CALL_RSD:
      h.logLink().printf("CIpTelephony_SrvPrepCallRSD::onFwdCall\n");
      peer.repeatCount = 0;
      lastAlertTime = nowSeconds();
      enterState(CC_SRV_EXPECT_USER_RSD);
      return srvExpectUserCall(h);
    default: return -1;
  }
}

int CIpTelephonyState::srvExpectUserCall(CallHost& h) {
  h.logLink().printf("CIpTelephony_SrvExpectUserRSD::onFwdCall\n");
  FwdAlerting(h);
  h.logLink().printf("CIpTelephony_SrvExpectUserRSD::send FwdAlerting, %.32s \n", peer.name);
  const uint32_t now = nowSeconds();
  if (lastAlertTime < now) {
    alertUser(h);
    h.logLink().printf("CIpTelephony_SrvExpectUserRSD::onFwdCall name=%.32s, name=%.32s\n",
                       peer.name, peer.group);
  }
  lastAlertTime = now;
  setTimeout(kOneSecondUs);
  return 0;
}

// As a direct ALERTING: the forwarded CALL goes again on its one-second repeat only.
int CIpTelephonyState::onFwdAlerting(CallHost& h) {
  if (state != CC_SRV_EXPECT_USER_CSD) return -1;
  h.logLink().printf("CIpTelephony_SrvExpectUserCSD::onFwdAlerting\n");
  return 0;
}

int CIpTelephonyState::onFwdAccept(CallHost& h) {
  if (state != CC_SRV_EXPECT_USER_CSD) return -1;
  h.logLink().printf("CIpTelephony_SrvExpectUserCSD::onFwdAccept\n");
  punchSetup();
  enterState(CC_PUNCH_CSD);
  peer.ssrc = h.directorySsrcValue();
  setTimeout(kOneSecondUs);
  onStartPunchCSD(h);
  return 0;
}

int CIpTelephonyState::onFwdReject(CallHost& h, uint32_t cause, const char* text) {
  h.logLink().printf("CIpTelephonyState::onFwdReject (cause=%d)\n", static_cast<int>(cause));
  endRejected(h, cause, text);
  return -1;
}

int CIpTelephonyState::onSrvUserAccept(CallHost& h) {
  h.logLink().printf("CIpTelephony_SrvExpectUserRSD::onUserAccept 0x%x\n", peer.publicIp);
  h.logLink().printf("CIpTelephony_SrvExpectUserRSD::onFwdAccept\n");
  FwdAccept(h);
  punchSetup();
  enterState(CC_PUNCH_RSD);
  peer.ssrc = h.directorySsrcValue();
  setTimeout(kOneSecondUs);
  onStartPunch(h);
  return 1;
}

// ---- hole punching ----

void CIpTelephonyState::punchSetup() {
  peer.repeatCount = 0;
  peer.punchTries = kPunchSteps;
  peer.localPunchTries = 0;
  peer.savedRecentPort = peer.recentPort;
  peer.searchMode = kSearchDown;
  peer.savedPort = peer.publicPort;
}

int CIpTelephonyState::onStartPunchCSD(CallHost& h) {
  if (state != CC_PUNCH_CSD) return -1;
  return startPunch(h, true);
}

int CIpTelephonyState::onStartPunch(CallHost& h) {
  if (state != CC_PUNCH_RSD) return -1;
  return startPunch(h, false);
}

int CIpTelephonyState::startPunch(CallHost& h, bool calling) {
  if (peer.punchTries < 1) {
    if (calling) {
      peer.relayMode = kRelayRequested;
      peer.repeatCount = 0;
      enterState(CC_RELAY_CSD);
      RelayRequest(h);
      setTimeout(-1);
    } else {
      h.callSetupFailed();
      goIdle();
    }
    return -1;
  }
  const uint16_t m = peer.recentPort;
  const uint16_t p = peer.publicPort;
  const uint16_t l = peer.localPort;
  // Upward search when the translator moved down more often; both pairs start on the
  // far side of the prediction and sweep through it.
  const int direction = peer.upCount < peer.downCount ? -1 : 1;
  peer.searchMode = direction < 0 ? kSearchUp : kSearchDown;
  const int away = direction * kPublicPairDistance;
  peer.punchPorts[0] = portPlus(m != 0 ? m : p, away);
  if (p != 0)
    peer.punchPorts[1] = portPlus(p, away);
  else if (l != 0)
    peer.punchPorts[1] = portPlus(l, away);
  if (peer.punchPorts[0] == peer.punchPorts[1]) peer.punchPorts[1] = portPlus(l, away);

  callLog.punchLocal = 0;
  if (peer.localIp != 0) {
    const int localAway = direction * kLocalPairDistance;
    if (!calling)
      h.logLink().printf(direction < 0 ? "CIpTelephony_PunchRSD::onStartPunch: UP: %d %d %d\n"
                                       : "CIpTelephony_PunchRSD::onStartPunch: DOWN %d %d %d\n",
                         m, p, l);
    peer.localPunchPorts[0] = portPlus(l, localAway);
    peer.localPunchPorts[1] = portPlus(p, localAway);
    if (peer.localPunchPorts[0] == peer.localPunchPorts[1])
      peer.localPunchPorts[1] = portPlus(m, localAway);
    if (peer.localPunchPorts[0] != 0 && peer.localPunchPorts[1] != 0) {
      peer.localPunchTries = kPunchSteps;
      callLog.punchLocal = 1;
      if (calling)
        h.logLink().printf(
            "CIpTelephony_PunchCSD::onStartPunchCSD: additional ContactRequest "
            "(MRUP=%d,IP=%x,UsedPrt=%d,port2=%d)\n",
            m, peer.localIp, peer.localPunchPorts[0], peer.localPunchPorts[1]);
      else
        h.logLink().printf(
            "CIpTelephony_PunchRSD::onStartPunch: additional ContactAccept "
            "(MRUP=%d,IP=%x,UsedPrt=%d,%d,local-port=%d,port=%d,tries=%d,srch=%d)\n",
            m, peer.localIp, peer.localPunchPorts[0], peer.localPunchPorts[1], l, p,
            peer.localPunchTries, peer.searchMode);
    } else {
      peer.localPunchTries = 0;
    }
  }

  if (calling)
    h.logLink().printf(
        "CIpTelephony_PunchCSD::onStartPunchCSD: send ContactRequest "
        "(MRUP=%d,Prt=%d,UsedPrt=%d,port2=%d)\n",
        m, p, peer.punchPorts[0], peer.punchPorts[1]);
  else
    h.logLink().printf(
        "CIpTelephony_PunchRSD::onStartPunch: send ContactAccept (MRUP=%d,Prt=%d,UsedPrt=%d,%d)\n",
        m, p, peer.punchPorts[0], peer.punchPorts[1]);
  const uint32_t ssrc = calling ? ownSsrc() : peer.ssrc;
  punchDatagram(h, calling, ssrc, peer.publicIp, peer.punchPorts[0]);
  punchDatagram(h, calling, ssrc, peer.publicIp, peer.punchPorts[1]);
  punchDatagram(h, calling, ssrc, peer.publicIp, l);
  if (peer.localIp != 0) punchDatagram(h, calling, ssrc, peer.localIp, p);
  setTimeout(kPunchStepUs);
  return 1;
}

void CIpTelephonyState::punchDatagram(CallHost& h, bool calling, uint32_t ssrc, uint32_t ip,
                                      uint16_t port) {
  if (calling)
    makeContactRequest(h, ssrc, peer.requestId, ip, port);
  else
    makeContactAccept(h, ssrc, peer.requestId, ip, port);
}

void CIpTelephonyState::portSearch() {
  const int step = peer.searchMode == kSearchUp ? 1 : -1;
  uint16_t* ports = nullptr;
  if (peer.punchTries >= 1)
    ports = peer.punchPorts;
  else if (callLog.punchLocal != 0 && peer.localPunchTries >= 1)
    ports = peer.localPunchPorts;
  if (ports == nullptr) return;
  ports[0] = portPlus(ports[0], step);
  ports[1] = portPlus(ports[1], step);
  processLogLink().printf(
      step > 0 ? "Port-Search (UP): %d, %d %d, %d\n" : "Port-Search (DOWN): %d, %d %d, %d\n",
      ports[0], ports[1], peer.punchTries, peer.localPunchTries);
}

void CIpTelephonyState::portReset() {
  peer.publicPort = peer.savedPort;
  peer.recentPort = peer.savedRecentPort;
  processLogLink().printf("Port-reset: %d, %d\n", peer.savedRecentPort, peer.savedPort);
}

int CIpTelephonyState::onPunchTimedout(CallHost& h) {
  const bool calling = state == CC_PUNCH_CSD;
  if (peer.punchTries <= 0 && peer.localPunchTries <= 0) {
    if (calling) return startRelay(h, kRelayAfterPunchUs, true);
    h.logLink().printf("CIpTelephony_PunchRSD::timedout: change state: CIpTelephony_RelayRSD\n");
    portReset();
    peer.relayMode = kRelayWaitRequest;
    peer.repeatCount = 0;
    peer.relayWait = 1;
    enterState(CC_RELAY_RSD);
    setTimeout(kRelayWaitRsdUs);
    return 0;
  }
  if (peer.valid != 0) portSearch();
  if (peer.punchTries > 0) {
    h.logLink().printf(calling ? "CIpTelephony_PunchCSD::timedout (1): new port %d, %d\n"
                               : "CIpTelephony_PunchRSD::timedout (1) : new port %d, %d\n",
                       peer.punchPorts[0], peer.punchPorts[1]);
    punchDatagram(h, calling, peer.ssrc, peer.publicIp, peer.punchPorts[0]);
    punchDatagram(h, calling, peer.ssrc, peer.publicIp, peer.punchPorts[1]);
    --peer.punchTries;
  } else if (callLog.punchLocal != 0 && peer.localPunchTries > 0) {
    h.logLink().printf(calling ? "CIpTelephony_PunchCSD::timedout (2): new port %d, %d\n"
                               : "CIpTelephony_PunchRSD::timedout (2): new port %d, %d\n",
                       peer.localPunchPorts[0], peer.localPunchPorts[1]);
    punchDatagram(h, calling, peer.ssrc, peer.localIp, peer.localPunchPorts[0]);
    punchDatagram(h, calling, peer.ssrc, peer.localIp, peer.localPunchPorts[1]);
    --peer.localPunchTries;
  }
  setTimeout(kPunchStepUs);
  return 0;
}

// ---- relay ----

int CIpTelephonyState::startRelay(CallHost& h, int32_t timeoutUs, bool resetPorts) {
  peer.relayMode = kRelayRequested;
  peer.repeatCount = 0;
  enterState(CC_RELAY_CSD);
  if (resetPorts) portReset();
  RelayRequest(h);
  setTimeout(timeoutUs);
  return 0;
}

int CIpTelephonyState::onSrvRelayRequest(CallHost& h, const CIpClientData& record) {
  if (state != CC_RELAY_RSD) return -1;
  h.logLink().printf("CIpTelephony_RelayRSD::onSrvRelayRequest\n");
  peer = record;
  peer.valid = 1;
  peer.relayMode = kRelayRequested;
  peer.repeatCount = 0;
  peer.relayed = 1;
  enterState(CC_SRV_WAIT_RTP_RSD);
  FwdRelayRequestOK(h);
  makeHostStartConnect(h, peer.relayIp, peer.relayPort, kCalledSide);
  setTimeout(kOneSecondUs);
  return 0;
}

int CIpTelephonyState::onSrvRelayRequestOK(CallHost& h, const CIpClientData& record) {
  if (state != CC_RELAY_CSD) return -1;
  h.logLink().printf("CIpTelephony_RelayCSD::onSrvRelayRequestOK (valid=%d, rmod=%d)\n", peer.valid,
                     static_cast<int>(peer.relayMode));
  if (peer.valid != 0) {
    peer = record;
    peer.valid = 1;
  }
  // The media already run through the relay: a repeated assignment changes nothing.
  if (peer.relayMode == kRelayRunning) return -1;
  peer.relayed = 1;
  peer.repeatCount = 0;
  enterState(CC_SRV_WAIT_RTP_CSD);
  makeHostStartConnect(h, peer.relayIp, peer.relayPort, kCallingSide);
  setTimeout(kRelayCancelWaitUs);
  return 0;
}

int CIpTelephonyState::onSrvRelayRequestError(CallHost& h) {
  if (state != CC_RELAY_CSD) return -1;
  clearCurrentClient();
  h.connectionStatus(kConnRelayCancelled);
  h.logLink().printf("CIpTelephony_RelayCSD::onSrvRelayRequestError\n");
  goIdle();
  return 0;
}

int CIpTelephonyState::onRelayUserBye(CallHost& h) {
  if (state != CC_RELAY_CSD && state != CC_RELAY_RSD) return -1;
  h.logLink().printf(state == CC_RELAY_CSD ? "CIpTelephony_RelayCSD::onUserBye\n"
                                           : "CIpTelephony_RelayRSD::onUserBye\n");
  peer.relayMode = kRelayCancelSent;
  RelayCancel(h);
  stopMedia(h, peer.relayIp, peer.relayPort);
  h.connectionStatus(kConnDiscWait);
  if (state == CC_RELAY_RSD) h.resumeConnectClient();
  setTimeout(kRelayCancelWaitUs);
  return 1;
}

int CIpTelephonyState::onSrvRelayCancelOK(CallHost& h) {
  if (state != CC_RELAY_CSD && state != CC_RELAY_RSD) return -1;
  h.logLink().printf(state == CC_RELAY_CSD ? "CIpTelephony_RelayCSD::onSrvRelayCancelOK\n"
                                           : "CIpTelephony_RelayRSD::onSrvRelayCancelOK\n");
  clearCurrentClient();
  h.connectionStatus(kConnRelayCancelled);
  goIdle();
  return 0;
}

int CIpTelephonyState::onSrvRelayCancel(CallHost& h) {
  stopMedia(h, peer.relayIp, peer.relayPort);
  if (state != CC_RELAY_CSD && state != CC_RELAY_RSD) return -1;
  h.logLink().printf(state == CC_RELAY_CSD ? "CIpTelephony_RelayCSD::onSrvRelayCancel\n"
                                           : "CIpTelephony_RelayRSD::onSrvRelayCancel\n");
  peer.relayMode = kRelayCancelledByServer;
  RelayCancelOK(h);
  h.connectionStatus(kConnIdle);
  h.resumeConnectClient();
  setIdle();
  return 0;
}

int CIpTelephonyState::onSrvRelayCancelError(CallHost& h) {
  if (state != CC_RELAY_CSD && state != CC_RELAY_RSD) return -1;
  clearCurrentClient();
  h.connectionStatus(kConnRelayCancelled);
  goIdle();
  return 1;
}

// ---- push mode ----

int CIpTelephonyState::onUserPush(CallHost& h, const char* name, const char* group, uint32_t ip,
                                  uint16_t port) {
  if (state == CC_IDLE) {
    enterState(CC_PUSH);
    peer.valid = 0;
  }
  if (state != CC_PUSH) return -1;
  peer = CIpClientData{};
  copyField(peer.name, CIpClientData::kNameSize, name != nullptr ? name : "");
  copyField(peer.group, CIpClientData::kNameSize, group != nullptr ? group : "");
  peer.publicIp = ip;
  peer.publicPort = port;
  peer.callState = CC_PUSH;
  setTimeout(-1);
  h.notifyHost(HostNotification{kNotifyPushStarted, nullptr, 0, ip, port});
  h.logLink().printf("CIpTelephony_Push::onUserPush:user wants to push to (%x, %d)\n", ip, port);
  return 0;
}

int CIpTelephonyState::onUserPush(CallHost& h, const char* name, const char* group) {
  if (state != CC_PUSH || name == nullptr || group == nullptr) return -1;
  if (!beginsField(peer.name, name) || !beginsField(peer.group, group)) return -1;
  peer.valid = 0;
  h.logLink().printf("CIpTelephony_Push::onUserPush:remove push client (%s, %s)\n", name, group);
  h.notifyHost(HostNotification{kNotifyPushRemoved, nullptr, 0, peer.publicIp, peer.publicPort});
  return 0;
}

int CIpTelephonyState::onUserPush(CallHost& h, uint32_t ip, uint16_t port) {
  if (state != CC_PUSH || ip != peer.publicIp || port != peer.publicPort) return -1;
  h.logLink().printf("CIpTelephony_Push::onUserPush:remove push client (%lx, %d)\n",
                     static_cast<unsigned long>(ip), port);
  h.notifyHost(HostNotification{kNotifyPushRemoved, nullptr, 0, peer.publicIp, peer.publicPort});
  peer.valid = 0;
  return 0;
}

int CIpTelephonyState::onPushRemove(CallHost& h) {
  if (state != CC_PUSH) return -1;
  goIdle();
  h.notifyHost(HostNotification{kNotifyPushStopped, nullptr, 0, 0, 0});
  h.logLink().printf("CIpTelephony_Push::onPushRemove:stopping push mode\n");
  return 0;
}

int CIpTelephonyState::onAllowPushRequest(CallHost& h) {
  if (state != CC_IDLE) return -1;
  h.notifyHost(HostNotification{kNotifyPushAllowed, nullptr, 0, 0, 0});
  h.logLink().printf("CIpTelephony_Idle::onAllowPushRequest:user accepts push\n");
  return 0;
}

int CIpTelephonyState::onPushDeny(CallHost& h) {
  setIdle();
  h.notifyHost(HostNotification{kNotifyPushDenied, nullptr, 0, 0, 0});
  h.logLink().printf("CIpTelephony_Idle::onPushDeny:denying push mode\n");
  return 0;
}

// ---- server call log ----

int CIpTelephonyState::BeginCallLog(CallHost& h) {
  if ((state != CC_ACCEPT && state != CC_ACCEPT_CL) || peer.name[0] == '\0' ||
      peer.group[0] == '\0')
    return -1;
  CIpRvcpMessage message;
  message.init(rvcp::kBeginCallLog, h.directorySsrcValue(), true);
  addText(message, rvcp::kTagDG, peer.group);
  addText(message, rvcp::kTagDN, peer.name);
  const int sent = sendToServer(h, message);
  setTimeout(kOneSecondUs);
  h.logLink().printf("CIpTelephonyState::BeginCallLog: (%x,%.32s@%.32s)\n", h.directorySsrcValue(),
                     peer.name, peer.group);
  enterState(CC_ACCEPT_CL);
  return sent;
}

int CIpTelephonyState::SetLogMessage(CallHost& h, const uint8_t* data, uint32_t length,
                                     uint32_t code) {
  if ((state != CC_ACCEPT && state != CC_ACCEPT_CL) || data == nullptr || length >= kLogRecordSize)
    return -1;
  h.logLink().printf("SetLogMessage: log msg of size: %ld \n", static_cast<long>(length));
  std::memcpy(callLog.logRecord, data, length);
  callLog.logLength = length;
  callLog.logCode = code;
  if (callLog.logFrequency == kLogAtOnce)
    WriteServerLog(h, callLog.logCode, callLog.logRecord, callLog.logLength);
  return 0;
}

int CIpTelephonyState::CallLogHandling() {
  if (state != CC_ACCEPT && state != CC_ACCEPT_CL) return -1;
  processLogLink().printf("CIpTelephonyState::CallLogHandling: %d\n", callLog.logFrequency);
  if (callLog.logFrequency == kLogAtOnce) return 0;
  if (callLog.logFrequency == kNoLog) {
    enterState(CC_ACCEPT);
    setTimeout(-1);
    return 0;
  }
  enterState(CC_ACCEPT_CL);
  resetMeasurement();
  peer.repeatCount = 0;
  setTimeout(static_cast<int32_t>(callLog.logFrequency) * 1000);
  return 0;
}

int CIpTelephonyState::WriteServerLog(CallHost& h, uint32_t code, const char* data,
                                      uint32_t length) {
  if (length == 0 || data == nullptr) {
    setTimeout(-1);
    return -1;
  }
  setTimeout(
      callLog.logFrequency == kLogAtOnce ? -1 : static_cast<int32_t>(callLog.logFrequency) * 1000);
  const uint32_t sent = length < kLogRecordSize ? length : kLogRecordSize;
  CIpRvcpMessage message;
  message.init(rvcp::kWriteCallLog, h.directorySsrcValue(), true);
  message.setTag(rvcp::kTagLC);
  message.addUlong(code);
  message.setTag(rvcp::kTagLM);
  message.addField(data, static_cast<uint16_t>(sent));
  const int result = sendToServer(h, message);
  h.logLink().printf("Write server log: (%x,%ld,%.*s)\n", code, static_cast<long>(sent),
                     static_cast<int>(sent), data);
  return result;
}
