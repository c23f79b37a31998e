/*
 * Answers location requests and incoming messages with -1; reset is the one method that changes
 * state.
 */
#include "app/telephony/engine/CIpServComm_LocationClient.h"

CIpServComm_LocationClient::CIpServComm_LocationClient(CIpTelephonyStateHdlr* handler,
                                                       uint32_t ssrc)
    : CIpServComm_Client(handler, ssrc) {}

int CIpServComm_LocationClient::onLocation(CIpTelephonyStateHdlr*, uint32_t) { return -1; }

int CIpServComm_LocationClient::ProcessMessage(CIpTelephonyStateHdlr*, const uint8_t*, int) {
  return -1;
}

void CIpServComm_LocationClient::onTimedout(CIpTelephonyStateHdlr*) {}

// requestedAddress and the place texts keep their values.
void CIpServComm_LocationClient::reset() { state = IDLE; }
