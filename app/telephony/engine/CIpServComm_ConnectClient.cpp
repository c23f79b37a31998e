/*
 * Answers the connect operations with fixed results: connection requests, contact queries and
 * incoming messages give -1, while suspend, resume and contact info give 0. The methods read none
 * of their arguments and change no state, so their order does not matter.
 */
#include "app/telephony/engine/CIpServComm_ConnectClient.h"

// Handler and SSRC go straight to the common base; this class adds no setup of its own.
CIpServComm_ConnectClient::CIpServComm_ConnectClient(CIpTelephonyStateHdlr* handler, uint32_t ssrc)
    : CIpServComm_Client(handler, ssrc) {}

int CIpServComm_ConnectClient::connectRequest(CIpTelephonyStateHdlr*, const char*, const char*) {
  return -1;
}

int CIpServComm_ConnectClient::onConnectionRequestSrv(CIpTelephonyStateHdlr*, const char*,
                                                      const char*) {
  return -1;
}

int CIpServComm_ConnectClient::expectContactInfo(CIpTelephonyStateHdlr*, const char*, const char*) {
  return -1;
}

int CIpServComm_ConnectClient::onSuspend() { return 0; }

int CIpServComm_ConnectClient::onResume() { return 0; }

void CIpServComm_ConnectClient::reset() {}

int CIpServComm_ConnectClient::GetConnectInfo(CIpTelephonyStateHdlr*) { return -1; }

int CIpServComm_ConnectClient::ProcessMessage(CIpTelephonyStateHdlr*, const uint8_t*, int) {
  return -1;
}

void CIpServComm_ConnectClient::onTimedout(CIpTelephonyStateHdlr*) {}

int CIpServComm_ConnectClient::onContactInfo(CIpTelephonyStateHdlr*) { return 0; }

void CIpServComm_ConnectClient::reportContactData(CIpTelephonyStateHdlr*) {}
