// The status of one of the unit's four network interfaces (0 LAN, 1 WAN, 2 WiFi/WLAN,
// 3 EVDO/UMTS) as the network configurator reports it in message 38, four records in
// interface order, and the judgement of an interface's state that the web interface and
// the front panel show. Not the configurator: these records only carry its report.
#pragma once

#include <cstdint>

class QNTudpcommMsg;

struct IfcStatus {
  static constexpr int kInterfaces = 4;
  // One record on the wire: u32 address, netmask, gateway, u64 MAC, u8 DHCP,
  // configured, present (all little-endian).
  static constexpr int kWireSize = 4 + 4 + 4 + 8 + 1 + 1 + 1;
  static_assert(kWireSize == 23, "message 38 carries 23 bytes per interface");

  // The states of evaluate.
  enum : int {
    kUpAndRunning = 0,
    kUnknownInterface = 1,
    kNoCable = 2,
    kNotPresent = 3,
    kNoDhcpYet = 4,
    kConfiguring = 5,
    kNoGateway = 6,
    kGatewayUnreachable = 7,
    kInvalidAddress = 9,
  };

  uint32_t address = 0;  // host order
  uint32_t netmask = 0;
  uint32_t gateway = 0;  // 0 when none
  uint64_t mac = 0;
  uint8_t dhcp = 0;        // non-zero when the interface uses DHCP
  uint8_t present = 0;     // cable connected (wired) or device present
  uint8_t configured = 0;  // address configured

  void clear() { *this = IfcStatus(); }

  // Reads one record in wire order from the cursor: false, record unchanged and
  // cursor at the end, when fewer than 23 bytes are left.
  static bool read(IfcStatus& record, QNTudpcommMsg& message);
  // Appends one record in wire order.
  static void write(const IfcStatus& record, QNTudpcommMsg& message);
  // The state of interface i among the four records (see the enum); with
  // gatewayOptional a configured interface without gateway is up.
  static int evaluate(const IfcStatus records[kInterfaces], int i, bool gatewayOptional = false);
};

// The names of the interfaces by index.
extern const char* const ifcStatusNames[IfcStatus::kInterfaces];
// The web interface's word list of the states, first value 0 (index by evaluate).
extern const char ifcStateWords[];
