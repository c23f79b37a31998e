// Dotted texts of IPv4 addresses for log lines, without allocation: 64 rotating
// 128-byte buffers, so a text stays valid for the next 63 calls.
#pragma once

#include <cstdint>

// addr in host byte order.
const char* ipText(uint32_t addr);
