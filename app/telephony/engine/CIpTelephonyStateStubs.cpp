// Stand-in bodies of members whose own files are not written yet: each answers as
// "not handled" (or does nothing). Whoever writes a member removes its block here.
#include <memory>
#include <vector>

#include "app/telephony/engine/CIpClientData.h"
#include "app/telephony/engine/CIpTelephonyState.h"
#include "app/telephony/engine/CIpTelephonyStateHdlr.h"

// The result is the same value as CIpTelephonyStateHdlr::kNotHandled. State, timeout and peer stay
// as they were, so a caller may offer the message elsewhere.
int CIpTelephonyState::onContactRequest(CIpTelephonyStateHdlr& /*handler*/) { return -1; }

int CIpTelephonyState::onCall(CIpTelephonyStateHdlr& /*handler*/) { return -1; }

int CIpTelephonyState::onAlerting(CIpTelephonyStateHdlr& /*handler*/) { return -1; }

int CIpTelephonyState::onAccept(CIpTelephonyStateHdlr& /*handler*/) { return -1; }

int CIpTelephonyState::onBye(CIpTelephonyStateHdlr& /*handler*/) { return -1; }

int CIpTelephonyState::onDecInfo(CIpTelephonyStateHdlr& /*handler*/) { return -1; }

int CIpTelephonyState::remoteConnectStartInfo(CIpTelephonyStateHdlr& /*handler*/) { return -1; }

int CIpTelephonyState::onReject(CIpTelephonyStateHdlr& /*handler*/, uint32_t /*cause*/,
                                const char* /*text*/) {
  // Cause and text are not read, so a null text does no harm here.
  return -1;
}

int CIpTelephonyState::onRemoteRS232Data(CIpTelephonyStateHdlr& /*handler*/, uint16_t /*type*/) {
  return -1;
}

// There is no result, so a caller cannot learn from this call whether a codec was found. The
// format text is not read, and its length is not checked.
void CIpTelephonyState::readCodecFromMessage(CIpTelephonyStateHdlr& /*handler*/,
                                             const char* /*format*/, uint32_t /*length*/,
                                             uint32_t /*ip*/, uint16_t /*port*/) {}

int CIpTelephonyState::sendOurDecInfo(CIpTelephonyStateHdlr& /*handler*/) { return -1; }

// Expiry is declined like a message: the call keeps its state and its timeout, and setIdle() is
// not called.
int CIpTelephonyState::onTimeout(CIpTelephonyStateHdlr& /*handler*/) { return -1; }

int CIpTelephonyState::onTimedout(CIpTelephonyStateHdlr& /*handler*/) { return -1; }

int CIpTelephonyState::onFwdRequest(CIpTelephonyStateHdlr& /*handler*/) { return -1; }

int CIpTelephonyState::onFwdCall(CIpTelephonyStateHdlr& /*handler*/) { return -1; }

int CIpTelephonyState::onFwdAlerting(CIpTelephonyStateHdlr& /*handler*/) { return -1; }

int CIpTelephonyState::onFwdAccept(CIpTelephonyStateHdlr& /*handler*/) { return -1; }

int CIpTelephonyState::onSrvRelayRequestError(CIpTelephonyStateHdlr& /*handler*/) { return -1; }

int CIpTelephonyState::onSrvRelayCancel(CIpTelephonyStateHdlr& /*handler*/) { return -1; }

int CIpTelephonyState::onSrvRelayCancelOK(CIpTelephonyStateHdlr& /*handler*/) { return -1; }

int CIpTelephonyState::onSrvRelayCancelError(CIpTelephonyStateHdlr& /*handler*/) { return -1; }

int CIpTelephonyState::onSrvFwdRequestError(CIpTelephonyStateHdlr& /*handler*/) { return -1; }

int CIpTelephonyState::onFwdReject(CIpTelephonyStateHdlr& /*handler*/, uint32_t /*cause*/,
                                   const char* /*text*/) {
  return -1;
}

// The record is a const reference that is neither read nor kept, so it need not outlive the call.
int CIpTelephonyState::onSrvRelayRequest(CIpTelephonyStateHdlr& /*handler*/,
                                         const CIpClientData& /*record*/) {
  return -1;
}

int CIpTelephonyState::onSrvRelayRequestOK(CIpTelephonyStateHdlr& /*handler*/,
                                           const CIpClientData& /*record*/) {
  return -1;
}

int CIpTelephonyState::CallLogHandling() { return -1; }

int CIpTelephonyState::SetLogMessage(CIpTelephonyStateHdlr& /*handler*/, const uint8_t* /*data*/,
                                     uint32_t /*length*/, uint32_t /*code*/) {
  return -1;
}

int CIpTelephonyStateHdlr::init() {
  // Makes a second call harmless: it returns 0 without creating the clients again.
  if (initDone != 0) return 0;
  createClients(false);
  // Set after createClients() has returned, so an exception thrown there leaves init() free to run
  // again.
  initDone = 1;
  return 0;
}

int CIpTelephonyStateHdlr::Event(int event, const void* /*data*/, int length) {
  // Logs the number and length but does not read the data, so null is fine. The transport event
  // with its four bytes appears as "Event(88, 4)".
  logLink_.printf("CIpTelephonyStateHdlr::Event(%d, %d)\n", event, length);
  return 0;
}

// By the header's contract -1 means that nothing waits. The wait field is not consulted here;
// computeWait() is the one that returns it.
int32_t CIpTelephonyStateHdlr::nextWait() { return -1; }

int CIpTelephonyStateHdlr::timeout() {
  // Costs nothing while the log is connected, as reconnectLog() then returns at once. Otherwise
  // each call makes one more attempt with the short wait of 250 ms.
  reconnectLog();
  return 0;
}

void CIpTelephonyStateHdlr::updateElapsed() {}

int32_t CIpTelephonyStateHdlr::computeWait() {
  // Purging comes first, so the value returned is the wait as it stands after the purge.
  purgeIdleStates();
  return wait;
}

int CIpTelephonyStateHdlr::connectionStatus(uint32_t /*status*/) { return 0; }

int CIpTelephonyStateHdlr::queryFailed() { return -1; }

int CIpTelephonyStateHdlr::callSetupFailed() { return -1; }

// The result is unsigned, so 0 is used here; a -1 would reach the caller as 4294967295. The same
// holds for the other uint32_t operations below.
uint32_t CIpTelephonyStateHdlr::connectFailed() { return 0; }

uint32_t CIpTelephonyStateHdlr::connectClientTimedout() { return 0; }

void CIpTelephonyStateHdlr::makeConnectTimeoutErrorMessage() {}

void CIpTelephonyStateHdlr::reportPeerRejected(uint32_t /*reason*/, uint32_t /*value1*/,
                                               uint32_t /*value2*/) {}

void CIpTelephonyStateHdlr::suspendConnectClient() {}

void CIpTelephonyStateHdlr::resumeConnectClient() {}

uint32_t CIpTelephonyStateHdlr::cancelPanicDial() { return 0; }

// Returns -1 before any use of the names or addresses, so no call state is created and nothing is
// sent.
int CIpTelephonyStateHdlr::connectIp(const char* /*name*/, const char* /*group*/,
                                     uint32_t /*address*/, uint16_t /*port*/,
                                     uint32_t /*localAddress*/, uint16_t /*localPort*/) {
  return -1;
}

uint32_t CIpTelephonyStateHdlr::send_fwd_request(const CIpClientData& /*contact*/) { return 0; }

int CIpTelephonyStateHdlr::connect_by_server(const char* /*name*/, const char* /*group*/,
                                             uint32_t /*address*/, uint16_t /*port*/,
                                             uint32_t /*localAddress*/, uint16_t /*localPort*/,
                                             uint32_t /*ssrc*/) {
  return -1;
}

int CIpTelephonyStateHdlr::receivedContactData(const char* /*name*/, const char* /*group*/,
                                               uint32_t /*address*/, uint16_t /*port*/) {
  return -1;
}

// A member of the call state, not of the handler whose operations surround it, and separate from
// onFwdCall().
int CIpTelephonyState::FWDCALL(CIpTelephonyStateHdlr& /*handler*/) { return -1; }
