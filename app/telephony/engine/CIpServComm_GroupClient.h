// The directory client that administers groups for the operator: create a group,
// change its passwords, rename it, list the groups page by page and delete a name from
// a group. Each operation is one request to the first directory server and at most one
// reply (types 1003 to 1009, 4001). Not for registration or contact data.
#pragma once

#include <cstdint>

#include "app/telephony/engine/CIpServComm_Client.h"

class CIpServComm_GroupClient : public CIpServComm_Client {
 public:
  static constexpr uint32_t CREATE_GROUP_STATE = 4;
  static constexpr uint32_t GROUP_PASSWD_STATE = 8;
  static constexpr uint32_t RENAME_GROUP_STATE = 16;
  static constexpr uint32_t GROUP_LIST_STATE = 32;
  static constexpr uint32_t DELETE_NAME_STATE = 0x20000000;
  static constexpr int kPasswordSize = GroupRequestRecord::kPasswordSize;

  CIpServComm_GroupClient(CIpTelephonyStateHdlr* handler, uint32_t ssrc);

  void setCreateGroup(const char* name, const char* password, const char* adminPassword);
  void setGroupPasswd(const char* name, const char* password, const char* adminPassword,
                      const char* oldAdminPassword);
  void setRenameGroup(const char* name, const char* newName, const char* adminPassword);
  int createGroup(CIpTelephonyStateHdlr* handler);
  int groupPasswd(CIpTelephonyStateHdlr* handler);
  int renameGroup(CIpTelephonyStateHdlr* handler);
  int GetGroupList(CIpTelephonyStateHdlr* handler, const char* pattern, int32_t startIndex);
  int onDeleteClient(CIpTelephonyStateHdlr* handler, const char* name, const char* group);
  // 1 handled, -1 refused or corrupted.
  int ProcessMessage(CIpTelephonyStateHdlr* handler, const uint8_t* data, int length);
  void onTimedout(CIpTelephonyStateHdlr* handler);
  void reset();
  int identity(CIpTelephonyStateHdlr* handler, const char* name, const char* group,
               const char* grpPwd, uint8_t status, uint8_t publish, uint32_t ssrc, uint8_t steal);

  char oldAdminPassword[kPasswordSize] = {};
  char oldGroupName[kNameSize] = {};
  char listPattern[kNameSize] = {};
  uint32_t listStartIndex = 0;
  char groupListText[kListTextSize] = {};
  uint32_t groupRecords = 0;
  uint32_t groupMaxRecords = 0;
};
