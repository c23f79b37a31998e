// Interface and Ethernet-tool requests on a control socket: reading and changing an
// interface's IPv4 address, netmask and flags, its hardware address and link state,
// and the EEPROM behind its Ethernet controller. Not for the MTU (NetInterfaces.h).
//
// The unit issues each request to the kernel. The simulated board keeps a simulated
// interface per name in <root>/var/run/netif/<name> (address, netmask, flags): a
// change is stored there and recorded in the action log ("ifaddr eth0 10.0.0.2"),
// and a read answers from there when the field was set, else from the real interface,
// which harms nothing. Its EEPROM is the file <root>/dev/eeprom/<name>; a write
// changes the file and is recorded ("eeprom eth0 write 32 15 magic 0x12345678").
// Every other request is refused on the simulated board.
#pragma once

#include <net/if.h>
#include <string>

namespace platform {

class NetControl {
 public:
  virtual ~NetControl() = default;
  // One SIOCGIF*/SIOCSIF* request or SIOCETHTOOL on the control socket fd, with the
  // record's name already filled: 0 or -errno.
  [[nodiscard]] virtual int request(int fd, unsigned long code, ifreq& record) = 0;
};

// The board's control.
NetControl& netControl();
// The unit's control whatever the board (tests inside a private network namespace).
NetControl& unitNetControl();

// Where the simulated board keeps an interface's state and EEPROM (unit paths).
std::string simInterfacePath(const std::string& name);
std::string simEepromPath(const std::string& name);

}  // namespace platform
