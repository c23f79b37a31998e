// The unit's hardware id for the directory: the hardware address of "eth0" as one 48-bit
// number, first address byte most significant, upper 16 bits zero; 0 when eth0 has no
// hardware address. Read through the board's interface control.
#pragma once

#include <cstdint>

namespace platform {
class NetControl;
}

constexpr char kHardwareIdInterface[] = "eth0";

uint64_t hardwareId();
uint64_t hardwareId(platform::NetControl& control);
