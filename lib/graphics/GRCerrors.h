// Result codes of the display's block operations (band -39996 to -39999) and the pixel
// values with a fixed meaning. Not for the front-panel hardware's own codes.
#pragma once

#include <cstdint>

inline constexpr int kGrcNothingLeft = -39996;  // nothing left to copy after cutting
inline constexpr int kGrcNoPixels = -39997;     // a display without a pixel buffer
inline constexpr int kGrcBadArgument = -39999;  // null source pixels, a negative position or size

// No colour: the canvas's default colour key; a bordered box in it draws nothing.
inline constexpr uint32_t kGrcNoColour = 0x1000000;
// The value a saved area leaves out when it is put back.
inline constexpr uint32_t kGrcKeepPixel = 0xFFFFFFFF;
