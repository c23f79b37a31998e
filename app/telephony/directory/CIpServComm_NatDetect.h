// Finds out, with the directory server's help, what kind of NAT lies between the unit
// and the internet (one of seven types), reports it to the server (13102), the host
// (notification 13), the own identity and the status client, re-runs the detection
// every 30 s while idle, and times the directory servers to put the fastest first in
// the handler's server list. Owned and driven by the call handler (start after each
// registration, server timing on a new server list, replies 3000 and 3100 to 3103,
// timeouts). Not a client of the common base: it has its own waits and tries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/telephony/base/CTimer.h"
#include "app/telephony/directory/DirectoryData.h"

class DirectoryHost;
class CIpRvcpMessage;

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
  // A public-address request of the host's event 90; no detection follows.
  static constexpr uint32_t NAT_STATE_PUBLIC_ADDRESS_QUERY = 7;
  static constexpr uint32_t NAT_STATE_SERVER_TIMING = 8;

  static constexpr int32_t kDefaultTries = 5;
  static constexpr int32_t kStepWait = 1000000;
  static constexpr int32_t kServerWait = 30000000;  // reply 3101
  static constexpr uint32_t kRerunInterval = 30000000;
  static constexpr int32_t kNotifyNatType = 13;
  static constexpr int kHandled = 1;
  static constexpr int kRefused = -1;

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
    DirectoryHost* handler = nullptr;
  };

  CIpServComm_NatDetect(DirectoryHost* handler, uint32_t ssrc);

  void setSsrc(uint32_t value) { ssrc = value; }
  // 0 started, -1 not idle.
  int start(DirectoryHost* handler);
  static void onTimerNat(void* argument);
  void copyServerList(const std::vector<DirectoryServerEntry>& servers);
  int startServerTimeDetect(DirectoryHost* handler);
  // The wait in microseconds, -1 none.
  int32_t timeLeft() const { return wait; }
  // 1 handled, -1 refused or corrupted.
  int ProcessMessage(DirectoryHost* handler, const uint8_t* data, int length);
  int onClientPublicAdress(DirectoryHost* handler);
  void onTimedout(DirectoryHost* handler);
  int GetPublicAdress(DirectoryHost* handler);
  int sendTestAddressRequest(DirectoryHost* handler);
  int sendPing1(DirectoryHost* handler);
  int sendPing2(DirectoryHost* handler);
  int sendNatReport(DirectoryHost* handler);
  // Stops the timer; idle with a 1 s wait and 5 tries (unless timing servers).
  void stopToIdle();
  // The log name of a NAT type ("NAT_TYPE_FULL_CONE", ...).
  static const char* natTypeName(uint32_t type);

  DirectoryHost* handlerData;
  // The handler's directory data (the server list).
  DirectoryData& directory;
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
  // Requests with a request id sent so far.
  uint32_t requestsSent = 0;
  uint32_t natType = NAT_TYPE_NONE;
  int32_t tries = kDefaultTries;
  int32_t wait = -1;
  CTimer timer;
  TimerArgument timerArgument;
  // Monotonic milliseconds when the last timing request left: a wall-clock step or
  // the 32-bit wrap of the wall-clock milliseconds cannot shorten, lengthen or end a
  // measured interval.
  uint64_t sendTimeMs = 0;
  std::vector<ServerTime> timingList;
  ServerTime currentServer;

 private:
  int onTestAddresses(DirectoryHost* handler, CIpRvcpMessage& message);
  int onPublicAddress(DirectoryHost* handler, CIpRvcpMessage& message);
  // NAT type whenEqual when the reply address is the first address, else otherwise;
  // then the report.
  void classify(DirectoryHost* handler, uint32_t whenEqual, uint32_t otherwise);
  void report(DirectoryHost* handler);
  // Times the current server and moves to the next, or sorts and refills the list.
  void serverTimingStep(DirectoryHost* handler);
  // No wait; then the timer "NAT" may start the next run.
  void check();
  // The request id of the next request: one of its own for each.
  uint32_t nextRequestId();
  void stepPort();
  void switchAddress();
  int sendRequest(DirectoryHost* handler, uint16_t type, uint32_t ip, uint16_t port,
                  bool withRequestId);
};
