// Stand-in bodies of members whose own files are not written yet: each answers as
// "not handled" (or does nothing). Whoever writes a member removes its block here.
#include <memory>
#include <vector>

#include "app/telephony/engine/CIpClientData.h"
#include "app/telephony/engine/CIpTelephonyState.h"
#include "app/telephony/engine/CIpTelephonyStateHdlr.h"


int CIpTelephonyStateHdlr::init() {
  if (initDone != 0) return 0;
  createClients(false);
  initDone = 1;
  return 0;
}

int CIpTelephonyStateHdlr::Event(int event, const void* /*data*/, int length) {
  logLink_.printf("CIpTelephonyStateHdlr::Event(%d, %d)\n", event, length);
  return 0;
}

int32_t CIpTelephonyStateHdlr::nextWait() { return -1; }

int CIpTelephonyStateHdlr::timeout() {
  reconnectLog();
  return 0;
}

void CIpTelephonyStateHdlr::updateElapsed() {}

int32_t CIpTelephonyStateHdlr::computeWait() {
  purgeIdleStates();
  return wait;
}

int CIpTelephonyStateHdlr::connectionStatus(uint32_t /*status*/) { return 0; }

int CIpTelephonyStateHdlr::queryFailed() { return -1; }

int CIpTelephonyStateHdlr::callSetupFailed() { return -1; }

uint32_t CIpTelephonyStateHdlr::connectFailed() { return 0; }

uint32_t CIpTelephonyStateHdlr::connectClientTimedout() { return 0; }

void CIpTelephonyStateHdlr::makeConnectTimeoutErrorMessage() {}

void CIpTelephonyStateHdlr::reportPeerRejected(uint32_t /*reason*/, uint32_t /*value1*/,
                                               uint32_t /*value2*/) {}

void CIpTelephonyStateHdlr::suspendConnectClient() {}

void CIpTelephonyStateHdlr::resumeConnectClient() {}

uint32_t CIpTelephonyStateHdlr::cancelPanicDial() { return 0; }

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

int CIpTelephonyStateHdlr::startNatDetection() { return -1; }
