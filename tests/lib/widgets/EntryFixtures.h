// What the entry, button, slider and row tests share: the library's fonts, a translator
// that hands the key code through as the logical code, key presses, and the columns
// of a display row that hold ink.
#pragma once

#include <cstdint>
#include <utility>

#include "graphics/GRCbuiltinFonts.h"
#include "graphics/GRCdisplay.h"
#include "graphics/GRCfont.h"
#include "graphics/GRCfontlib.h"
#include "widgets/WICctrlBase.h"
#include "widgets/WICkeyxlt.h"

namespace wictest {

// A font of the built-in library by name.
inline GRCfont libraryFont(const char* name) {
  GRCfontlibS library(kGrcBuiltinFonts);
  GRCfont font;
  font.setData(library.findByName(name));
  return font;
}

// The logical code is the key code itself: reaches the codes no panel key gives.
class CodeXlt final : public WICkeyxltBase {
 public:
  constexpr CodeXlt() = default;
  int translate(const WICkeyMsg& message) const override { return message.code; }
};
inline constexpr CodeXlt kCodes;

// The first pass of one key; whether it was handled.
inline bool key(WICctrlBase& control, int32_t code) {
  WICkeyMsg message(code);
  control.onKey(message, false);
  return message.handled;
}

// The first and last column of row y inside [x0, x1) whose pixel differs from blank;
// (-1, -1) when none does.
inline std::pair<int, int> inkColumns(const GRCdisplay& display, int y, int x0, int x1,
                                      uint32_t blank = 0) {
  std::pair<int, int> found{-1, -1};
  for (int x = x0; x < x1; ++x) {
    if (display.getPixel({x, y}) == blank) continue;
    if (found.first < 0) found.first = x;
    found.second = x;
  }
  return found;
}

// The first and last column with ink in any row of the area.
inline std::pair<int, int> inkSpan(const GRCdisplay& display, const GRCrect& area,
                                   uint32_t blank = 0) {
  std::pair<int, int> span{-1, -1};
  for (int y = area.y; y < area.y + area.h; ++y) {
    const auto row = inkColumns(display, y, area.x, area.x + area.w, blank);
    if (row.first < 0) continue;
    if (span.first < 0 || row.first < span.first) span.first = row.first;
    if (row.second > span.second) span.second = row.second;
  }
  return span;
}

}  // namespace wictest
