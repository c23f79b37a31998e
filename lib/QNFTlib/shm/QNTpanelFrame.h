// The front panel's frame buffer as the processes of a unit share it: one System V
// segment of 256 x 64 32-bit pixels, row by row from the top, each row from the left,
// in host byte order; the low 4 bits of a pixel are its grey level (0 dark, 15
// brightest), the upper bits mean nothing. The user interface draws into it, the web
// process reads it for its screenshot. Not a lock: a reader may see a frame half drawn.
#pragma once

#include <cstdint>

inline constexpr int kShmPanelFrameKey = 0x4451;
inline constexpr uint32_t kShmPanelFrameBytes = 65536;
inline constexpr int kShmPanelFrameWidth = 256;
inline constexpr int kShmPanelFrameHeight = 64;
static_assert(kShmPanelFrameBytes == 4u * kShmPanelFrameWidth * kShmPanelFrameHeight);
