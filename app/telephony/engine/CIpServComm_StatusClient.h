// The directory client that keeps the unit present at the directory server: it
// registers the unit, keeps the registration alive with a status exchange every 15 s,
// tells the server which peers the unit watches and takes their status, browses the
// devices of a group page by page, learns further servers and fails over when the
// registration is not answered. Driven by the call handler (events, replies 1001, 1002,
// 1010 to 1014, timeouts); not for contact data or group administration.
#pragma once

#include <cstdint>

#include "app/telephony/engine/CIpServComm_Client.h"
#include "app/telephony/engine/CSemaphore.h"

class CIpServComm_StatusClient : public CIpServComm_Client {
 public:
  static constexpr uint32_t REGISTER_STATE = 2;
  static constexpr uint32_t DEVICE_LIST_STATE = 64;
  static constexpr uint32_t PUBLIC_DEVICE_LIST_STATE = 128;
  static constexpr uint32_t GET_DEVICE_LIST_STATE = 129;
  static constexpr uint32_t UPDATE_PEERS_STATE = 256;
  static constexpr uint32_t GET_UPDATE_PEERS_STATE = 257;
  static constexpr uint32_t DEVICE_STATUS_STATE = 512;
  static constexpr uint32_t GET_DEVICE_STATUS_STATE = 513;
  static constexpr int32_t kIdleWait = 15000000;

  // What the Status timer hands its callback.
  struct TimerArgument {
    CIpServComm_StatusClient* client = nullptr;
    CIpTelephonyStateHdlr* handler = nullptr;
  };

  CIpServComm_StatusClient(CIpTelephonyStateHdlr* handler, uint32_t ssrc);
  virtual ~CIpServComm_StatusClient();

  void reset();
  int identity(CIpTelephonyStateHdlr* handler, const char* name, const char* group,
               const char* grpPwd, uint8_t status, uint8_t publish, uint32_t ssrc, uint8_t steal);
  void setStatus(uint8_t status);
  void setLocalName(CIpTelephonyStateHdlr* handler, uint32_t ip, uint16_t port);
  // Three arrays of count texts of 32 characters; 0, or -1 when buddies got lost.
  int setBuddyList(const char (*names)[kNameSize], const char (*groups)[kNameSize],
                   const char (*passwords)[kNameSize], int count);
  int setBrowseData(CIpTelephonyStateHdlr* handler, const char* pattern, const char* group,
                    const char* password, uint32_t index);
  int onRegister(CIpTelephonyStateHdlr* handler);
  int SendRegister(CIpTelephonyStateHdlr* handler, int mode);
  int sendDeviceListRequest(CIpTelephonyStateHdlr* handler, const char* pattern);
  int UpdatePeers(CIpTelephonyStateHdlr* handler, uint32_t ti, const char* text, int length);
  int sendStatus(CIpTelephonyStateHdlr* handler);
  int onUpdatePeers(CIpTelephonyStateHdlr* handler);
  int onDeviceList(CIpTelephonyStateHdlr* handler);
  int onDeviceStatus(CIpTelephonyStateHdlr* handler);
  void onTimedout(CIpTelephonyStateHdlr* handler);
  static void onStatusTimer(void* argument);
  void getRegInfo(CIpTelephonyStateHdlr* handler);
  // 1 handled, -1 refused or corrupted.
  int ProcessMessage(CIpTelephonyStateHdlr* handler, const uint8_t* data, int length);
  void clearServerList();
  void serverList();
  int addServer(const char* address, const char* name);
  int addServerList(const char* text, int length);

  TimerArgument timerArgument;
  uint8_t natDetected = 0;
  uint32_t serverTries = 0;
  uint8_t watchListReplaced = 0;
  CSemaphore lock;
};
