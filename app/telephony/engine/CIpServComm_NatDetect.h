// Finds out, with the directory server's help, what kind of NAT lies between the unit
// and the internet, reports it to the server, the host and the own identity, and times
// the directory servers to put the fastest first. Owned and driven by the call handler
// (start after each registration, server timing on a new server list, replies 3000 and
// 3100 to 3103, timeouts). Not a client of the common base: it has its own waits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/telephony/engine/CTimer.h"
#include "app/telephony/engine/DirectoryData.h"

class CIpTelephonyStateHdlr;

class CIpServComm_NatDetect {
 public:
  static constexpr uint32_t NAT_TYPE_NONE = 0;
  static constexpr uint32_t NAT_TYPE_NO_SECOND = 1;
  static constexpr uint32_t NAT_TYPE_FULL_CONE = 2;
  static constexpr uint32_t NAT_TYPE_IP_RESTRICTED = 3;
  static constexpr uint32_t NAT_TYPE_PORT_RESTRICTED = 4;
  static constexpr uint32_t NAT_TYPE_SYMMETRIC1 = 5;
  static constexpr uint32_t NAT_TYPE_SYMMETRIC2 = 6;

  static constexpr uint32_t NAT_STATE_IDLE = 0;
  static constexpr uint32_t NAT_STATE_TEST_ADDRESSES = 1;
  static constexpr uint32_t NAT_STATE_PUBLIC_ADDRESS = 2;
  static constexpr uint32_t NAT_STATE_PING1 = 3;
  static constexpr uint32_t NAT_STATE_PING2 = 4;
  static constexpr uint32_t NAT_STATE_PORT_TEST = 5;
  static constexpr uint32_t NAT_STATE_ADDRESS_TEST = 6;
  static constexpr uint32_t NAT_STATE_SERVER_TIMING = 8;

  static constexpr int32_t kDefaultTries = 5;
  static constexpr int32_t kStepWait = 1000000;

  struct TestAddresses {
    uint32_t ip1 = 0;
    uint32_t ip2 = 0;
    uint16_t port1 = 0;
    uint16_t port2 = 0;
    uint16_t port3 = 0;
    uint16_t port4 = 0;
  };
  struct ServerTime {
    uint32_t timeMs = 0;
    std::string address;
    std::string name;
  };
  struct TimerArgument {
    CIpServComm_NatDetect* detector = nullptr;
    CIpTelephonyStateHdlr* handler = nullptr;
  };

  CIpServComm_NatDetect(CIpTelephonyStateHdlr* handler, uint32_t ssrc);

  void setSsrc(uint32_t value) { ssrc = value; }
  // 0 started, -1 not idle.
  int start(CIpTelephonyStateHdlr* handler);
  static void onTimerNat(void* argument);
  void copyServerList(const std::vector<DirectoryServerEntry>& servers);
  int startServerTimeDetect(CIpTelephonyStateHdlr* handler);
  // The wait in microseconds, -1 none.
  int32_t timeLeft() const { return wait; }
  // 1 handled, -1 refused or corrupted.
  int ProcessMessage(CIpTelephonyStateHdlr* handler, const uint8_t* data, int length);
  int onClientPublicAdress(CIpTelephonyStateHdlr* handler);
  void onTimedout(CIpTelephonyStateHdlr* handler);
  int GetPublicAdress(CIpTelephonyStateHdlr* handler);
  // Stops the timer; idle with a 1 s wait and 5 tries (unless timing servers).
  void stopToIdle();

  CIpTelephonyStateHdlr* handlerData;
  uint32_t state = NAT_STATE_IDLE;
  uint32_t firstIp = 0;
  uint16_t firstPort = 0;
  uint32_t replyIp = 0;
  uint16_t replyPort = 0;
  TestAddresses testAddresses;
  uint32_t destinationIp = 0;
  uint16_t destinationPort = 0;
  // Set together with requestId by the public-address event.
  uint32_t publicRequestId = 0;
  uint32_t ssrc = 0;
  uint32_t requestId = 0;
  uint32_t natType = NAT_TYPE_NONE;
  int32_t tries = kDefaultTries;
  int32_t wait = -1;
  CTimer timer;
  TimerArgument timerArgument;
  uint32_t sendTimeMs = 0;
  std::vector<ServerTime> timingList;
  ServerTime currentServer;
};
