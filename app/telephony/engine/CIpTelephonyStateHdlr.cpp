/*
 * Owns the map from call keys to call states and the handler's use of the log link. Construction
 * enters a first key and tries to connect the log; reconnectLog() tries again later if that
 * failed. Reports to the host pass through notify(), which packs them for notifyHost(). The
 * message and key operations here decline with -1 and leave the map as it is.
 */
#include "app/telephony/engine/CIpTelephonyStateHdlr.h"

#include "app/telephony/engine/TelephonyClock.h"

CIpTelephonyStateHdlr::CIpTelephonyStateHdlr(TelephonyLoggerClient& logLink)
    : CIpTelephonyStateHdlr(logLink, true) {}

CIpTelephonyStateHdlr::CIpTelephonyStateHdlr(TelephonyLoggerClient& logLink, bool connectLog)
    : lastUpdate(static_cast<uint32_t>(secondsSinceStart())), logLink_(logLink) {
  // The entry holds a null pointer, so currentState() and defaultState() can return null although
  // the map is not empty.
  states.emplace(CallKey(), nullptr);
  if (!connectLog) return;
  logLink_.open(0);
  // connect() gives 0 on success. A failure does not stop construction: logConnected_ stays 0,
  // which lets reconnectLog() try again with 250 ms instead of 5000.
  logConnected_ =
      logLink_.connect(kLogHost, TelephonyLogLink::kServerPort, kFirstLogWaitMs) == 0 ? 1 : 0;
}

CIpTelephonyStateHdlr::~CIpTelephonyStateHdlr() { deleteClients(); }

void CIpTelephonyStateHdlr::reconnectLog() {
  if (logConnected_ != 0) return;
  logLink_.open(0);
  if (logLink_.connect(kLogHost, TelephonyLogLink::kServerPort, kRetryLogWaitMs) == 0)
    logConnected_ = 1;
}

int CIpTelephonyStateHdlr::notify(int32_t number, const void* data, int32_t length, uint32_t ip,
                                  uint32_t port) {
  // The notification carries the data pointer, not the bytes, so the buffer must stay valid until
  // notifyHost() returns.
  HostNotification n;
  n.number = number;
  n.data = data;
  n.length = length;
  n.ip = ip;
  n.port = port;
  return notifyHost(n);
}

int CIpTelephonyStateHdlr::onPeerMessage(const uint8_t*, int, uint32_t, uint16_t, uint16_t) {
  return kNotHandled;
}

int CIpTelephonyStateHdlr::onServerMessage(const uint8_t*, int, uint32_t, uint16_t) {
  return kNotHandled;
}

int CIpTelephonyStateHdlr::createKey(const AddressBlock*, uint16_t, uint32_t, uint32_t) {
  return -1;
}
int CIpTelephonyStateHdlr::selectKey(const CallKey&) { return -1; }
int CIpTelephonyStateHdlr::rekey(const CallKey&, const CallKey&) { return -1; }
int CIpTelephonyStateHdlr::findState(CIpRvcpMessage&, AddressBlock&, uint16_t) { return -1; }
int CIpTelephonyStateHdlr::updateKey(CIpRvcpMessage&, AddressBlock&, uint16_t) { return -1; }
void CIpTelephonyStateHdlr::purgeIdleStates() {}

CIpTelephonyState* CIpTelephonyStateHdlr::currentState() {
  // find() rather than operator[], which would add an empty entry for an unknown key.
  auto it = states.find(currentKey);
  return it != states.end() ? it->second.get() : nullptr;
}

CIpTelephonyState* CIpTelephonyStateHdlr::defaultState() {
  return states.empty() ? nullptr : states.begin()->second.get();
}

void CIpTelephonyStateHdlr::dumpKey(const CallKey&) {}
void CIpTelephonyStateHdlr::setSelf(const std::vector<CIpClientData>&) {}
void CIpTelephonyStateHdlr::removeSelf(const CIpClientData&) {}
void CIpTelephonyStateHdlr::addSelf(const CIpClientData&) {}
void CIpTelephonyStateHdlr::setCallInfo(const uint32_t*) {}
