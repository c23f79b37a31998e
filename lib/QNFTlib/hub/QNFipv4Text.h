// An IPv4 address as dotted text for the hub's diagnostic lines. Not thread-safe: the
// text lives in one static buffer that the next call overwrites.
#pragma once

#include <cstdint>

// address: host byte order, most significant byte printed first.
const char* QNFipv4Text(const uint32_t* address);
