// The direct-call events of a call state: the peer messages of a call between two
// units, the first media packet, the user's accept, hang-up and break, suspension and
// the in-call data. Builders, matching and the common ends of a call live with the
// record (CIpTelephonyStateMatch.cpp); the capability exchange with its own file.
#include <cstring>
#include <type_traits>

#include "app/telephony/base/CIpRvcpMessage.h"
#include "app/telephony/base/IpText.h"
#include "app/telephony/base/TelephonyClock.h"
#include "app/telephony/calls/CIpTelephonyState.h"
#include "app/telephony/calls/CallHost.h"

namespace {

// Host notifications of the direct events.
constexpr int32_t kNotifyStopConnection = 6;
constexpr int32_t kNotifyDecoderInfo = 21;
constexpr int32_t kNotifyStartInfo = 22;
constexpr int32_t kNotifySerialData = 37;
constexpr int32_t kNotifySerialBinary = 38;
constexpr int32_t kNotifyCodecFormat = 44;

// The most host data one datagram carries: a header and one field.
constexpr uint32_t kHostDataRoom = rvcp::kMaxDatagram - rvcp::kHeaderSize - rvcp::kFieldHeaderSize;

// Applied to peer.callState to tell whether the record still holds a running conversation. CC_BYE
// is left out on purpose of the test, so onCall, which must also stay silent while a call is
// ending, checks for it separately.
bool isConnectedOrRelayed(uint32_t callState) {
  return callState == CC_ACCEPT || callState == CC_RELAY_CSD || callState == CC_RELAY_RSD ||
         callState == CC_ACCEPT_CL;
}

// Whole seconds: two events within the same second compare equal, and expectUserCall relies on
// that to hold back repeated user alerts.
uint32_t nowSeconds() { return static_cast<uint32_t>(secondsSinceStart()); }

// The length of the datagram that carries the host data.
int datagramLength(const CallHost& h) {
  return static_cast<int>(rvcp::kHeaderSize + rvcp::kFieldHeaderSize + h.hostDataLength);
}

}  // namespace

// ---- shared steps of the direct events ----

void CIpTelephonyState::enterState(uint32_t next) {
  // The call state is kept twice, here and in the peer record, and StackGetState returns the
  // record's copy when the two differ. Write both together. The timer is not touched, so a caller
  // that starts a wait has to call setTimeout itself.
  state = next;
  peer.callState = next;
}

// Sets the record's copy of the state as well, so that StackGetState does not go on answering with
// the state of the ended call. It does not itself write peer.valid; onBye and the ringing cases of
// onUserBye clear that before they come here.
void CIpTelephonyState::goIdle() {
  peer.callState = CC_IDLE;
  setIdle();
}

// Zeroes the whole record, its address included. With publicIp at 0 and peer.valid at 0, countDown
// takes it that there is no call and leaves the timer alone.
void CIpTelephonyState::clearCurrentClient() {
  // memset on a class is defined only while the type is trivially copyable. Adding a std::string
  // member, for instance, stops the build here instead of corrupting the string at run time.
  static_assert(std::is_trivially_copyable_v<CIpClientData>);
  std::memset(static_cast<void*>(&currentClient), 0, sizeof currentClient);
}

// Sends the same CONTACT ACCEPT to two ports of one public address. With publicPort 5000 and
// localPort 6000, one datagram goes to 5000 and one to 6000. It reads currentClient and not peer,
// because in CC_IDLE the sender of the request has not become the peer yet.
void CIpTelephonyState::contactAcceptTwice(CallHost& h) {
  makeContactAccept(h, currentClient.ssrc, currentClient.requestId, currentClient.publicIp,
                    currentClient.publicPort);
  makeContactAccept(h, currentClient.ssrc, currentClient.requestId, currentClient.publicIp,
                    currentClient.localPort);
}

void CIpTelephonyState::stopMedia(CallHost& h, uint32_t ip, uint16_t port) {
  h.notify(kNotifyStopConnection, nullptr, 0, ip, port);
}

void CIpTelephonyState::stopMediaForPeer(CallHost& h) {
  stopMedia(h, peer.publicIp, peer.publicPort);
}

// Clears the measurements and the repeat count before the state changes, so that the new
// conversation does not start with the figures of the last one. onRTP uses it for direct media; a
// relayed call enters its own states without it.
void CIpTelephonyState::enterConnected() {
  resetMeasurement();
  peer.repeatCount = 0;
  enterState(CC_ACCEPT);
}

// Turns the cause and text of a rejection into the status for the host. The text is tested first
// and by its first four characters: rejectBusy sends cause 1 together with "Busy", and that has to
// come out as busy, not as incompatible. Without that text, cause 0 is busy, 1 and 2 are the
// encoder and decoder causes of rejectCause, and 7, for example, gives the plain kConnReject. A
// null text is allowed.
uint32_t CIpTelephonyState::rejectStatus(uint32_t cause, const char* text) {
  if ((text != nullptr && std::strncmp(text, "Busy", 4) == 0) || cause == 0) return kConnRejectBusy;
  if (cause == 1 || cause == 2) return kConnRejectIncompXmt;
  return kConnReject;
}

// The states in which the host may already have been told to start the connection. A new state
// that follows makeHostStartConnect belongs in this list, or endRejected would leave its media
// running.
bool CIpTelephonyState::mediaStarted() const {
  switch (state) {
    case CC_ACCEPT:
    case CC_ACCEPT_CL:
    case CC_BYE:
    case CC_WAIT_RTP_CSD:
    case CC_WAIT_RTP_RSD:
    case CC_SRV_WAIT_RTP_CSD:
    case CC_SRV_WAIT_RTP_RSD:
    case CC_RELAY_CSD:
    case CC_RELAY_RSD: return true;
    default: return false;
  }
}

// Ends the call after a rejection. Both timers go off first, the state's own and the one in the
// peer record, since pendingWait could otherwise bring the record's wait back. The media must be
// stopped before goIdle, because mediaStarted decides by the current state.
int CIpTelephonyState::endRejected(CallHost& h, uint32_t cause, const char* text) {
  setTimeout(-1);
  peer.timeout = -1;
  // The audio engine keeps streaming to a peer that rejects after the connection was
  // started unless it is told to stop.
  if (mediaStarted()) {
    // Relayed media runs to the relay's address, so the stop has to name that address and not the
    // peer's own.
    if (peer.relayed != 0)
      stopMedia(h, peer.relayIp, peer.relayPort);
    else
      stopMediaForPeer(h);
  }
  h.connectionStatus(rejectStatus(cause, text));
  goIdle();
  return 0;
}

// ---- received peer messages ----

int CIpTelephonyState::onContactRequest(CallHost& h) {
  // 0 means that the request was taken, -1 that it was refused or ignored. The answers go to
  // currentClient or to peer depending on the state, so both records must be up to date before
  // this runs.
  switch (state) {
    case CC_IDLE:
      // The state can be idle while the peer record still shows a conversation. The record decides
      // then, and the caller gets a busy rejection.
      if (peer.valid != 0 && isConnectedOrRelayed(peer.callState)) {
        rejectBusy(h);
        return -1;
      }
      h.logLink().printf("CIpTelephonyState::onContactRequest\n");
      contactAcceptTwice(h);
      enterState(CC_CONTACT_RSD);
      setTimeout(kOneSecond);
      return 0;
    case CC_ACCEPT:
    case CC_ACCEPT_CL:
    case CC_BYE:
      // A request that checkLateArrival counts as late is dropped without an answer. In CC_ACCEPT
      // with a valid record also at CC_ACCEPT that is the outcome. In CC_BYE with the record at
      // CC_BYE it is not late, and the busy rejection goes out through the server.
      if (checkLateArrival()) {
        h.logLink().printf("CCIpTelephony_AcceptState::onContactRequest\n");
        return -1;
      }
      FwdRejectBusy(h, nullptr);
      return -1;
    // A repeated request while the first is being handled: the accept is sent again and the second
    // starts anew, but the state stays.
    case CC_CONTACT_RSD:
      if (checkLateArrival()) return -1;
      currentClient.connectionType = CIpClientData::kConnectionDirect;
      h.logLink().printf("CIpTelephony_ContactRSD::onContactRequest\n");
      contactAcceptTwice(h);
      setTimeout(kOneSecond);
      return 0;
    case CC_PUNCH_RSD:
    case CC_RELAY_RSD:
      // takeClient compares addresses without looking at valid and sets it back to 1, so a record
      // of the same unit is still merged. It stamps the record with the current state, hence
      // enterState comes after it, and srvWaitContactRequest last, as that reads the finished peer
      // record.
      peer.valid = 0;
      takeClient();
      enterState(CC_SRV_WAIT_RTP_RSD);
      return srvWaitContactRequest(h);
    case CC_RELAY_CSD:
      if (checkLateArrival()) {
        h.logLink().printf("CCIpTelephony_RelayCSD::onContactRequest\n");
        return -1;
      }
      // A valid record at CC_RELAY_CSD has already returned as a late arrival. What gets here is
      // an invalid record or one in a state that checkLateArrival does not list, and only
      // CC_RELAY_CSD is passed over without a busy rejection.
      if (peer.callState != CC_RELAY_CSD) {
        FwdRejectBusy(h, nullptr);
        return -1;
      }
      return 0;
    // The accept has gone out already in this state, so a further contact request just makes the
    // host start the connection again and renews the wait for the first media packet.
    case CC_WAIT_RTP_RSD:
      h.logLink().printf("CCIpTelephony_WautRtpRsd::onContactRequest, start connection\n");
      makeHostStartConnect(h, peer.publicIp, peer.publicPort, kCalledSide);
      setTimeout(kOneSecond);
      return 0;
    case CC_SRV_WAIT_RTP_RSD: return srvWaitContactRequest(h);
    case CC_FWD_REQUEST_RSD:
      if (checkLateArrival()) return -1;
      if (peer.valid != 0 && isConnectedOrRelayed(peer.callState)) {
        rejectBusy(h);
        return -1;
      }
      // Makes the forwarded caller the peer before the state changes: takeClient writes the old
      // state into the record, and enterState then replaces it in both places.
      takeClient();
      currentClient.connectionType = CIpClientData::kConnectionDirect;
      h.logLink().printf("CIpTelephony_Idle::onContactRequest\n");
      contactAcceptTwice(h);
      enterState(CC_CONTACT_RSD);
      setTimeout(kOneSecond);
      return 0;
    default: return -1;
  }
}

// Answers on the peer's public and its local address, unlike contactAcceptTwice, which uses two
// ports of one address. The host is told to start towards the public one. The state is not changed
// here: both callers are in CC_SRV_WAIT_RTP_RSD, and onRTP ends that wait.
int CIpTelephonyState::srvWaitContactRequest(CallHost& h) {
  h.logLink().printf("CIpTelephonyState::onContactRequest, send contactAccept (%s %d)\n",
                     ipText(peer.publicIp), peer.publicPort);
  makeContactAccept(h, peer.ssrc, peer.requestId, peer.publicIp, peer.publicPort);
  makeContactAccept(h, peer.ssrc, peer.requestId, peer.localIp, peer.localPort);
  makeHostStartConnect(h, peer.publicIp, peer.publicPort, kCalledSide);
  setTimeout(kOneSecond);
  return 0;
}

int CIpTelephonyState::onCall(CallHost& h) {
  // Handles a CALL. Only the two states of the ringing called side accept it; in a conversation
  // the result is -1 whether or not a busy rejection is sent.
  switch (state) {
    case CC_ACCEPT:
    case CC_ACCEPT_CL:
    case CC_BYE:
      h.logLink().printf("CIpTelephony_AcceptState::onCall\n");
      // A CALL that arrives while the record is in a conversation or ending gets no answer.
      // Otherwise the sender is told that this unit is busy.
      if (!isConnectedOrRelayed(peer.callState) && peer.callState != CC_BYE) rejectBusy(h);
      return -1;
    case CC_EXPECT_USER_RSD: return expectUserCall(h);
    // The first CALL starts the ringing and then takes the same path as a repeated one, which
    // sends the ALERTING and starts the timer.
    case CC_PREP_CALL_RSD:
      h.logLink().printf("CIpTelephony_PrepCallRSD::onCall\n");
      peer.repeatCount = 0;
      // Set before expectUserCall, which alerts again only if its clock reading is later. With 120
      // stored here and 120 read there, the user is alerted once; if the second turns over in
      // between, the later reading brings a second alert.
      lastAlertTime = nowSeconds();
      enterState(CC_EXPECT_USER_RSD);
      alertUser(h);
      h.logLink().printf(
          "CIpTelephony_ExpectUserRSD::onCall, send user-alert (name=%s, grp=%s, ip=%x)\n",
          peer.name, peer.group, peer.publicIp);
      return expectUserCall(h);
    case CC_RELAY_CSD:
    case CC_RELAY_RSD:
    case CC_SRV_WAIT_RTP_RSD:
      h.logLink().printf(state == CC_RELAY_CSD   ? "CIpTelephonyState::onCall\n"
                         : state == CC_RELAY_RSD ? "CIpTelephony_RelayRSD::onCall\n"
                                                 : "CIpTelephony_SrvWaitRTPRSD::onCall\n");
      if (!isConnectedOrRelayed(peer.callState)) rejectBusy(h);
      return -1;
    default: return -1;
  }
}

// Answers each CALL with an ALERTING, but alerts the user at most once per second of the clock.
// Every CALL also restarts the one-second timer, so the ringing lasts as long as the caller keeps
// repeating.
int CIpTelephonyState::expectUserCall(CallHost& h) {
  h.logLink().printf("CIpTelephony_ExpectUserRSD::onCall\n");
  makeAlerting(h);
  const uint32_t now = nowSeconds();
  // With 120 stored, a second CALL at 120 gets its ALERTING without a new alert, while one at 121
  // alerts again.
  if (lastAlertTime < now) {
    alertUser(h);
    h.logLink().printf(
        "CIpTelephony_ExpectUserRSD::onCall, send user-alert "
        "(name=%s,grp=%s,ip=%x,no=%d curr=%ld,last=%ld)\n",
        peer.name, peer.group, peer.publicIp, static_cast<int>(peer.repeatCount),
        static_cast<long>(now), static_cast<long>(lastAlertTime));
  }
  lastAlertTime = now;
  setTimeout(kOneSecond);
  return 0;
}

// The called unit answers every CALL with an ALERTING: a CALL in answer to it would
// make the two units ping-pong as fast as the network carries them while it rings. The
// CALL goes again on its one-second repeat only, which this leaves running.
int CIpTelephonyState::onAlerting(CallHost& h) {
  if (state != CC_EXPECT_USER_CSD) return -1;
  const uint32_t now = nowSeconds();
  h.logLink().printf("CIpTelephony_ExpectUserCSD::onAlerting (no=%d, curr=%ld, last=%ld) \n",
                     static_cast<int>(peer.repeatCount), static_cast<long>(now),
                     static_cast<long>(lastAlertTime));
  // On the calling side this holds the time of the last ALERTING heard; expectUserCall uses the
  // same field for the last CALL on the called side.
  lastAlertTime = now;
  return 0;
}

// Runs for a received ACCEPT and also at the end of onRTP, after that has changed the state. For
// the calling unit the ACCEPT only starts the media: CC_ACCEPT is reached when the first packet
// arrives.
int CIpTelephonyState::onAccept(CallHost& h) {
  switch (state) {
    case CC_ACCEPT:
      h.logLink().printf("CIpTelephony_AcceptState::onAccept (CC_ACCEPT)\n");
      // An accept from another address is turned down as busy, but the call in progress stays,
      // because makeReject goes idle only without a valid peer. BeginCallLog runs in both cases.
      if (!IsConnectedClient()) rejectBusy(h);
      BeginCallLog(h);
      return 0;
    case CC_EXPECT_USER_CSD:
      h.logLink().printf(
          "CIpTelephony_ExpectUserCSD::onAccept, start connection (CC_EXPECT_USER_CSD)\n");
      peer.repeatCount = 0;
      makeHostStartConnect(h, peer.publicIp, peer.publicPort, kCallingSide);
      enterState(CC_WAIT_RTP_CSD);
      setTimeout(kOneSecond);
      return 0;
    case CC_RELAY_CSD:
      h.logLink().printf("CIpTelephony_RelayCSD::onAccept (CC_RELAY_CSD)\n");
      // In a relayed call the busy rejection goes through the server instead of straight to the
      // sender, and no call log is begun here.
      if (!IsConnectedClient()) FwdRejectBusy(h, nullptr);
      return 0;
    case CC_RELAY_RSD:
      h.logLink().printf("CIpTelephony_RelayRSD::onAccept (CC_RELAY_RSD)\n");
      if (!IsConnectedClient()) FwdRejectBusy(h, nullptr);
      return 0;
    case CC_ACCEPT_CL:
      h.logLink().printf("CIpTelephony_AcceptState::onAccept (CC_ACCEPT_CL), still sending...\n");
      return 0;
    default: return -1;
  }
}

// Has no check of the state: a rejection ends whatever is in progress, so the caller must have
// matched the message to this call first.
int CIpTelephonyState::onReject(CallHost& h, uint32_t cause, const char* text) {
  h.logLink().printf("CIpTelephonyState::onReject: (cause=%d)\n", static_cast<int>(cause));
  return endRejected(h, cause, text);
}

int CIpTelephonyState::onBye(CallHost& h) {
  // In CC_BYE this is the other unit's answer to this unit's BYE, whose end the hang-up
  // already reported: a second report would end a call the user has started since.
  const bool endReported = state == CC_BYE;
  switch (state) {
    case CC_ACCEPT:
    case CC_WAIT_RTP_CSD:
    case CC_WAIT_RTP_RSD:
    case CC_SRV_WAIT_RTP_CSD:
    case CC_SRV_WAIT_RTP_RSD:
    case CC_ACCEPT_CL:
    case CC_BYE:
      h.logLink().printf("CIpTelephony_AcceptState::onBye\n");
      // The BYE is answered with a BYE, in CC_BYE too. The exchange still ends: the unit that hung
      // up receives the answer, sends one more and goes idle, and the other unit, idle by then,
      // returns -1 from the default case.
      stopMediaForPeer(h);
      makeBye(h);
      break;
    // While this unit is ringing or preparing there is no media to stop, and the caller's BYE is
    // not answered. The shared end below still reports it to the host.
    case CC_EXPECT_USER_RSD: h.logLink().printf("CIpTelephony_ExpectUserRSD::onBye\n"); break;
    case CC_PREP_CALL_RSD: h.logLink().printf("CIpTelephony_PrepCallRSD::onBye\n"); break;
    case CC_SRV_EXPECT_USER_RSD:
      h.logLink().printf("CIpTelephony_SrvExpectUserRSD::onBye\n");
      break;
    case CC_SRV_PREP_CALL_RSD: h.logLink().printf("CIpTelephony_SrvPrepCallRSD::onBye\n"); break;
    default: return -1;
  }
  peer.valid = 0;
  clearCurrentClient();
  if (!endReported) h.connectionStatus(kConnBye);
  // Lifts the suspension that makeHostStartConnect put on the host's connect client when the media
  // was started.
  h.resumeConnectClient();
  goIdle();
  return 0;
}

// ---- host events ----

int CIpTelephonyState::onRTP(CallHost& h, uint32_t ip, uint16_t port) {
  // Stored before anything else, since onAccept below checks through IsConnectedClient whether the
  // packet came from the peer or its relay.
  received.sourceIp = ip;
  received.sourcePort = port;
  switch (state) {
    case CC_WAIT_RTP_CSD:
    case CC_WAIT_RTP_RSD:
      h.logLink().printf(state == CC_WAIT_RTP_CSD
                             ? "CIpTelephony_WaitRTPCSD::onRTP (state=%d,ip=%lx,prt=%d)\n"
                             : "CIpTelephony_WaitRTPRSD::onRTP (state=%d,ip=%lx,prt=%d)\n",
                         static_cast<int>(state), static_cast<unsigned long>(ip), port);
      // Must come before enterConnected: takeConnectedClient accepts the packet only while the
      // record is still in a waiting state.
      takeConnectedClient(ip, port);
      h.connectionStatus(kConnConnectPeer);
      enterConnected();
      break;
    case CC_SRV_WAIT_RTP_CSD:
    case CC_SRV_WAIT_RTP_RSD: {
      const bool calling = state == CC_SRV_WAIT_RTP_CSD;
      h.logLink().printf(
          calling ? "CIpTelephony_SrvWaitRTPCSD::onRTP (state=%d,ip=%lx,prt=%d,rel=%d)\n"
                  : "CIpTelephony_SrvWaitRTPRSD::onRTP (state=%d, ip=%lx, prt=%d, rel=%d)\n",
          static_cast<int>(state), static_cast<unsigned long>(ip), port,
          static_cast<int>(peer.relayed));
      if (!calling) peer.relayWait = 0;
      // The first packet of a server call decides how it goes on: with peer.relayed set it enters
      // the relay state of its side, otherwise CC_ACCEPT like a direct call.
      if (peer.relayed != 0) {
        h.connectionStatus(kConnConnectServer);
        takeConnectedClient(ip, port);
        peer.relayMode = kRelayModeMedia;
        peer.repeatCount = 0;
        enterState(calling ? CC_RELAY_CSD : CC_RELAY_RSD);
      } else {
        h.connectionStatus(kConnConnectPeer);
        takeConnectedClient(ip, port);
        enterConnected();
      }
      break;
    }
    default: return -1;
  }
  // Called with the new state, so CC_ACCEPT begins the call log and the relay states only check
  // the sender. The timer is switched off last, as the wait for media is over.
  onAccept(h);
  setTimeout(-1);
  return 1;
}

int CIpTelephonyState::onUserAccept(CallHost& h) {
  switch (state) {
    case CC_EXPECT_USER_RSD:
      h.logLink().printf("CIpTelephony_ExpectUserRSD::onUserAccept, start connection 0x%x\n",
                         peer.publicIp);
      // The ACCEPT makes the calling unit start its own media, and the notification starts it
      // here. Both sides then wait for a first packet, this one in CC_WAIT_RTP_RSD.
      makeAccept(h);
      peer.repeatCount = 0;
      makeHostStartConnect(h, peer.publicIp, peer.publicPort, kCalledSide);
      enterState(CC_WAIT_RTP_RSD);
      setTimeout(kOneSecond);
      return 1;
    case CC_SRV_EXPECT_USER_RSD: return onSrvUserAccept(h);
    default: return -1;
  }
}

int CIpTelephonyState::onUserBye(CallHost& h) {
  switch (state) {
    case CC_ACCEPT:
    case CC_WAIT_RTP_CSD:
    case CC_WAIT_RTP_RSD:
    case CC_SRV_WAIT_RTP_CSD:
    case CC_SRV_WAIT_RTP_RSD:
    case CC_ACCEPT_CL:
      h.logLink().printf("CIpTelephony_AcceptState::onUserBye\n");
      peer.repeatCount = 0;
      // After the BYE the call is kept for half a second in CC_BYE, with the record still valid,
      // because StackGetState could not match the other unit's answer to an invalid one. The host
      // gets kConnBye now, which is why onBye reports nothing in CC_BYE.
      makeBye(h);
      stopMediaForPeer(h);
      h.connectionStatus(kConnDiscWait);
      h.resumeConnectClient();
      h.connectionStatus(kConnBye);
      enterState(CC_BYE);
      setTimeout(kHalfSecond);
      return 1;
    // The call has not been answered, so there is no media to stop and no answer to wait for: the
    // BYE goes out and the call is dropped at once.
    case CC_EXPECT_USER_CSD:
    case CC_SRV_EXPECT_USER_CSD:
      h.logLink().printf(state == CC_EXPECT_USER_CSD
                             ? "CIpTelephony_ExpectUserCSD::onUserBye\n"
                             : "CIpTelephony_SrvExpectUserCSD::onUserBye\n");
      makeBye(h);
      peer.valid = 0;
      clearCurrentClient();
      h.connectionStatus(kConnBye);
      goIdle();
      return 1;
    case CC_PREP_CALL_CSD:
    case CC_SRV_PREP_CALL_CSD:
      h.logLink().printf(state == CC_PREP_CALL_CSD ? "CIpTelephony_ExpectUserCSD::onUserBye\n"
                                                   : "CIpTelephony_SrvExpectUserCSD::onUserBye\n");
      makeBye(h);
      h.connectionStatus(kConnBye);
      goIdle();
      return 1;
    case CC_RELAY_CSD:
    case CC_RELAY_RSD: return onRelayUserBye(h);
    case CC_PUSH: return onPushRemove(h);
    // The hang-up is already under way; a second press neither sends another BYE nor reports the
    // end again.
    case CC_BYE: return 0;
    default:
      h.logLink().printf("CIpTelephonyState::onUserBye:Default Implementation (%d)\n",
                         static_cast<int>(state));
      // Read before reset, which clears valid. Without a peer the stop goes out with address and
      // port 0.
      if (peer.valid != 0)
        stopMediaForPeer(h);
      else
        stopMedia(h, 0, 0);
      reset();
      peer.callState = CC_IDLE;
      return -1;
  }
}

// Ends a call whose media broke off. No BYE is sent; the host is told to stop at the address the
// media used, the relay's in a relayed call, and gets kConnTimeoutDisc.
int CIpTelephonyState::onBreak(CallHost& h) {
  switch (state) {
    case CC_IDLE: return -1;
    case CC_RELAY_CSD:
    case CC_RELAY_RSD:
      h.logLink().printf(state == CC_RELAY_CSD
                             ? "CIpTelephony_RelayCSD::onBreak: stopping connection\n"
                             : "CIpTelephony_RelayRSD::onBreak: stopping connection\n");
      stopMedia(h, peer.relayIp, peer.relayPort);
      break;
    default:
      h.logLink().printf("CCIpTelephony_AcceptState::onBreak: stopping connection\n");
      stopMediaForPeer(h);
      break;
  }
  h.connectionStatus(kConnTimeoutDisc);
  goIdle();
  return 0;
}

int CIpTelephonyState::onUserContactAccept(CallHost& h) {
  switch (state) {
    case CC_CONTACT_CSD:
      h.logLink().printf("CIpTelephony_ContactCSD::onUserContactAccept\n");
      peer.connectionType = CIpClientData::kConnectionDirect;
      // One accept goes to the peer's public port, the other to the local port held in
      // currentClient. createDirectCall fills both records from the same arguments, so the two
      // reach one unit on two ports.
      makeContactAccept(h, peer.ssrc, peer.requestId, peer.publicIp, peer.publicPort);
      makeContactAccept(h, currentClient.ssrc, currentClient.requestId, currentClient.publicIp,
                        currentClient.localPort);
      setTimeout(kOneSecond);
      return 1;
    case CC_IDLE:
      h.logLink().printf("CIpTelephony_Idle::onUserContactAccept\n");
      contactAcceptTwice(h);
      return 1;
    default: return -1;
  }
}

// Possible only from CC_IDLE, so a call in progress refuses it with -1. With the record invalid,
// StackGetState finds no call for arriving messages until resume.
int CIpTelephonyState::suspend() {
  if (state != CC_IDLE) return -1;
  enterState(CC_SUSPEND);
  peer.valid = 0;
  return 1;
}

int CIpTelephonyState::resume() {
  if (state != CC_SUSPEND) return -1;
  goIdle();
  return 1;
}

// Without a valid peer the destination is left as it was, so check the result before reading it.
int CIpTelephonyState::getPeer(CIpClientData& destination) const {
  if (peer.valid == 0) return -1;
  destination = peer;
  return 0;
}

void CIpTelephonyState::readCodecFromMessage(CallHost& h, const char* format, uint32_t length,
                                             uint32_t ip, uint16_t port) {
  h.logLink().printf("CIpTelephonyState:readCodecFromMessage: %s\n",
                     format != nullptr ? format : "");
  h.notify(kNotifyCodecFormat, format, static_cast<int32_t>(length), ip, port);
}

// ---- in-call data ----

int CIpTelephonyState::readBlockToHost(CallHost& h, uint16_t tag, int32_t notification,
                                       uint32_t maximum, uint32_t& length) {
  // Parses the received datagram again and hands one field of it to the host, under the peer's
  // address. maximum bounds the copy into block and must therefore not exceed kHostDataSize. A
  // message that cannot be loaded or lacks the field gives -1 and no notification.
  CIpRvcpMessage message;
  if (!message.load(received.receiveBuffer, received.receiveLength)) return -1;
  uint8_t block[CallHost::kHostDataSize];
  length = 0;
  if (!message.getField(tag, block, &length, maximum)) return -1;
  if (length > maximum) length = maximum;
  h.notify(notification, block, static_cast<int32_t>(length), peer.publicIp, peer.publicPort);
  return 0;
}

// Unlike the other in-call data, decoder information is also taken in the relay states, matching
// sendOurDecInfo, which sends it there through the server.
int CIpTelephonyState::onDecInfo(CallHost& h) {
  if (state != CC_ACCEPT && state != CC_ACCEPT_CL && state != CC_RELAY_CSD && state != CC_RELAY_RSD)
    return -1;
  uint32_t length = 0;
  if (readBlockToHost(h, rvcp::kTagDD, kNotifyDecoderInfo, rvcp::kMaxDatagram, length) < 0) {
    h.logLink().printf("CIpTelephony_AcceptState::onDecInfo: data missing!\n");
    return -1;
  }
  h.logLink().printf("CIpTelephony_AcceptState::onDecInfo: len=%u\n",
                     static_cast<unsigned>(length));
  return 0;
}

int CIpTelephonyState::remoteConnectStartInfo(CallHost& h) {
  if (!connectedForData()) return -1;
  uint32_t length = 0;
  if (readBlockToHost(h, rvcp::kTagSI, kNotifyStartInfo, rvcp::kMaxDatagram, length) < 0) return -1;
  h.logLink().printf("CIpTelephony_AcceptState::remoteConnectStartInfo: alllen=%u, len=%u\n",
                     static_cast<unsigned>(received.receiveLength), static_cast<unsigned>(length));
  return 0;
}

int CIpTelephonyState::onRemoteRS232Data(CallHost& h, uint16_t type) {
  if (!connectedForData()) return -1;
  // A type other than kRs232Bin is treated as ordinary serial data; sendArbData makes the same
  // choice when sending.
  const int32_t notification = type == rvcp::kRs232Bin ? kNotifySerialBinary : kNotifySerialData;
  uint32_t length = 0;
  if (readBlockToHost(h, rvcp::kTagAD, notification, CallHost::kHostDataSize, length) < 0)
    return -1;
  h.logLink().printf("CIpTelephony_AcceptState::onRemoteRS232Data: len=%u\n",
                     static_cast<unsigned>(length));
  return 0;
}

// Leaves out the relay states. Code that also works through a relay has to test those itself, as
// onDecInfo and sendOurDecInfo do.
bool CIpTelephonyState::connectedForData() const {
  return state == CC_ACCEPT || state == CC_ACCEPT_CL;
}

bool CIpTelephonyState::hostDataFits(CallHost& h, const char* builder) const {
  // Data of exactly kHostDataRoom bytes passes, one byte more is refused and logged. The senders
  // ask before building, because the builders return nothing that could report a failure.
  if (h.hostDataLength <= kHostDataRoom) return true;
  h.logLink().printf(
      "CIpTelephonyState::%s: %u bytes of host data do not fit in one datagram (at most %u), "
      "refused\n",
      builder, static_cast<unsigned>(h.hostDataLength), static_cast<unsigned>(kHostDataRoom));
  return false;
}

int CIpTelephonyState::sendOurDecInfo(CallHost& h) {
  bool viaServer = false;
  if (state == CC_RELAY_CSD || state == CC_RELAY_RSD)
    viaServer = true;
  else if (!connectedForData())
    return -1;
  if (!hostDataFits(h, "makeOurDecInfo")) return -1;
  makeOurDecInfo(h, viaServer);
  h.logLink().printf(
      "CIpTelephony_CIpTelephonyState::makeOurDecInfo: "
      "(ssrc=%x,ip=%x,prt=%d,req-id=%x,lr=%d,len=%d)\n",
      peer.ssrc, peer.publicIp, peer.publicPort, peer.requestId, datagramLength(h),
      static_cast<int>(h.hostDataLength));
  return 0;
}

int CIpTelephonyState::onOwnRS232Data(CallHost& h, uint16_t type) {
  if (!connectedForData()) return -1;
  h.logLink().printf("CIpTelephony_AcceptState::onOwnRS232Data");
  if (!hostDataFits(h, "sendArbData")) return -1;
  sendArbData(h, type, false);
  h.logLink().printf("CIpTelephony_CIpTelephonyState::sendArbData: (ssrc=%x,%d,lr=%d,len=%d)\n",
                     peer.ssrc, static_cast<int>(type), datagramLength(h),
                     static_cast<int>(h.hostDataLength));
  return 0;
}

int CIpTelephonyState::sendStartInfo(CallHost& h) {
  if (!connectedForData()) return -1;
  if (!hostDataFits(h, "makeStartInfo")) return -1;
  makeStartInfo(h, false);
  h.logLink().printf("CIpTelephony_CIpTelephonyState::start info (ssrc=%x,%d,lr=%d,len=%d)\n",
                     peer.ssrc, static_cast<int>(rvcp::kConnectStartInfo), datagramLength(h),
                     static_cast<int>(h.hostDataLength));
  return 0;
}

int CIpTelephonyState::sendRoundTrip(CallHost& h) {
  if (!connectedForData()) return -1;
  makeRoundTrip(h);
  return 1;
}
