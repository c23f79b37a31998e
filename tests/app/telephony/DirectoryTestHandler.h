// A call handler for the directory clients' tests: it records every notification and
// datagram the clients hand it, every connect operation the connect client chooses and
// every connection status reported (then handled as the handler does), and never tries
// the log link.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/common/tracelog/TelephonyLoggerClient.h"
#include "app/telephony/directory/CIpClientData.h"
#include "app/telephony/handler/CIpTelephonyStateHdlr.h"

namespace qntest {

struct DirectoryNote {
  int32_t number;
  // A counted copy of the payload, so it may hold zero bytes; compare it by size and content, not
  // as a C string.
  std::string data;
  uint32_t ip;
  uint32_t port;
};

struct DirectoryDatagram {
  std::string bytes;
  uint32_t ip;
  uint16_t port;
};

// One connect operation: its name and arguments as text, e.g.
// "connectIp unitA studio 10.0.0.5:5004 192.0.2.1:9150".
using ConnectCall = std::string;

// The connect operations are recorded and answered with 0 without calling the base, so no call is
// started. Statuses and the connect timeout are recorded and then passed on to the base. Notes,
// datagrams, calls and statuses go to separate lists, so the order between entries of different
// lists is not kept.
class DirectoryTestHandler : public CIpTelephonyStateHdlr {
 public:
  DirectoryTestHandler() : CIpTelephonyStateHdlr(link_, false) {}

  int notifyHost(const HostNotification& n) override {
    const char* bytes = static_cast<const char*>(n.data);
    // The bytes are copied so the note does not depend on the caller's buffer. A null pointer or a
    // length of zero or less gives an empty string.
    notes.push_back({n.number, bytes != nullptr && n.length > 0 ? std::string(bytes, n.length) : "",
                     n.ip, n.port});
    return 0;
  }
  // The last port argument is dropped, so a recorded datagram looks the same whichever of the two
  // send methods it came through.
  int sendDatagramFrom(const uint8_t* data, int length, uint32_t ip, uint16_t port,
                       uint16_t) override {
    return sendDatagram(data, length, ip, port);
  }
  int sendDatagram(const uint8_t* data, int length, uint32_t ip, uint16_t port) override {
    datagrams.push_back({std::string(reinterpret_cast<const char*>(data), length), ip, port});
    // Returning the full length tells the caller that the whole datagram went out.
    return length;
  }
  int connectIp(const char* name, const char* group, uint32_t address, uint16_t port,
                uint32_t localAddress, uint16_t localPort) override {
    calls.push_back("connectIp " + text(name) + " " + text(group) + " " + endpoint(address, port) +
                    " " + endpoint(localAddress, localPort));
    return 0;
  }
  uint32_t send_fwd_request(const CIpClientData& contact) override {
    calls.push_back("send_fwd_request " + text(contact.name) + " " + text(contact.group) + " " +
                    endpoint(contact.publicIp, contact.publicPort) + " " +
                    endpoint(contact.localIp, contact.localPort));
    return 0;
  }
  int connect_by_server(const char* name, const char* group, uint32_t address, uint16_t port,
                        uint32_t localAddress, uint16_t localPort, uint32_t ssrcValue) override {
    char s[16];
    // Hex without prefix or padding, so 0xABCD is recorded as "abcd"; eight digits and the
    // terminator fit easily.
    std::snprintf(s, sizeof s, "%x", ssrcValue);
    calls.push_back("connect_by_server " + text(name) + " " + text(group) + " " +
                    endpoint(address, port) + " " + endpoint(localAddress, localPort) + " " + s);
    return 0;
  }
  int receivedContactData(const char* name, const char* group, uint32_t address,
                          uint16_t port) override {
    calls.push_back("receivedContactData " + text(name) + " " + text(group) + " " +
                    endpoint(address, port));
    return 0;
  }

  int connectionStatus(uint32_t status) override {
    // Recorded before the base runs, so the status is kept whatever the base does with it.
    statuses.push_back(status);
    return CIpTelephonyStateHdlr::connectionStatus(status);
  }
  uint32_t connectClientTimedout() override {
    calls.push_back("connectClientTimedout");
    return CIpTelephonyStateHdlr::connectClientTimedout();
  }

  static std::string endpoint(uint32_t address, uint16_t port) {
    char s[32];
    std::snprintf(s, sizeof s, "%u.%u.%u.%u:%u", address >> 24, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF, port);
    return s;
  }
  // Reads at most kNameSize characters, so a field filled to the end without a terminator is not
  // overrun. A null pointer becomes "-", which keeps it apart from an empty field.
  static std::string text(const char* field) {
    return field != nullptr ? std::string(field, strnlen(field, CIpClientData::kNameSize)) : "-";
  }

  std::vector<DirectoryNote> notes;
  std::vector<DirectoryDatagram> datagrams;
  std::vector<ConnectCall> calls;
  // The connection statuses the clients reported.
  std::vector<uint32_t> statuses;

 private:
  TelephonyLoggerClient link_;
};

}  // namespace qntest
