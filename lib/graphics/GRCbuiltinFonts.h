// The built-in "FONT" library of 19 fonts that the updater and the factory self-test
// attach (GRCfontlibS), and the user interface's own fonts. Generated at build time from free
// bitmap fonts; see docs/fonts.md for the sources.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kGrcBuiltinFontsSize = 18147;
extern const uint8_t kGrcBuiltinFonts[kGrcBuiltinFontsSize];

class GRCfontlibS;
// The library over kGrcBuiltinFonts, one for the process: the front-panel font set that
// the updater's screen, the self-test's own fonts and the user interface's table all read.
const GRCfontlibS& grcBuiltinFontLibrary();

// The user interface's two 13-row fonts (codes 32 to 126), generated with the library.
inline constexpr size_t kGrcUiFontSize = 5 + 95 * (1 + 13 * 2);
extern const uint8_t kGrcFontTah08p[kGrcUiFontSize];
extern const uint8_t kGrcFontTah10p[kGrcUiFontSize];
// The boot picture tool's font: the same layout, widths 1 to 10.
extern const uint8_t kGrcFontBoot13p[kGrcUiFontSize];
