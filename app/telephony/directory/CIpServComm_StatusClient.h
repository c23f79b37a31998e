// The directory client that keeps the unit present at the directory server: it
// registers the unit, keeps the registration alive with a status exchange every 15 s,
// tells the server which peers the unit watches and takes their statuses from the
// replies, browses the devices of a group page by page, learns further servers and
// fails over to the next one when a registration goes unanswered. Not the other
// directory exchanges (contact data, groups, location, NAT type): those have clients of
// their own. Runs on the call engine's single thread; the handler hands it its replies
// and runs its timeout step.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/common/tracelog/CSemaphore.h"
#include "app/telephony/base/CIpRvcpMessage.h"
#include "app/telephony/directory/CIpServComm_Client.h"

class DirectoryHost;

class CIpServComm_StatusClient : public CIpServComm_Client {
 public:
  // States (IDLE from the base).
  static constexpr uint32_t REGISTER_STATE = 2;
  static constexpr uint32_t DEVICE_LIST_STATE = 64;
  static constexpr uint32_t PUBLIC_DEVICE_LIST_STATE = 128;
  static constexpr uint32_t GET_DEVICE_LIST_STATE = 129;
  static constexpr uint32_t UPDATE_PEERS_STATE = 256;
  static constexpr uint32_t GET_UPDATE_PEERS_STATE = 257;
  static constexpr uint32_t DEVICE_STATUS_STATE = 512;
  static constexpr uint32_t GET_DEVICE_STATUS_STATE = 513;

  // Messages to the server and its replies.
  static constexpr uint16_t kRegister = 11000;
  static constexpr uint16_t kPublicDeviceList = 11005;
  static constexpr uint16_t kDeviceList = 11006;
  static constexpr uint16_t kUpdatePeers = 11007;
  static constexpr uint16_t kStatus = 11008;
  static constexpr uint16_t kRegisterOk = 1001;
  static constexpr uint16_t kError = 1002;
  static constexpr uint16_t kDeviceListReply = 1010;
  static constexpr uint16_t kDeviceListError = 1011;
  static constexpr uint16_t kUpdatePeersOk = 1012;
  static constexpr uint16_t kUpdatePeersError = 1013;
  static constexpr uint16_t kDeviceStatus = 1014;

  // Result codes of RVCP_UPDATE_PEERS_ERROR acted on.
  static constexpr uint16_t kGroupRefused = 1000;
  static constexpr uint16_t kPeerRefused = 1002;
  static constexpr uint16_t kGroupPasswordRefused = 1004;

  // Notifications to the host beyond the base's.
  static constexpr int kNotifyRegistered = 0;
  static constexpr int kNotifyNewName = 15;
  static constexpr int kNotifyCounters = 17;
  static constexpr int kNotifyRegInfo = 35;
  static constexpr int kNotifyServerLost = 43;

  static constexpr int32_t kRegisterWaitUs = 5000000;
  static constexpr int32_t kIdleWaitUs = 15000000;
  static constexpr int32_t kReplyWaitUs = 2000000;
  static constexpr int32_t kRepeatStepUs = 500000;
  static constexpr uint32_t kStatusIntervalUs = 15000000;
  static constexpr uint32_t kMaxServerTries = 5;
  static constexpr int kMaxBuddies = 1024;
  static constexpr uint32_t kBrowsePageLimit = 20;
  static constexpr uint32_t kAllPages = 0xFFFFFFFFu;
  static constexpr int kMaxServerListText = 2048;
  static constexpr size_t kMaxServerAddress = 45;

  // The Status timer's callback argument.
  struct TimerArgument {
    CIpServComm_StatusClient* client = nullptr;
    DirectoryHost* handler = nullptr;
  };

  CIpServComm_StatusClient(DirectoryHost* handler, uint32_t ssrc);
  virtual ~CIpServComm_StatusClient();

  void reset();
  int identity(DirectoryHost* handler, const char* name, const char* group, const char* grpPwd,
               uint8_t status, uint8_t publish, uint32_t ssrc, uint8_t steal);
  void setStatus(uint8_t status);
  void setLocalName(DirectoryHost* handler, uint32_t ip, uint16_t port);
  // Arrays of count texts of 32 characters each.
  int setBuddyList(const char (*names)[kNameSize], const char (*groups)[kNameSize],
                   const char (*passwords)[kNameSize], int count);
  int setBrowseData(DirectoryHost* handler, const char* pattern, const char* group,
                    const char* password, uint32_t index);

  int onRegister(DirectoryHost* handler);
  // mode 2 adds TN (take the name over).
  int SendRegister(DirectoryHost* handler, int mode);
  int sendDeviceListRequest(DirectoryHost* handler, const char* pattern);
  // Sends the text with its NUL, at most kListTextSize bytes.
  int UpdatePeers(DirectoryHost* handler, uint32_t ti, const char* text, int length);
  int sendStatus(DirectoryHost* handler);

  int onUpdatePeers(DirectoryHost* handler);
  int onDeviceList(DirectoryHost* handler);
  int onDeviceStatus(DirectoryHost* handler);
  void onTimedout(DirectoryHost* handler);
  static void onStatusTimer(void* argument);
  void getRegInfo(DirectoryHost* handler);
  // 1 handled, -1 refused or corrupted.
  int ProcessMessage(DirectoryHost* handler, const uint8_t* bytes, int length);

  void clearServerList();
  void serverList();
  // Number of entries; an empty or overlong address is not taken.
  int addServer(const char* address, const char* name);
  // Index where reading stopped.
  int addServerList(const char* text, int length);

  TimerArgument timerArgument;
  uint8_t natDetected = 0;
  uint32_t serverTries = 0;
  uint8_t watchListReplaced = 0;
  CSemaphore lock;

 private:
  // The peer lists back on the buddies, from their first page and entry, the next text
  // with the reset mark.
  void backToBuddies();
  // A buddy update from the first buddy: registration, Status timer.
  int startBuddyUpdate(DirectoryHost* handler);
  void statusRequest(DirectoryHost* handler);
  void giveUp(DirectoryHost* handler);
  int onPeersError(DirectoryHost* handler, CIpRvcpMessage& msg);
  int onRegisterOk(DirectoryHost* handler, CIpRvcpMessage& msg);
  int onStatusReply(DirectoryHost* handler, CIpRvcpMessage& msg);
  int onDeviceListReply(DirectoryHost* handler, CIpRvcpMessage& msg);
  // Counts and sends a finished datagram to the first server.
  void sendMessage(DirectoryHost* handler, CIpRvcpMessage& msg);
  // This client's address as the 32-bit number its log lines show.
  uint32_t self() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)); }

  // The next peer-list text goes on behind the last entry sent (same transaction id,
  // no reset mark) instead of starting at the first entry.
  uint8_t continuing_ = 0;
};
