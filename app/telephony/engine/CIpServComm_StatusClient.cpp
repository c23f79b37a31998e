/*
 * Holds the server list on behalf of the status client and passes a new identity on to the common
 * base. Registration, peer, browse and message calls answer -1 without reading their arguments,
 * whereas onDeviceStatus and addServerList answer 0. The list is emptied on construction and by
 * clearServerList, and addServer reports its size.
 */
#include "app/telephony/engine/CIpServComm_StatusClient.h"

CIpServComm_StatusClient::CIpServComm_StatusClient(CIpTelephonyStateHdlr* handler, uint32_t ssrc)
    : CIpServComm_Client(handler, ssrc), lock("StatusClient") {
  // Runs after the base constructor and drops whatever the list holds by then, so servers have to
  // be added after the client is constructed.
  directoryServers.clear();
}

// Virtual in the class, so deleting through a pointer to this type also destroys a derived object
// properly.
CIpServComm_StatusClient::~CIpServComm_StatusClient() = default;

void CIpServComm_StatusClient::reset() {}

int CIpServComm_StatusClient::identity(CIpTelephonyStateHdlr* handler, const char* name,
                                       const char* group, const char* grpPwd, uint8_t status,
                                       uint8_t publish, uint32_t ssrc, uint8_t steal) {
  // Cleared before the base call, so the flag is 0 for the new identity even when the base returns
  // an error.
  watchListReplaced = 0;
  return CIpServComm_Client::identity(handler, name, group, grpPwd, status, publish, ssrc, steal);
}

void CIpServComm_StatusClient::setStatus(uint8_t) {}

void CIpServComm_StatusClient::setLocalName(CIpTelephonyStateHdlr*, uint32_t, uint16_t) {}

int CIpServComm_StatusClient::setBuddyList(const char (*)[kNameSize], const char (*)[kNameSize],
                                           const char (*)[kNameSize], int) {
  return -1;
}

int CIpServComm_StatusClient::setBrowseData(CIpTelephonyStateHdlr*, const char*, const char*,
                                            const char*, uint32_t) {
  return -1;
}

int CIpServComm_StatusClient::onRegister(CIpTelephonyStateHdlr*) { return -1; }

int CIpServComm_StatusClient::SendRegister(CIpTelephonyStateHdlr*, int) { return -1; }

int CIpServComm_StatusClient::sendDeviceListRequest(CIpTelephonyStateHdlr*, const char*) {
  return -1;
}

int CIpServComm_StatusClient::UpdatePeers(CIpTelephonyStateHdlr*, uint32_t, const char*, int) {
  return -1;
}

int CIpServComm_StatusClient::sendStatus(CIpTelephonyStateHdlr*) { return -1; }

int CIpServComm_StatusClient::onUpdatePeers(CIpTelephonyStateHdlr*) { return -1; }

int CIpServComm_StatusClient::onDeviceList(CIpTelephonyStateHdlr*) { return -1; }

int CIpServComm_StatusClient::onDeviceStatus(CIpTelephonyStateHdlr*) { return 0; }

void CIpServComm_StatusClient::onTimedout(CIpTelephonyStateHdlr*) {}

void CIpServComm_StatusClient::onStatusTimer(void*) {}

void CIpServComm_StatusClient::getRegInfo(CIpTelephonyStateHdlr*) {}

int CIpServComm_StatusClient::ProcessMessage(CIpTelephonyStateHdlr*, const uint8_t*, int) {
  return -1;
}

// Removes every entry at once, so references to single entries must not be kept across this call.
void CIpServComm_StatusClient::clearServerList() { directoryServers.clear(); }

void CIpServComm_StatusClient::serverList() {}

int CIpServComm_StatusClient::addServer(const char*, const char*) {
  // The result is the number of entries now in the list, not a success code: 0 right after
  // clearServerList, 2 while it holds two.
  return static_cast<int>(directoryServers.size());
}

int CIpServComm_StatusClient::addServerList(const char*, int) { return 0; }
