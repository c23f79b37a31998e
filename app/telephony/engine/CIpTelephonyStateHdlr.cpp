#include "app/telephony/engine/CIpTelephonyStateHdlr.h"

CIpTelephonyStateHdlr::CIpTelephonyStateHdlr(TelephonyLoggerClient& logLink) : logLink_(logLink) {
  logLink_.open(0);
  logConnected_ =
      logLink_.connect(kLogHost, TelephonyLogLink::kServerPort, kFirstLogWaitMs) == 0 ? 1 : 0;
}

CIpTelephonyStateHdlr::~CIpTelephonyStateHdlr() = default;

void CIpTelephonyStateHdlr::reconnectLog() {
  if (logConnected_ != 0) return;
  logLink_.open(0);
  if (logLink_.connect(kLogHost, TelephonyLogLink::kServerPort, kRetryLogWaitMs) == 0)
    logConnected_ = 1;
}

int CIpTelephonyStateHdlr::init() { return 0; }

int CIpTelephonyStateHdlr::Event(int event, const void* /*data*/, int length) {
  logLink_.printf("CIpTelephonyStateHdlr::Event(%d, %d)\n", event, length);
  return 0;
}

int32_t CIpTelephonyStateHdlr::nextWait() { return -1; }

int CIpTelephonyStateHdlr::timeout() {
  reconnectLog();
  return 0;
}

int CIpTelephonyStateHdlr::onPeerMessage(const uint8_t*, int, uint32_t, uint16_t, uint16_t) {
  return kNotHandled;
}

int CIpTelephonyStateHdlr::onServerMessage(const uint8_t*, int) { return kNotHandled; }
