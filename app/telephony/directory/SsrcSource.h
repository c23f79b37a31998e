// The draw of an SSRC, the 32-bit number that tells one unit's datagrams from another's:
// taken from the operating system's random source, never 0. Not for keys or secrets:
// an SSRC is sent in the clear.
#pragma once

#include <cstdint>

// Fills word with 32 random bits; false when the source failed.
using RandomWordSource = bool (*)(uint32_t& word);

// The operating system's random source (getrandom).
bool osRandomWord(uint32_t& word);

// A non-zero SSRC from the source; draws again while it gives 0 or fails.
uint32_t drawSsrc(RandomWordSource source = osRandomWord);
