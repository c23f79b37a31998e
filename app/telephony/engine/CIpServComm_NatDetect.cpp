/*
 * Holds the state of the NAT detection and brings it back to idle; starting, server timing and
 * messages answer -1 and leave that state alone.
 */
#include "app/telephony/engine/CIpServComm_NatDetect.h"

// wait begins at -1, so timeLeft reports no wait until something sets it.
CIpServComm_NatDetect::CIpServComm_NatDetect(CIpTelephonyStateHdlr* handler, uint32_t ssrc)
    : handlerData(handler), ssrc(ssrc) {}

int CIpServComm_NatDetect::start(CIpTelephonyStateHdlr*) { return -1; }

void CIpServComm_NatDetect::onTimerNat(void*) {}

void CIpServComm_NatDetect::copyServerList(const std::vector<DirectoryServerEntry>&) {}

int CIpServComm_NatDetect::startServerTimeDetect(CIpTelephonyStateHdlr*) { return -1; }

int CIpServComm_NatDetect::ProcessMessage(CIpTelephonyStateHdlr*, const uint8_t*, int) {
  return -1;
}

int CIpServComm_NatDetect::onClientPublicAdress(CIpTelephonyStateHdlr*) { return 0; }

void CIpServComm_NatDetect::onTimedout(CIpTelephonyStateHdlr*) {}

int CIpServComm_NatDetect::GetPublicAdress(CIpTelephonyStateHdlr*) { return -1; }

void CIpServComm_NatDetect::stopToIdle() {
  // Server timing uses the same timer, wait and tries, so a stop during it must leave all of them
  // as they are.
  if (state == NAT_STATE_SERVER_TIMING) return;
  timer.stop();
  state = NAT_STATE_IDLE;
  // From here timeLeft gives 1000000, not the -1 of a new object, although the state is idle.
  wait = kStepWait;
  tries = kDefaultTries;
}
