// Helpers of the graphics tests: a cleared display, and the check that a display shows a
// text picture, kept as a PNG for review.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/GRCdisplay.h"
#include "graphics/GRCfilter.h"
#include "support/DisplayPicture.h"

namespace grctest {

// Records every call and stores colour + 10.
class RecordingFilter : public GRCfilter {
 public:
  void filterPixel(uint32_t colour, uint32_t* destination, int32_t x, int32_t y) override {
    calls.emplace_back(colour, x, y);
    *destination = colour + 10;
  }
  std::vector<std::tuple<uint32_t, int32_t, int32_t>> calls;
};

inline GRCrect R(int32_t x, int32_t y, int32_t w, int32_t h) { return {x, y, w, h}; }

// A display of w x h cleared to 0 with an empty dirty list.
struct Cleared {
  explicit Cleared(int32_t w = 10, int32_t h = 8) : display(GRCpoint(w, h)) {
    display.clear(0);
    display.dirty().clear();
  }
  GRCdisplay display;
};

// The display shows picture at (x, y) (ink 1 for '#'), and its PNG passes pngcheck.
inline ::testing::AssertionResult showsPicture(const GRCdisplay& display, const std::string& name,
                                               const std::string& picture, int x = 0, int y = 0) {
  ::testing::AssertionResult shown = qntest::displayShows(display, x, y, picture, 1);
  if (!shown) return shown;
  return qntest::keptAsPng(display, name);
}

}  // namespace grctest
