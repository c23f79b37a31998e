// The directory client that administers groups for the operator: create a group,
// change its passwords, rename it, list the groups page by page and delete a name from
// a group. Each operation is one request to the first directory server and at most one
// reply (types 1003 to 1009, 4001). Not for registration or contact data.
#pragma once

#include <cstdint>

#include "app/telephony/directory/CIpServComm_Client.h"

class CIpServComm_GroupClient : public CIpServComm_Client {
 public:
  static constexpr uint32_t CREATE_GROUP_STATE = 4;
  static constexpr uint32_t GROUP_PASSWD_STATE = 8;
  static constexpr uint32_t RENAME_GROUP_STATE = 16;
  static constexpr uint32_t GROUP_LIST_STATE = 32;
  static constexpr uint32_t DELETE_NAME_STATE = 0x20000000;
  static constexpr int kPasswordSize = GroupRequestRecord::kPasswordSize;

  // Requests and replies.
  static constexpr uint16_t kCreateGroup = 11001;
  static constexpr uint16_t kGroupPassword = 11002;
  static constexpr uint16_t kRenameGroup = 11003;
  static constexpr uint16_t kGroupList = 11004;
  static constexpr uint16_t kDeleteName = 14002;
  static constexpr uint16_t kCreateOk = 1003;
  static constexpr uint16_t kCreateError = 1004;
  static constexpr uint16_t kPasswordOk = 1005;
  static constexpr uint16_t kPasswordError = 1006;
  static constexpr uint16_t kRenameOk = 1007;
  static constexpr uint16_t kRenameError = 1008;
  static constexpr uint16_t kGroupListReply = 1009;
  static constexpr uint16_t kDeleteNameReply = 4000;

  // Notifications to the host.
  static constexpr int kNotifyGroupCreated = 24;
  static constexpr int kNotifyPasswordChanged = 25;
  static constexpr int kNotifyGroupRenamed = 26;
  static constexpr int kNotifyGroupList = 27;
  static constexpr uint32_t kCreateRefused = 1004;

  CIpServComm_GroupClient(DirectoryHost* handler, uint32_t ssrc);

  // Put the request's texts at the front of the request list (names cut to 32 bytes,
  // passwords to 64).
  void setCreateGroup(const char* name, const char* password, const char* adminPassword);
  void setGroupPasswd(const char* name, const char* password, const char* adminPassword,
                      const char* oldAdminPassword);
  void setRenameGroup(const char* name, const char* newName, const char* adminPassword);
  // Toggles: from IDLE the request is sent (0); in its own state back to IDLE without
  // sending (0); in another state -1.
  int createGroup(DirectoryHost* handler);
  int groupPasswd(DirectoryHost* handler);
  int renameGroup(DirectoryHost* handler);
  // Only from IDLE: an empty pattern is "*", a start index of -1 is 0.
  int GetGroupList(DirectoryHost* handler, const char* pattern, int32_t startIndex);
  int onDeleteClient(DirectoryHost* handler, const char* name, const char* group);
  // 1 handled, -1 refused or corrupted.
  int ProcessMessage(DirectoryHost* handler, const uint8_t* data, int length);
  void onTimedout(DirectoryHost* handler);
  void reset();
  int identity(DirectoryHost* handler, const char* name, const char* group, const char* grpPwd,
               uint8_t status, uint8_t publish, uint32_t ssrc, uint8_t steal);

  int onCreateGroup(DirectoryHost* handler);
  int onGroupPasswd(DirectoryHost* handler);
  int RenameGroup(DirectoryHost* handler);
  // -1 (nothing sent) when no browsed record of the name in the group and no request
  // record of the group (with its password) is held.
  int Deletename(DirectoryHost* handler, const char* name, const char* group);
  int onGroupList(DirectoryHost* handler);

  char oldAdminPassword[kPasswordSize] = {};
  char oldGroupName[kNameSize] = {};
  char listPattern[kNameSize] = {};
  uint32_t listStartIndex = 0;
  char groupListText[kListTextSize] = {};
  uint32_t groupRecords = 0;
  uint32_t groupMaxRecords = 0;

 private:
  using Send = int (CIpServComm_GroupClient::*)(DirectoryHost*);
  int toggle(DirectoryHost* handler, uint32_t requestState, Send send);
  // The answer to a delete request is acted on only while that request waits.
  bool pending(uint32_t requestState, const char* reply);
  void dropFirstRequest();
  // Notification 24: the first request's group name, its NUL and the u32 result.
  void notifyCreated(DirectoryHost* handler, uint32_t result);
  // Notification 27 with the names of the request list, which is emptied.
  void reportGroupList(DirectoryHost* handler);
  int onGroupListReply(DirectoryHost* handler, CIpRvcpMessage& message);
  // This client's address as the 32-bit number its log lines show.
  uint32_t self() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)); }
};
