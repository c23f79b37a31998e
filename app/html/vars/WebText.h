// Texts of the web process that several of its parts write: outside text made safe for
// a log line, UTC date and time, IPv4 addresses and durations.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "QNFTlib/time/QNTti64.h"

constexpr size_t kMaxLoggedText = 200;

// The text cut to kMaxLoggedText bytes, then escaped as the action log writes it
// (platform::escapeLine); a null text gives the empty text.
std::string safeLogText(const char* text);
// UTC microseconds since 1601 as "YYYY-MM-DD hh:mm:ss". Whole seconds are taken first
// (rounded down), so no value can overflow the arithmetic; a date gmtime cannot give
// stays all zero.
std::string dateTimeText(QNTti64 time);
// A host-order IPv4 address as a.b.c.d.
std::string dottedQuad(uint32_t address);
// Microseconds as days-hh:mm:ss (days without leading zeros, no fraction); a negative
// duration counts as 0.
std::string durationText(int64_t microseconds);
