// Reading and changing one network interface by name: IPv4 address and netmask, MAC
// address, link state, and a down-and-up cycle. Each call opens its own control
// socket; the requests go through the platform's interface control, so that the
// simulated board changes only a simulated interface. Not a list of the host's
// addresses (QNTlxIfcAddrs) and not the MTU (QNTsocketBase).
#pragma once

#include <cstdint>
#include <net/if.h>

namespace platform {
class NetControl;
}

class QNTnetIfc {
 public:
  // The board's interface control.
  QNTnetIfc();
  explicit QNTnetIfc(platform::NetControl& control) : control_(&control) {}

  // 0, kBadArgument for a missing or empty name, kSocketFailed without a control
  // socket, kInterfaceAddrFailed when the request fails (QNTnetErrors.h).
  int setAddr(const char* name, uint32_t hostOrderAddress);
  int setNetmask(const char* name, uint32_t hostOrderMask);
  // Host order; 0 for a missing name and on any failure.
  uint32_t getAddr(const char* name);
  uint32_t getNetmask(const char* name);
  // First byte lowest, as QNTmacAddr::setU64 takes it; 0 on failure.
  uint64_t getMac(const char* name);
  // 1 link up, 0 down; -1 no name, -2 no control socket, -3 the request failed.
  int linkUp(const char* name);
  // Down, then up again: 1 when the interface then runs, 0 when not; -1 no name,
  // -2 no control socket, -3 to -6 the flag read, down, up and re-read failed.
  int restart(const char* name);

 private:
  // A name the request record can hold (1..15 characters).
  static bool fillName(ifreq& record, const char* name);
  // The request on a fresh control socket: 0, -errno, or kNoSocket.
  int request(unsigned long code, ifreq& record);
  [[nodiscard]] int setAddress(unsigned long code, const char* name, uint32_t hostOrder);
  uint32_t getAddress(unsigned long code, const char* name);
  int cycle(int fd, ifreq& record);

  static constexpr int kNoSocket = -100000;

  platform::NetControl* control_;
};
