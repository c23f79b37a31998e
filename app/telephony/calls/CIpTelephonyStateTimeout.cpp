// The timeout step of a call state: per state what is sent again, how often and for
// how long, and how the state gives up when its peer stays silent. The handler runs
// it when the state's wait has run out; a step that arms no new wait comes again
// after the wait with which it ran out.
#include <cstring>

#include "app/telephony/base/IpText.h"
#include "app/telephony/base/TelephonyClock.h"
#include "app/telephony/calls/CIpTelephonyState.h"
#include "app/telephony/calls/CallHost.h"

namespace {

// Steps raise peer.repeatCount before comparing, so with a limit of 9 the counts 1 to 9 send again
// and the tenth timeout gives up. The two forward-request states use this limit too.
constexpr uint32_t kContactRepeats = 9;
constexpr uint32_t kPrepRepeats = 9;
// The shown limits go only into log lines. Each is one above its repeat limit, which is the count
// at which the state gives up.
constexpr uint32_t kPrepLimitShown = 10;
constexpr uint32_t kExpectUserRepeats = 29;
constexpr uint32_t kExpectUserLimitShown = 30;
constexpr int64_t kExpectUserSeconds = 29;
constexpr uint32_t kWaitMediaRepeats = 20;
constexpr uint32_t kRelayRepeats = 9;
constexpr uint32_t kRelayLimitShown = 10;
constexpr uint32_t kByeRepeats = 9;
constexpr uint32_t kByeLimitShown = 10;
constexpr int32_t kOneAndAHalfSeconds = 1'500'000;

}  // namespace

// Decides whether a timeout counts at all. With a valid peer record a timeout of -1 means no wait
// is set, so nothing happens; without one, only the idle state is skipped and other states still
// run their step.
int CIpTelephonyState::onTimeout(CallHost& h) {
  if (peer.valid != 0) {
    h.logLink().printf("onTimeout (%d, %d)\n", 0x7FFFFFFF, static_cast<int>(peer.timeout));
    if (peer.timeout == -1) return 0;
  } else if (state == CC_IDLE) {
    return 0;
  }
  return onTimedout(h);
}

int CIpTelephonyState::onTimedout(CallHost& h) {
  // forwardTarget may be null, in which case address 0 is printed instead of reading through the
  // pointer.
  h.logLink().printf("timedout (%s,s=%d)\n",
                     ipText(forwardTarget != nullptr ? forwardTarget->serverAddress : 0),
                     static_cast<int>(state));
  switch (state) {
    // These two states do nothing on a timeout: no resend, no count and no give-up.
    case CC_ACCEPT:
    case CC_PUSH: return 0;
    case CC_CONTACT_CSD: return contactCsdStep(h);
    case CC_CONTACT_RSD: return contactRsdStep(h);
    case CC_EXPECT_USER_CSD:
    case CC_EXPECT_USER_RSD:
    case CC_SRV_EXPECT_USER_CSD:
    case CC_SRV_EXPECT_USER_RSD: return expectUserStep(h);
    case CC_PREP_CALL_CSD:
    case CC_PREP_CALL_RSD:
    case CC_SRV_PREP_CALL_CSD:
    case CC_SRV_PREP_CALL_RSD: return prepCallStep(h);
    case CC_PUNCH_CSD:
    case CC_PUNCH_RSD: return onPunchTimedout(h);
    case CC_RELAY_CSD: return relayCsdStep(h);
    case CC_RELAY_RSD: return relayRsdStep(h);
    case CC_WAIT_RTP_CSD:
    case CC_WAIT_RTP_RSD:
    case CC_SRV_WAIT_RTP_CSD:
    case CC_SRV_WAIT_RTP_RSD: return waitMediaStep(h);
    case CC_FWD_REQUEST_CSD: return fwdRequestCsdStep(h);
    // This state only waits. It counts timeouts without sending anything, and the tenth one takes
    // it to idle without reporting a failed call setup to the host.
    case CC_FWD_REQUEST_RSD:
      if (++peer.repeatCount > kContactRepeats) {
        h.logLink().printf("CIpTelephony_FwdRequestRSD::timedout \n");
        priv_timedout(h);
        setIdle();
      }
      return 0;
    // The log record is written again on each timeout. Nothing is counted here, so this step by
    // itself sets no end to the repeats.
    case CC_ACCEPT_CL:
      WriteServerLog(h, callLog.logCode, callLog.logRecord, callLog.logLength);
      return 0;
    case CC_BYE: return byeSentStep(h);
    default:  // Idle, Suspended and numbers that are no state
      priv_timedout(h);
      return 0;
  }
}

// ---- give-up sequences ----

void CIpTelephonyState::failCall(CallHost& h) {
  h.callSetupFailed();
  priv_timedout(h);
  setIdle();
}

void CIpTelephonyState::failCallViaServer(CallHost& h) {
  failCall(h);
  h.makeConnectTimeoutErrorMessage();
}

// Gives up the direct attempt and reports a failed query instead of a failed call setup. The
// fallback flag is set first, so code run from within queryFailed already sees it.
void CIpTelephonyState::retryViaServer(CallHost& h) {
  serverFallback = 1;
  h.queryFailed();
  priv_timedout(h);
  setIdle();
}

void CIpTelephonyState::failMedia(CallHost& h) {
  failCall(h);
  stopMediaForPeer(h);
}

// Drops the current client and marks the peer record invalid. From then on onTimeout no longer
// looks at peer.timeout but judges by the state alone.
void CIpTelephonyState::clearCall() {
  clearCurrentClient();
  peer.valid = 0;
}

// ---- per-state steps ----

void CIpTelephonyState::contactRequestPair(CallHost& h) {
  const uint32_t own = ownIdentities.empty() ? 0 : ownIdentities.front().ssrc;
  makeContactRequest(h, own, peer.requestId, peer.publicIp, peer.publicPort);
  makeContactRequest(h, own, peer.requestId, peer.publicIp, peer.localPort);
}

// Resends the request pair up to nine times, then switches to the server path through
// retryViaServer. It arms no wait itself.
int CIpTelephonyState::contactCsdStep(CallHost& h) {
  if (++peer.repeatCount <= kContactRepeats) {
    contactRequestPair(h);
    return 0;
  }
  h.logLink().printf("CIpTelephony_ContactCSD::timedout \n");
  retryViaServer(h);
  return 0;
}

int CIpTelephonyState::contactRsdStep(CallHost& h) {
  if (++peer.repeatCount <= kContactRepeats) {
    makeContactAccept(h, currentClient.ssrc, currentClient.requestId, currentClient.publicIp,
                      currentClient.publicPort);
    // The second accept goes out only when the local port differs, since otherwise it would repeat
    // the datagram just sent. The address comes from currentClient, while the repeats are counted
    // in peer.
    if (currentClient.localPort != currentClient.publicPort)
      makeContactAccept(h, currentClient.ssrc, currentClient.requestId, currentClient.publicIp,
                        currentClient.localPort);
    return 0;
  }
  h.logLink().printf("CIpTelephony_ContactRSD::timedout \n");
  failCall(h);
  return 0;
}

namespace {

// What a waiting state sends again on each step, and its log line (count, limit).
struct Repeat {
  uint32_t state;
  // Used as a printf format by sendAgain, which passes two ints, so each text needs exactly two
  // %d.
  const char* line;
  // A plain function pointer, so the lambdas in the table must not capture anything; they get the
  // state and the host as arguments.
  void (*send)(CIpTelephonyState&, CallHost&);
};

// One row for each expect-user and prepare-call state. A new state that is to use sendAgain needs
// its row here, or nothing is sent for it.
const Repeat kRepeats[] = {
    {CC_EXPECT_USER_CSD, "CIpTelephony_ExpectUserCSD::timedout: Send Call again: %d %d\n",
     [](CIpTelephonyState& c, CallHost& h) { c.makeCall(h); }},
    {CC_EXPECT_USER_RSD, "CIpTelephony_ExpectUserRSD::timedout: Send Alerting again: %d %d\n",
     [](CIpTelephonyState& c, CallHost& h) { c.makeAlerting(h); }},
    {CC_SRV_EXPECT_USER_CSD, "CIpTelephony_SrvExpectUserCSD::timedout: Send FwdCall again: %d %d\n",
     [](CIpTelephonyState& c, CallHost& h) { c.FWDCALL(h); }},
    {CC_SRV_EXPECT_USER_RSD,
     "CIpTelephony_SrvExpectUserRSD::timedout: Send FwdAlerting again: %d %d\n",
     [](CIpTelephonyState& c, CallHost& h) { c.FwdAlerting(h); }},
    {CC_PREP_CALL_CSD, "CIpTelephony_PrepCallCSD::timedout: Send Query again: %d %d\n",
     [](CIpTelephonyState& c, CallHost& h) { c.makeQuery(h); }},
    {CC_PREP_CALL_RSD, "CIpTelephony_PrepCallRSD::timedout: Send Ready again: %d %d\n",
     [](CIpTelephonyState& c, CallHost& h) { c.makeReady(h); }},
    {CC_SRV_PREP_CALL_CSD, "CIpTelephony_SrvPrepCallCSD::timedout: Send FwdQuery again: %d %d\n",
     [](CIpTelephonyState& c, CallHost& h) { c.FwdQuery(h); }},
    {CC_SRV_PREP_CALL_RSD, "CIpTelephony_SrvPrepCallRSD::timedout: Send FwdReady again: %d %d\n",
     [](CIpTelephonyState& c, CallHost& h) { c.FwdReady(h); }},
};

}  // namespace

// Looks up the row of the current state, logs, sends and arms the next one-second wait. A state
// without a row falls through the loop with no message and no new wait.
void CIpTelephonyState::sendAgain(CallHost& h, uint32_t shownLimit) {
  for (const Repeat& r : kRepeats) {
    if (r.state != state) continue;
    h.logLink().printf(r.line, static_cast<int>(peer.repeatCount), static_cast<int>(shownLimit));
    r.send(*this, h);
    setTimeout(kOneSecond);
    return;
  }
}

int CIpTelephonyState::expectUserStep(CallHost& h) {
  const int64_t now = secondsSinceStart();
  const uint32_t count = ++peer.repeatCount;
  // Both limits must hold: at most 29 repeats and at most 29 seconds since lastAlertTime. With
  // lastAlertTime 100, second 129 still sends, but second 130 gives up even at a count of 5; a
  // count of 30 gives up however recent the alert was.
  if (count <= kExpectUserRepeats &&
      now <= static_cast<int64_t>(lastAlertTime) + kExpectUserSeconds) {
    sendAgain(h, kExpectUserLimitShown);
    return 0;
  }
  const int shownCount = static_cast<int>(count);
  const int shownLimit = static_cast<int>(kExpectUserLimitShown);
  switch (state) {
    case CC_EXPECT_USER_CSD:
      h.logLink().printf("CIpTelephony_ExpectUserCSD::timedout (no=%d, (%d), t=%ld, (%ld)) \n",
                         shownCount, shownLimit, static_cast<long>(now),
                         static_cast<long>(lastAlertTime));
      serverFallback = 0;
      failCall(h);
      return 0;
    case CC_EXPECT_USER_RSD:
      h.logLink().printf("CIpTelephony_ExpectUserRSD::timedout (no=%d,(%d),t=%ld,(%ld)) \n",
                         shownCount, shownLimit, static_cast<long>(now),
                         static_cast<long>(lastAlertTime));
      serverFallback = 0;
      // Here the state is idle before priv_timedout runs, the reverse of the order in failCall,
      // and the host gets no callSetupFailed.
      state = CC_IDLE;
      setIdle();
      priv_timedout(h);
      return 0;
    case CC_SRV_EXPECT_USER_CSD:
      h.logLink().printf("CIpTelephony_SrvExpectUserCSD::timedout \n");
      failCallViaServer(h);
      return 0;
    // onTimedout dispatches four states to this step and three are handled above, so the default
    // stands for the fourth. Another state added to that dispatch would land here too.
    default:  // SrvExpectUserRSD
      h.logLink().printf("CIpTelephony_SrvExpectUserRSD::timedout \n");
      h.callSetupFailed();
      priv_timedout(h);
      return 0;
  }
}

// Limited by count alone, with no clock. When the repeats run out, only the direct calling side
// goes on to the server path; the other three states end the call.
int CIpTelephonyState::prepCallStep(CallHost& h) {
  if (++peer.repeatCount <= kPrepRepeats) {
    sendAgain(h, kPrepLimitShown);
    return 0;
  }
  switch (state) {
    case CC_PREP_CALL_CSD:
      h.logLink().printf("CIpTelephony_PrepCallCSD::timedout \n");
      retryViaServer(h);
      return 0;
    case CC_PREP_CALL_RSD:
      h.logLink().printf("CIpTelephony_PrepCallRSD::timedout \n");
      failCall(h);
      return 0;
    case CC_SRV_PREP_CALL_CSD:
      h.logLink().printf("CIpTelephony_SrvPrepCallCSD::timedout \n");
      failCallViaServer(h);
      return 0;
    default:  // SrvPrepCallRSD
      h.logLink().printf("CIpTelephony_SrvPrepCallRSD::timedout \n");
      failCallViaServer(h);
      return 0;
  }
}

int CIpTelephonyState::relayCsdStep(CallHost& h) {
  const uint32_t count = ++peer.repeatCount;
  // The limit is tested before the relay mode, so it ends the call in whichever mode it is. The
  // peer record is invalidated before the host is notified.
  if (count > kRelayRepeats) {
    clearCall();
    h.logLink().printf("CIpTelephony_RelayCSD::timedout \n");
    failCallViaServer(h);
    return 0;
  }
  const char* server = ipText(h.serverAddress(0));
  switch (peer.relayMode) {
    case kRelayModeRequested:
      RelayRequest(h);
      h.logLink().printf(
          "CIpTelephony_RelayCSD::timedout: Send FwdRelayRequest again "
          "(ip=%s,cnt=%d,time=%d,mode=%d)\n",
          server, static_cast<int>(count), static_cast<int>(kRelayLimitShown),
          static_cast<int>(peer.relayMode));
      break;
    case kRelayModeCancelSent:
      RelayCancel(h);
      h.logLink().printf(
          "CIpTelephony_RelayCSD::timedout: Send FwdRelayCancel again "
          "(ip=%s,cnt=%d,time=%d,mode=%d)\n",
          server, static_cast<int>(count), static_cast<int>(kRelayLimitShown),
          static_cast<int>(peer.relayMode));
      break;
    // A cancelled relay ends the call at once, whatever the count. The host gets kConnTimeoutPeer
    // from relayCancelledStep first and kConnRelayFailed last.
    case kRelayModeCancelled:
      relayCancelledStep(h, "CIpTelephony_RelayCSD::timedout: we reset\n");
      h.makeConnectTimeoutErrorMessage();
      h.connectionStatus(kConnRelayFailed);
      break;
    // An unlisted mode sends nothing, but the wait below is still armed and the count still rises,
    // so the step reaches its limit all the same.
    default: break;
  }
  setTimeout(kOneSecond);
  return 0;
}

void CIpTelephonyState::relayCancelledStep(CallHost& h, const char* line) {
  clearCall();
  h.connectionStatus(kConnTimeoutPeer);
  // The text is passed as an argument to "%s", so a percent sign in it would not be read as a
  // format.
  h.logLink().printf("%s", line);
  priv_timedout(h);
  setIdle();
}

int CIpTelephonyState::relayRsdStep(CallHost& h) {
  const uint32_t count = ++peer.repeatCount;
  if (count > kRelayRepeats) {
    clearCall();
    h.logLink().printf("CIpTelephony_RelayRSD::timedout \n");
    failCallViaServer(h);
    return 0;
  }
  const int shownCount = static_cast<int>(count);
  const int shownLimit = static_cast<int>(kRelayLimitShown);
  switch (peer.relayMode) {
    // No repeats in this mode: the first timeout that finds it still waiting for the request ends
    // the call. The 1 in the log line is a fixed number, not a measured time.
    case kRelayModeAwaitRequest:
      clearCall();
      h.callSetupFailed();
      h.logLink().printf("CIpTelephony_RelayRSD::timedout: Waited %d sec: idle\n", 1);
      priv_timedout(h);
      setIdle();
      setTimeout(kOneSecond);
      h.makeConnectTimeoutErrorMessage();
      break;
    case kRelayModeRequested:
      h.logLink().printf("CIpTelephony_RelayRSD::timedout: Send FwdRelayRequestOK again: %d %d\n",
                         shownCount, shownLimit);
      FwdRelayRequestOK(h);
      setTimeout(kOneSecond);
      break;
    case kRelayModeCancelSent:
      h.logLink().printf("CIpTelephony_RelayRSD::timedout: Send FwdRelayCancel again: %d %d\n",
                         shownCount, shownLimit);
      RelayCancel(h);
      // Cancels are spaced at one and a half seconds on this side, against one second for the
      // request confirmations above and for cancels in relayCsdStep.
      setTimeout(kOneAndAHalfSeconds);
      break;
    case kRelayModeCancelled:
      relayCancelledStep(h, "CIpTelephony_RelayRSD::timedout: we reset\n");
      setTimeout(kOneAndAHalfSeconds);
      h.makeConnectTimeoutErrorMessage();
      h.connectionStatus(kConnRelayFailed);
      break;
    default: break;
  }
  return 0;
}

int CIpTelephonyState::waitMediaStep(CallHost& h) {
  static const char* const kNames[] = {"WaitRTPCSD", "WaitRTPRSD", "SrvWaitRTPCSD",
                                       "SrvWaitRTPRSD"};
  // The index must follow the order of kNames; any state other than the first three takes the last
  // name.
  const int which = state == CC_WAIT_RTP_CSD       ? 0
                    : state == CC_WAIT_RTP_RSD     ? 1
                    : state == CC_SRV_WAIT_RTP_CSD ? 2
                                                   : 3;
  h.logLink().printf("CIpTelephony_%s::onTimedout\n", kNames[which]);
  // The test comes before the increment here, so counts 0 to 19 send and the twenty-first timeout
  // stops the media. At one second per wait, that is about 20 seconds after the first resend.
  if (peer.repeatCount >= kWaitMediaRepeats) {
    h.logLink().printf("CIpTelephony_%s::timedout \n", kNames[which]);
    failMedia(h);
    return 0;
  }
  switch (state) {
    case CC_WAIT_RTP_CSD:
      h.logLink().printf("CIpTelephony_WaitRTPCSD::send call\n");
      ++peer.repeatCount;
      makeCall(h);
      break;
    case CC_WAIT_RTP_RSD:
      h.logLink().printf("CIpTelephony_WaitRTPRSD::send accept\n");
      ++peer.repeatCount;
      makeAccept(h);
      break;
    case CC_SRV_WAIT_RTP_CSD:
      h.logLink().printf("CIpTelephony_SrvWaitRTPCSD::send contact-request\n");
      ++peer.repeatCount;
      // A relayed call repeats its relay message, a direct one its contact messages; the receiving
      // side below makes the same choice.
      if (peer.relayed != 0)
        RelayRequest(h);
      else
        contactRequestPair(h);
      break;
    default:  // SrvWaitRTPRSD
      h.logLink().printf("CIpTelephony_SrvWaitRTPRSD::send contact accept\n");
      ++peer.repeatCount;
      if (peer.relayed != 0) {
        FwdRelayRequestOK(h);
      } else {
        // The recent port is preferred when one is recorded; 0 means none, and then the public
        // port is used.
        const uint16_t recent = peer.recentPort != 0 ? peer.recentPort : peer.publicPort;
        makeContactAccept(h, peer.ssrc, peer.requestId, peer.publicIp, recent);
        makeContactAccept(h, peer.ssrc, peer.requestId, peer.publicIp, peer.localPort);
      }
      break;
  }
  setTimeout(kOneSecond);
  return 0;
}

int CIpTelephonyState::fwdRequestCsdStep(CallHost& h) {
  const uint32_t count = ++peer.repeatCount;
  if (count <= kContactRepeats) {
    h.logLink().printf(
        "CIpTelephony_FwdRequestCSD::timedout, sending contactrequest and fwd-contactreqest (%d) "
        "\n",
        static_cast<int>(count));
    contactRequestPair(h);
    // Each round tries both ways: the contact requests straight to the peer, and a forwarded
    // request besides.
    FwdContactRequest(h, peer);
    return 0;
  }
  h.logLink().printf("CIpTelephony_FwdRequestCSD::timedout \n");
  retryViaServer(h);
  return 0;
}

int CIpTelephonyState::byeSentStep(CallHost& h) {
  const uint32_t count = ++peer.repeatCount;
  if (count <= kByeRepeats) {
    h.logLink().printf("CIpTelephony_AcceptState::timedout: Send Bye again: %d %d\n",
                       static_cast<int>(count), static_cast<int>(kByeLimitShown));
    makeBye(h);
    // Byes go out at half-second waits, so nine of them fill about four and a half seconds before
    // the call is dropped without an answer.
    setTimeout(kHalfSecond);
    return 0;
  }
  h.logLink().printf("CIpTelephony_Accept::timedout \n");
  h.connectFailed();
  peer.valid = 0;
  priv_timedout(h);
  setIdle();
  // Reported after setIdle, so the disconnect timeout is the last status this step sends.
  h.connectionStatus(kConnTimeoutDisc);
  return 0;
}
