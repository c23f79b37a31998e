// The shell's tools that work on the unit itself: the EEPROM of the WAN port's USB
// Ethernet chip ("eeprom", "wanmac") through the platform's interface control, and
// the test of which well-known ports can still be bound ("bindport").
#pragma once

#include <cstdint>

class QNTcommand;
class QNTcmdArgs;

namespace ShellDevice {
using Handler = int(QNTcommand& shell, QNTcmdArgs& args);
Handler eeprom, wanmac, bindport;

// The WAN port's interface, and where its MAC address lies in the EEPROM.
constexpr const char* kWanInterface = "usb0";
constexpr int kMacOffset = 1;
constexpr uint32_t kWriteMagic = 0x9500;

struct KnownPort {
  uint16_t port;
  const char* name;
};
// The ports "bindport" tries, ended by port 0.
extern const KnownPort kKnownPorts[];
}  // namespace ShellDevice
