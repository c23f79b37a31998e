// Pieces shared by the text conversions of the address types: the fallback text
// buffer and the small readers. Internal to the network module.
#pragma once

#include <cstdint>

namespace QNNaddrText {

constexpr int kSize = 56;

// buffer itself, or the calling thread's shared buffer when buffer is null. A text in
// the shared buffer stays valid until the same thread's next conversion.
char* target(char* buffer);

// 0..15 for a hex digit of either case, else -1.
int hexDigit(char c);

// A decimal port 0..65535 that starts with a digit and ends the text.
bool readPort(const char* p, uint16_t* port);

}  // namespace QNNaddrText
