// Host-name resolution to one IPv4 address, and the host conversion that every
// name-taking operation of this module shares. Not for IPv6 names.
#pragma once

#include <cstdint>

// 0 and the first IPv4 address of the answer in host order; -1 when the name is
// unknown, -2 for any other failure or an answer without addresses.
[[nodiscard]] int QNTresolveHost(const char* name, uint32_t* out);

// A strict dotted quad as it is, otherwise the resolved name. 0 and the host-order
// address, or -8591 when the name is not found. A null name gives 0.0.0.0.
int QNThostToIPv4(const char* name, uint32_t* out);
