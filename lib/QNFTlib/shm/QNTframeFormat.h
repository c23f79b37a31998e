// The frame format of the framed byte streams: marker 0xC5 0x39, then the payload
// length n (16 bits, big-endian, 1 to 65535), then n payload bytes; frames follow each
// other without gaps. Not for anything inside the payload.
#pragma once

#include <cstdint>

inline constexpr uint8_t kFrameMarker0 = 0xC5;
inline constexpr uint8_t kFrameMarker1 = 0x39;
inline constexpr int kFrameHeaderSize = 4;
inline constexpr int kFrameMaxPayload = 65535;
