/*
 * Answers the group operations and incoming messages with -1, and its setters store nothing. State
 * changes in two places only: reset makes the client idle, and identity rewinds the group list
 * before the common base takes over the new identity.
 */
#include "app/telephony/engine/CIpServComm_GroupClient.h"

CIpServComm_GroupClient::CIpServComm_GroupClient(CIpTelephonyStateHdlr* handler, uint32_t ssrc)
    : CIpServComm_Client(handler, ssrc) {}

void CIpServComm_GroupClient::setCreateGroup(const char*, const char*, const char*) {}

void CIpServComm_GroupClient::setGroupPasswd(const char*, const char*, const char*, const char*) {}

void CIpServComm_GroupClient::setRenameGroup(const char*, const char*, const char*) {}

int CIpServComm_GroupClient::createGroup(CIpTelephonyStateHdlr*) { return -1; }

int CIpServComm_GroupClient::groupPasswd(CIpTelephonyStateHdlr*) { return -1; }

int CIpServComm_GroupClient::renameGroup(CIpTelephonyStateHdlr*) { return -1; }

int CIpServComm_GroupClient::GetGroupList(CIpTelephonyStateHdlr*, const char*, int32_t) {
  return -1;
}

int CIpServComm_GroupClient::onDeleteClient(CIpTelephonyStateHdlr*, const char*, const char*) {
  return -1;
}

int CIpServComm_GroupClient::ProcessMessage(CIpTelephonyStateHdlr*, const uint8_t*, int) {
  return -1;
}

void CIpServComm_GroupClient::onTimedout(CIpTelephonyStateHdlr*) {}

// Only the state goes back; listStartIndex and the text fields keep their values.
void CIpServComm_GroupClient::reset() { state = IDLE; }

int CIpServComm_GroupClient::identity(CIpTelephonyStateHdlr* handler, const char* name,
                                      const char* group, const char* grpPwd, uint8_t status,
                                      uint8_t publish, uint32_t ssrc, uint8_t steal) {
  // Cleared before the base call and whatever that call returns, so an index from the former
  // identity does not outlive it.
  listStartIndex = 0;
  // The class name is needed here: unqualified, the call would find this same method and recurse.
  return CIpServComm_Client::identity(handler, name, group, grpPwd, status, publish, ssrc, steal);
}
