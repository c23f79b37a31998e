// What the directory clients need of the call handler, and nothing more: sending a
// datagram, notifying the host, the connection status, the connect paths the connect
// client chooses, our own identities, the NAT detection's results, the server list and
// the directory data it owns. The call handler implements it; the clients' tests use a
// stand-in.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "app/telephony/directory/CIpClientData.h"
#include "app/telephony/directory/DirectoryData.h"
#include "app/telephony/directory/HostNotification.h"

class DirectoryHost {
 public:
  virtual ~DirectoryHost() = default;

  // ---- datagrams and the host ----
  virtual int sendDatagram(const uint8_t* data, int length, uint32_t ip, uint16_t port) = 0;
  virtual int notifyHost(const HostNotification& notification) = 0;
  // notifyHost with the notification's parts.
  int notify(int32_t number, const void* data, int32_t length, uint32_t ip, uint32_t port) {
    return notifyHost(HostNotification{number, data, length, ip, port});
  }
  virtual int connectionStatus(uint32_t status) = 0;
  // "Register required" to the host: notification 18 with the u32 code 1006, the text
  // and its NUL; for an event that needs a registration and for a registration that
  // cannot be made. The call handler tells it once until the registration state changes.
  static constexpr int32_t kNotifyServerError = 18;
  static constexpr uint32_t kRegisterRequiredCode = 1006;
  static constexpr char kRegisterRequiredText[] = "Register required";
  virtual int reportRegisterRequired() {
    uint8_t block[4 + sizeof kRegisterRequiredText];
    std::memcpy(block, &kRegisterRequiredCode, 4);
    std::memcpy(block + 4, kRegisterRequiredText, sizeof kRegisterRequiredText);
    return notify(kNotifyServerError, block, static_cast<int32_t>(sizeof block), 0, 0);
  }

  // ---- the connect client's paths ----
  virtual uint32_t connectClientTimedout() = 0;
  virtual int connectIp(const char* name, const char* group, uint32_t address, uint16_t port,
                        uint32_t localAddress, uint16_t localPort) = 0;
  virtual uint32_t send_fwd_request(const CIpClientData& contact) = 0;
  virtual int connect_by_server(const char* name, const char* group, uint32_t address,
                                uint16_t port, uint32_t localAddress, uint16_t localPort,
                                uint32_t ssrc) = 0;
  virtual int receivedContactData(const char* name, const char* group, uint32_t address,
                                  uint16_t port) = 0;
  virtual uint32_t sendSsrc() = 0;

  // ---- our identities, the NAT detection, the server list ----
  virtual void setSelf(const std::vector<CIpClientData>& identities) = 0;
  virtual int startNatDetection() = 0;
  virtual void setNatDetected() = 0;
  virtual void setOwnNatType(uint32_t type) = 0;
  virtual void logServerList() = 0;
  virtual void clearServerList() = 0;
  virtual int addServer(const char* address, const char* name) = 0;
  // The directory data the host owns and its clients work on.
  virtual DirectoryData& directoryData() = 0;
};
