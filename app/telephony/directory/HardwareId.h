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

// The request id of the unit's own outgoing calls: bytes 2 to 5 of the eth0 address as
// they lie in memory, read as one native u32; 0 when eth0 has no hardware address.
uint32_t hardwareRequestId();
uint32_t hardwareRequestId(platform::NetControl& control);
uint32_t requestIdOf(uint64_t hardwareId);
