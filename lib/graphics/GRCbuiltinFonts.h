// The built-in "FONT" library of 19 fonts that the updater and the factory self-test
// attach (GRCfontlibS). Generated at build time from free bitmap fonts; see
// docs/fonts.md for the sources.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kGrcBuiltinFontsSize = 18147;
extern const uint8_t kGrcBuiltinFonts[kGrcBuiltinFontsSize];
